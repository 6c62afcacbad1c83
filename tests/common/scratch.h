// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Every test program runs inside its own scratch folder (tests/run-in-scratch.sh); these
// helpers make and read files there.
namespace TScratch {

// A new empty folder below the current folder, with a trailing "/".
QString folder(const QString &name);

void writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// Files by the bytes of their names, through the system calls alone, so that a test can make
// and find names that are not UTF-8 without the program's own name handling.
void writeRawFile(const QByteArray &path, const QByteArray &bytes);
QByteArray readRawFile(const QByteArray &path); // empty when it cannot be read
// The names in the folder ("." and ".." left out), sorted.
QList<QByteArray> rawNames(const QByteArray &folder);

} // namespace TScratch
