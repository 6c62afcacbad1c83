// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filereader.h"

#include <QByteArray>
#include <QString>

// File names on Linux are bytes, and old archives hold names that are not UTF-8
// ("caf\xE9.nfo"). Qt decodes names as UTF-8 and loses such bytes, so the program carries a
// name as a QString in which every byte that is not part of valid UTF-8 stands as the lone
// code unit U+DC00 + byte (0x80-0xFF), and turns it back into the very same bytes whenever
// it opens, writes or stores the file. Valid UTF-8 names are ordinary QStrings.
//
// Every file access of the program's own goes through fileNameBytes(); Qt's file classes
// would write such a name wrongly.

// The bytes of the file name; a name made by fileNameFromBytes() gives back its bytes.
QByteArray fileNameBytes(const QString &name);

// The name for the bytes: UTF-8 where it is valid, each other byte kept as U+DC00 + byte.
QString fileNameFromBytes(const QByteArray &bytes);

// The folder name with one slash at its end, ready for a file name to be appended.
QString withSlash(QString path);

// True when the name holds bytes that are not UTF-8 (Qt's own file classes cannot reach it).
bool hasRawBytes(const QString &name);

// The name made absolute against the current folder (read as bytes, so a folder whose name is
// not UTF-8 stays reachable) and cleaned of "." and ".." parts, as QFileInfo would give it.
QString absoluteFileName(const QString &name);

// Whether something is at the name. With TLinks::Follow a symbolic link counts only when it
// leads to something; with TLinks::NotFollowed it counts itself, even when it leads nowhere.
bool fileExists(const QString &name, TLinks links = TLinks::Follow);

// Deletes the file at the name (a symbolic link itself, not what it leads to). False when
// something stays at the name (no permission, a folder); a missing file is no failure.
bool removeFile(const QString &name);
