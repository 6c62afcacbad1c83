// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

enum class TSymlinks {
    Follow, // a link is written through: its target gets the new bytes (documents)
    Replace, // the link itself is replaced by a plain file, not synced (private temporary folder)
};

// Writes the bytes to a new file beside the target and renames it into place, so a failed
// write (disk full, no permission, a folder of that name) leaves the old file whole. An
// existing target keeps its permissions. Throws TFileError naming the file and the reason.
void writeFileAtomically(const QString &path, QByteArrayView bytes,
                         TSymlinks symlinks = TSymlinks::Follow);

// "Cannot <verb> "<path>": <reason>." for an errno value: the one wording of file errors.
QString fileErrorMessage(const QString &verb, const QString &path, int error);
