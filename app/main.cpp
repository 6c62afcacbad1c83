// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commandline.h"
#include "app/kelvanestyle.h"
#include "app/startup.h"
#include "platform/appinfo.h"
#include "platform/errorbox.h"
#include "platform/filename.h"
#include "platform/tempfolder.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

#include <cstdio>
#include <unistd.h>

namespace {

// A file name is taken by its bytes, so that a name that is not UTF-8 still opens; the
// options are ASCII and read the same either way.
QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << fileNameFromBytes(QByteArray(argv[i]));
    return arguments;
}

// The folder of the running program, with a trailing "/", by its bytes: Qt decodes the name
// lossily.
QString programFolder()
{
    QByteArray path(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), size_t(path.size()));
    if (n <= 0 || n >= path.size())
        return QApplication::applicationDirPath() + QLatin1Char('/');
    path.truncate(n);
    return fileNameFromBytes(path.first(path.lastIndexOf('/') + 1));
}

// --help and --version answer without a display.
int answerWithoutWindow(const TCommandLine &commandLine)
{
    switch (commandLine.action) {
    case TCommandLine::Help:
        std::fputs(helpText().toLocal8Bit().constData(), stdout);
        return 0;
    case TCommandLine::Version:
        std::fputs(versionText().toLocal8Bit().constData(), stdout);
        return 0;
    case TCommandLine::Error:
        std::fprintf(stderr, "kelvane: %s\nTry 'kelvane --help' for more information.\n",
                     commandLine.error.toLocal8Bit().constData());
        return 2;
    case TCommandLine::Run:
        break;
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt's own options (-platform, -display, ...) are taken by QApplication; look at the
    // first argument before that only for the answers that need no window.
    const TCommandLine early = parseCommandLine(argumentsOf(argc, argv).mid(0, 1));
    if (early.action == TCommandLine::Help || early.action == TCommandLine::Version)
        return answerWithoutWindow(early);

    QApplication application(argc, argv);
    QApplication::setStyle(new TKelvaneStyle);
    QApplication::setApplicationName(QStringLiteral("kelvane"));
    QApplication::setApplicationVersion(applicationVersion());

    const TCommandLine commandLine = parseCommandLine(argumentsOf(argc, argv));
    if (commandLine.action != TCommandLine::Run)
        return answerWithoutWindow(commandLine);

    TKelvaneFolders folders;
    folders.programFolder = programFolder();
    if (!guarded(nullptr, [&] { folders.tempFolder = privateTempFolder(); }))
        return 1;

    TKelvaneWindows windows = startKelvane(folders, commandLine.file);
    TKelvane &kelvane = *windows.kelvane;
    // Centred on the desktop at every start.
    kelvane.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, kelvane.size(),
                                            kelvane.screen()->availableGeometry()));
    kelvane.show();
    return QApplication::exec();
}
