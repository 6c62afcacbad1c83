// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include "platform/appinfo.h"

namespace {

// Turns the arguments after the program name into one TCommandLine and supplies the help and
// version texts. parseCommandLine() walks the list once from the front and returns at the first
// argument that settles the outcome: a file, "--", a help or version option, or an error. Options
// that are not the program's own go to qtOption(), whose answer decides whether the next argument
// is skipped as a value. No state is kept between calls.
enum class TQtOption { None, Alone, WithValue };

// Qt's own options, which QApplication takes out of the arguments (with one dash or two, as
// Qt reads them). Those of the X11 platform are known here too, so that they are no errors
// when another platform is used.
TQtOption qtOption(QString argument)
{
    // The names in these lists stand without dashes, because they are compared after the dashes
    // are cut off.
    static const QStringList alone = {
        QStringLiteral("reverse"),
        QStringLiteral("widgetcount"),
        QStringLiteral("sync"),
    };
    static const QStringList withValue = {
        QStringLiteral("platform"),
        QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"),
        QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"),
        QStringLiteral("session"),
        QStringLiteral("style"),
        QStringLiteral("stylesheet"),
        QStringLiteral("display"),
        QStringLiteral("geometry"),
        QStringLiteral("name"),
        QStringLiteral("title"),
        QStringLiteral("icon"),
        QStringLiteral("visual"),
    };
    // Options whose value is joined with "=".
    static const QStringList joined = {
        QStringLiteral("style="),
        QStringLiteral("stylesheet="),
        QStringLiteral("plugin="),
        QStringLiteral("qmljsdebugger="),
    };
    // Works on a copy, so the caller's error message still shows the dashes. "-style" and
    // "--style" both become "style"; "---sync" becomes "-sync" and matches nothing.
    argument.remove(0, argument.startsWith(QLatin1String("--")) ? 2 : 1);
    if (alone.contains(argument))
        return TQtOption::Alone;
    if (withValue.contains(argument))
        return TQtOption::WithValue;
    // "-style=fusion" carries its value itself, so it counts as Alone and the next argument is not
    // skipped. "-platform=x" has no prefix here and ends as None.
    for (const QString &prefix : joined) {
        if (argument.startsWith(prefix))
            return TQtOption::Alone;
    }
    return TQtOption::None;
}

// Starts from a fresh result: an encoding read earlier is dropped and qtArgumentCount is 0.
TCommandLine failure(const QString &error)
{
    TCommandLine result;
    result.action = TCommandLine::Error;
    result.error = error;
    return result;
}

} // namespace

TCommandLine parseCommandLine(const QStringList &arguments)
{
    TCommandLine result;
    result.qtArgumentCount = arguments.size();
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--")) {
            if (i + 1 < arguments.size())
                result.file = arguments[i + 1];
            // For "-style fusion -- -a.nfo" i is 2 here: Qt is given the first two arguments and
            // the file is "-a.nfo". A "--" at the very end leaves the file empty.
            result.qtArgumentCount = i;
            return result;
        }
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            result.action = TCommandLine::Help;
            return result;
        }
        if (argument == QLatin1String("--version") || argument == QLatin1String("-v")) {
            result.action = TCommandLine::Version;
            return result;
        }
        // The separate form takes the next argument whatever it looks like, so "--encoding --help"
        // looks up an encoding named "--help". When the option is repeated, the last one counts.
        if (argument == QLatin1String("--encoding")
            || argument.startsWith(QLatin1String("--encoding="))) {
            QString name;
            if (argument.contains(QLatin1Char('=')))
                name = argument.mid(argument.indexOf(QLatin1Char('=')) + 1);
            else if (++i < arguments.size())
                name = arguments[i];
            else
                return failure(QStringLiteral("option '--encoding' needs a value"));
            result.encoding = TEncodingText::choiceFromName(name);
            // Both values go into one arg() call, so a "%2" typed as the name is shown as typed.
            if (!result.encoding)
                return failure(QStringLiteral("unknown encoding '%1' (known: %2)")
                                   .arg(name, TEncodingText::knownNames()));
            continue;
        }
        // A lone "-" is too short to be an option and is taken as the file name.
        if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            switch (qtOption(argument)) {
            case TQtOption::Alone:
                continue;
            case TQtOption::WithValue:
                // Steps over the value, so that it is not taken for the file: in "-platform
                // offscreen a.nfo" i goes from 0 to 1, and the loop goes on at "a.nfo".
                if (++i == arguments.size())
                    return failure(QStringLiteral("option '%1' needs a value").arg(argument));
                continue;
            case TQtOption::None:
                return failure(QStringLiteral("unknown option '%1'").arg(argument));
            }
        }
        // Options after the file are not looked at: "a.nfo --help" opens a.nfo.
        result.file = argument;
        return result;
    }
    return result;
}

QString helpText()
{
    return QStringLiteral(
        "Usage: kelvane [OPTION]... [--] [FILE]\n"
        "Show and edit .nfo, .diz and text files drawn as code page 437 text art.\n"
        "\n"
        "  --encoding NAME  read FILE as cp437, cp1252, iso-8859-1 or utf-8\n"
        "  -h, --help     display this help and exit\n"
        "  -v, --version  output version information and exit\n"
        "\n"
        "Qt's own options (-platform NAME, -display NAME, -style NAME, -reverse, ...)\n"
        "are passed on to Qt.\n"
        "\n"
        "FILE is opened at start; further arguments are ignored. A file name that\n"
        "begins with \"-\" can follow \"--\".\n");
}

QString versionText()
{
    return QStringLiteral("kelvane (%1) %2\n").arg(applicationTitle(), applicationVersion());
}
