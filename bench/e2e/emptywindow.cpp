// SPDX-License-Identifier: GPL-3.0-or-later
// Column (a) of the end-to-end table: an empty main window holding a plain text editor, the
// least any Qt Widgets program of this kind costs to start and to keep.
#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("empty window"));
    window.setCentralWidget(new QPlainTextEdit(&window));
    window.resize(640, 460);
    window.show();
    return QApplication::exec();
}
