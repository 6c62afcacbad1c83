// SPDX-License-Identifier: GPL-3.0-or-later
#include "atomicwrite.h"

#include "base/errors.h"
#include "filename.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Everything here works on the name's bytes: Qt's file classes would lose a name that is not
// UTF-8 and write beside it instead of over it.

// The folder part of a path: "." for a bare name, "/" for a name in the root.
QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.first(slash);
}

QByteArray nameOf(const QByteArray &path)
{
    return path.sliced(path.lastIndexOf('/') + 1);
}

// What a symbolic link points to, or nothing when the path is not a link.
QByteArray linkTarget(const QByteArray &path)
{
    QByteArray target(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return QByteArray();
        if (n < target.size()) {
            target.truncate(n);
            return target;
        }
        target.resize(target.size() * 2);
    }
}

QByteArray targetOf(const QByteArray &path, TFilePlace place)
{
    if (place == TFilePlace::PrivateTemporary)
        return path;
    // Follow a chain of links to the file that really receives the bytes.
    QByteArray target = path;
    for (int hops = 0; hops < 32; ++hops) {
        const QByteArray next = linkTarget(target);
        if (next.isEmpty())
            break;
        target = next.startsWith('/') ? next : folderOf(target) + '/' + next;
    }
    return target;
}

void writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(std::min<qsizetype>(size, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw errno;
        }
        data += n;
        size -= n;
    }
}

// The file is written as a new file beside it: a folder that allows no new files keeps it
// from being saved even when the file itself may be written, which no bare errno says.
TFileError folderRefuses(const QString &path, const QByteArray &folder, bool exists)
{
    QString message
        = QStringLiteral("Cannot write \"%1\": the folder \"%2\" does not allow new files")
              .arg(path, absoluteFileName(fileNameFromBytes(folder)));
    if (exists)
        message += QStringLiteral(", and saving writes a new copy beside the file and renames "
                                  "it into place");
    return TFileError(message + QLatin1Char('.'));
}

TAtomicWriteSeam::TSync &syncCall()
{
    static TAtomicWriteSeam::TSync sync = ::fsync;
    return sync;
}

} // namespace

void TAtomicWriteSeam::setSync(TSync sync)
{
    syncCall() = sync ? sync : ::fsync;
}

void writeFileAtomically(const QString &path, QByteArrayView bytes, TFilePlace place)
{
    const QByteArray target = targetOf(fileNameBytes(path), place);

    // A link that is to be replaced says nothing about the new file: look at the link itself.
    struct stat old = {};
    const bool present = (place == TFilePlace::PrivateTemporary ? ::lstat(target.constData(), &old)
                                                                : ::stat(target.constData(), &old))
        == 0;
    const bool exists = present && !S_ISLNK(old.st_mode);
    if (exists && S_ISDIR(old.st_mode))
        throw TFileError(fileErrorMessage(QStringLiteral("write"), path, EISDIR));
    // In the private temporary folder only the program's own files are replaced: anything
    // another user put there (a link too) is theirs, and stays as it is.
    if (place == TFilePlace::PrivateTemporary && present && old.st_uid != ::geteuid())
        throw TFileError(fileErrorMessage(QStringLiteral("write"), path,
                                          QStringLiteral("it belongs to another user")));
    // The rename would replace a write-protected file as readily as any other: a user file
    // is replaced only when it could have been written in place (root may, as with QSaveFile).
    // The program's own files in the private temporary folder are replaced whatever their
    // permissions: it write-protects its font file itself.
    if (exists && place != TFilePlace::PrivateTemporary
        && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        throw TFileError(fileErrorMessage(QStringLiteral("write"), path, errno));

    // The temporary file lives in the target's folder, so the rename cannot cross file systems.
    const QByteArray folder = folderOf(target);
    QByteArray tempName;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempName = folder + "/." + nameOf(target) + '.'
            + QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0')
            + ".tmp";
        // Private temporary files are the user's alone, whatever stood at their name before.
        fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    place == TFilePlace::PrivateTemporary ? 0600 : 0666);
        if (fd < 0 && errno == EACCES)
            throw folderRefuses(path, folder, exists);
        if (fd < 0 && errno != EEXIST)
            throw TFileError(fileErrorMessage(QStringLiteral("write"), path, errno));
    }
    if (fd < 0)
        throw TFileError(fileErrorMessage(QStringLiteral("write"), path, EEXIST));

    try {
        if (exists && place != TFilePlace::PrivateTemporary) {
            // Keep the old file's permissions (and its owner, where we may).
            if (::fchown(fd, old.st_uid, old.st_gid) != 0) { }
            if (::fchmod(fd, old.st_mode & 07777) != 0)
                throw errno;
        }
        writeAll(fd, bytes.data(), bytes.size());
        // User files reach the disk before they replace the old file. Private temporary files
        // live only as long as the session: the rename alone keeps other instances from
        // seeing them half written.
        if (place == TFilePlace::UserFile && syncCall()(fd) != 0)
            throw errno;
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0)
            throw errno;
        if (::rename(tempName.constData(), target.constData()) != 0)
            throw errno;
    } catch (int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(tempName.constData());
        throw TFileError(fileErrorMessage(QStringLiteral("write"), path, error));
    }
}
