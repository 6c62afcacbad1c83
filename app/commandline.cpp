// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include "platform/appinfo.h"

TCommandLine parseCommandLine(const QStringList &arguments)
{
    TCommandLine result;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--")) {
            if (i + 1 < arguments.size())
                result.file = arguments[i + 1];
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
        if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            result.action = TCommandLine::Error;
            result.error = QStringLiteral("unknown option '%1'").arg(argument);
            return result;
        }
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
            "  -h, --help     display this help and exit\n"
            "  -v, --version  output version information and exit\n"
            "\n"
            "FILE is opened at start; further arguments are ignored. A file name that\n"
            "begins with \"-\" can follow \"--\".\n");
}

QString versionText()
{
    return QStringLiteral("kelvane (%1) %2\n").arg(applicationTitle(), applicationVersion());
}
