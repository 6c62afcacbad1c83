// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commandline.h"
#include "app/kelvanestyle.h"
#include "app/startup.h"
#include "platform/appinfo.h"
#include "platform/errorbox.h"
#include "platform/tempfolder.h"
#include "settings/settingsfolder.h"

#include <QApplication>

#include <cstdio>

namespace {

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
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
    // kelvane.ini and the style files: beside the program when this user may write there,
    // else in the user's own configuration folder.
    folders.programFolder = settingsFolder();
    if (!guarded(nullptr, [&] { folders.tempFolder = privateTempFolder(); }))
        return 1;

    const std::unique_ptr<TKelvane> window = startKelvane(folders, commandLine.file);
    showCentred(*window);
    return QApplication::exec();
}
