// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/textencoding.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks for. The first argument that is not an option is the file to
// open; further arguments are ignored; "--" ends the options, so "-name" can follow it.
// Qt's own options (-platform NAME, -display NAME, -style NAME, -reverse, ...) are left to Qt:
// they are neither the file nor errors.
struct TCommandLine
{
    enum Action { Run, Help, Version, Error };
    Action action = Run;
    QString file; // empty: start with the start-up text
    std::optional<TEncodingChoice> encoding; // --encoding NAME: how to read the file
    QString error; // for Error: what was wrong
    // How many of the arguments Qt is to be given: all but a "--" that ended the options and
    // what follows it, which are names, whatever they look like.
    qsizetype qtArgumentCount = 0;
};

// Parses the arguments after the program name. Needs no application object, so that a
// mistake is reported before Qt looks for a display.
TCommandLine parseCommandLine(const QStringList &arguments);

// The texts printed for --help and --version.
QString helpText();
QString versionText();
