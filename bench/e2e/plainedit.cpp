// SPDX-License-Identifier: GPL-3.0-or-later
// Column (b) of the end-to-end table: plain Qt doing the program's job the simple way. The
// window shows at once, then the file is read whole, mapped through the program's byte table
// and handed to QPlainTextEdit::setPlainText in the display font; Ctrl+S maps the editor's
// text back and writes it.
//   bench-plainedit [FILE]
#include "displayfont/nfofont.h"
#include "platform/bytetext.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QShortcut>
#include <QTimer>

#include <cstdio>

namespace {

void fail(const QString &message)
{
    std::fprintf(stderr, "bench-plainedit: %s\n", qUtf8Printable(message));
    QCoreApplication::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const QString path = arguments.size() > 1 ? arguments.at(1) : QString();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("plain editor"));
    auto *edit = new QPlainTextEdit(&window);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap); // text art is never wrapped
    // A missing file name makes the face come from the bytes built into the program.
    if (registerNfoFont(QString())) {
        QFont font(nfoFontFaceName());
        font.setPixelSize(12);
        edit->setFont(font);
    }
    window.setCentralWidget(edit);
    window.resize(640, 460);
    window.show();

    if (!path.isEmpty()) {
        QTimer::singleShot(0, edit, [edit, path] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return fail(file.errorString());
            edit->setPlainText(TByteText::toUnicode(file.readAll()));
        });
        auto *save = new QShortcut(QKeySequence::Save, &window);
        QObject::connect(save, &QShortcut::activated, edit, [edit, path] {
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly)
                || file.write(TByteText::fromUnicode(edit->toPlainText())) < 0 || !file.commit())
                fail(file.errorString());
        });
    }
    return QApplication::exec();
}
