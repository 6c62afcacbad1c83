// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

// Where a written file lives, which decides how links and the disk are treated.
enum class TFilePlace {
    UserFile, // documents and settings: a link is written through, the bytes reach the disk,
              // a write-protected file is refused
    PrivateTemporary, // the private temporary folder: a link is replaced by a plain file, a
                      // write-protected one too; the new file is the user's alone (mode 0600),
                      // whatever stood there; anything of another user is refused and left as
                      // it is; the file is not synced (it lives only as long as the session)
    DerivedFile, // a picture drawn from a document, which can be drawn again: treated as a
                 // user file, but not synced, so that drawing many costs no disk waits
};

// Writes the bytes to a new file beside the target and renames it into place, so a failed
// write (disk full, no permission, a folder of that name) leaves the old file whole. An
// existing target keeps its permissions. A user file that the user may not write is not
// replaced, and a file in a folder that allows no new files cannot be written (the new copy
// cannot be made); the message then says so. The name is used by its bytes (fileNameBytes).
// Throws TFileError naming the file and the reason.
void writeFileAtomically(const QString &path, QByteArrayView bytes,
                         TFilePlace place = TFilePlace::UserFile);

// Test seam: the call that brings a user file's new bytes to the disk before the file replaces
// the old one. It is ::fsync; a test may put in its own (to count the calls, or to fail one
// with errno set) and puts ::fsync back with nullptr. Only tests set it.
namespace TAtomicWriteSeam {

using TSync = int (*)(int fd);
void setSync(TSync sync);

} // namespace TAtomicWriteSeam
