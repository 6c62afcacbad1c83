// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commandline.h"
#include "app/startup.h"
#include "document/document.h"
#include "platform/appinfo.h"
#include "platform/filename.h"
#include "platform/gui/errorbox.h"
#include "settings/settingsfolder.h"
#include "widgets/kelvanestyle.h"

#include <QAccessible>
#include <QApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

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

// Writes the text to standard output and makes sure it got there: output to a full disk or a
// closed pipe fails only when the buffer is flushed. Returns the exit code: 0, or 1 after
// saying on standard error why the text could not be written.
int printed(const QString &text, const char *what)
{
    errno = 0;
    if (std::fputs(text.toLocal8Bit().constData(), stdout) != EOF && std::fflush(stdout) == 0)
        return 0;
    const int error = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "kelvane: cannot write the %s: %s\n", what, std::strerror(error));
    return 1;
}

// The answers that need no window: --help, --version and a mistake.
int answerWithoutWindow(const TCommandLine &commandLine)
{
    switch (commandLine.action) {
    case TCommandLine::Help:
        return printed(helpText(), "help text");
    case TCommandLine::Version:
        return printed(versionText(), "version text");
    case TCommandLine::Error:
        std::fprintf(stderr, "kelvane: %s\nTry 'kelvane --help' for more information.\n",
                     fileNameBytes(commandLine.error).constData()); // as typed
        return 2;
    case TCommandLine::Run:
        break;
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    // The whole command line is read before Qt starts, which needs a display: a mistake is
    // reported as such, and --help and --version answer without a window.
    const TCommandLine commandLine = parseCommandLine(argumentsOf(argc, argv));
    if (commandLine.action != TCommandLine::Run)
        return answerWithoutWindow(commandLine);

    // A big file named on the command line is read from here on, on threads of its own, while
    // Qt starts and the window is made; its load then takes the text read.
    const TDocumentReadAhead readAhead(
        commandLine.file.isEmpty() ? QString() : absoluteFileName(commandLine.file),
        commandLine.encoding);

    // Fontconfig reads its configuration from here on, and the window's fonts are prepared
    // once the application is made, on a thread of their own (TFontStart).
    TFontStart fonts;

    // Qt takes its own options out of the arguments it is given; the names after "--" are
    // not its to read.
    int qtArgc = argc > 0 ? 1 + int(commandLine.qtArgumentCount) : 0;
    std::vector<char *> qtArgv(argv, argv + qtArgc);
    qtArgv.push_back(nullptr);
    QApplication application(qtArgc, qtArgv.data());
    QApplication::setStyle(new TKelvaneStyle);
    QApplication::setApplicationName(QStringLiteral("kelvane"));
    QApplication::setApplicationVersion(applicationVersion());

    // The desktop's accessibility bridge is started now: it first looks for the session bus,
    // which may start a helper program and wait for it. The fonts are prepared after it, while
    // the window makes its first widgets: beside that wait, the two slowed each other down.
    QAccessible::isActive();
    fonts.applicationMade();

    TKelvaneFolders folders;
    // kelvane.ini and the style files: beside the program when this user may write there,
    // else in the user's own configuration folder.
    folders.programFolder = settingsFolder();
    folders.tempFolder = startTempFolder();

    const std::unique_ptr<TKelvane> window = startKelvane(
        folders, commandLine.file, commandLine.encoding, [&fonts] { fonts.waitForFonts(); });
    showCentred(*window);
    const int exitCode = QApplication::exec();
    fonts.finish();
    return exitCode;
}
