// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Every test program runs inside its own scratch folder (tests/run-in-scratch.sh); these
// helpers make and read files there.
namespace TScratch {

// A new empty folder below the current folder, with a trailing "/".
QString folder(const QString &name);

void writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// A fixture file shipped beside the tests (tests/<relativePath>).
QString fixture(const QString &relativePath);

} // namespace TScratch
