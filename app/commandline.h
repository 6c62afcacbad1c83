// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for. The first argument that is not an option is the file to
// open; further arguments are ignored; "--" ends the options, so "-name" can follow it.
struct TCommandLine
{
    enum Action { Run, Help, Version, Error };
    Action action = Run;
    QString file; // empty: start with the start-up text
    QString error; // for Error: what was wrong
};

// Parses the arguments after the program name.
TCommandLine parseCommandLine(const QStringList &arguments);

// The texts printed for --help and --version.
QString helpText();
QString versionText();
