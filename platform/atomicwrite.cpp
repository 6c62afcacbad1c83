// SPDX-License-Identifier: GPL-3.0-or-later
#include "atomicwrite.h"

#include "errors.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString targetOf(const QString &path, TFilePlace place)
{
    if (place == TFilePlace::PrivateTemporary)
        return path;
    QFileInfo info(path);
    // Follow a chain of links to the file that really receives the bytes.
    for (int hops = 0; info.isSymLink() && hops < 32; ++hops)
        info.setFile(info.symLinkTarget());
    return info.filePath();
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

} // namespace

void writeFileAtomically(const QString &path, QByteArrayView bytes, TFilePlace place)
{
    const QString target = targetOf(path, place);
    const QFileInfo info(target);
    const QByteArray targetName = QFile::encodeName(target);

    // A link that is to be replaced says nothing about the new file: look at the link itself.
    struct stat old = {};
    const bool exists
        = (place == TFilePlace::PrivateTemporary ? ::lstat(targetName.constData(), &old)
                                                 : ::stat(targetName.constData(), &old))
            == 0
        && !S_ISLNK(old.st_mode);
    if (exists && S_ISDIR(old.st_mode))
        throw TFileError(fileErrorMessage(QStringLiteral("write"), path, EISDIR));

    // The temporary file lives in the target's folder, so the rename cannot cross file systems.
    QByteArray tempName;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempName = QFile::encodeName(
            info.absolutePath() + QStringLiteral("/.") + info.fileName()
            + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16,
                                            QLatin1Char('0')));
        fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    0666);
        if (fd < 0 && errno != EEXIST)
            throw TFileError(fileErrorMessage(QStringLiteral("write"), path, errno));
    }
    if (fd < 0)
        throw TFileError(fileErrorMessage(QStringLiteral("write"), path, EEXIST));

    try {
        if (exists) {
            // Keep the old file's permissions (and its owner, where we may).
            if (::fchown(fd, old.st_uid, old.st_gid) != 0) { }
            if (::fchmod(fd, old.st_mode & 07777) != 0)
                throw errno;
        }
        writeAll(fd, bytes.data(), bytes.size());
        // User files reach the disk before they replace the old file. Private temporary files
        // live only as long as the session: the rename alone keeps other instances from
        // seeing them half written.
        if (place == TFilePlace::UserFile && ::fsync(fd) != 0)
            throw errno;
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0)
            throw errno;
        if (::rename(tempName.constData(), targetName.constData()) != 0)
            throw errno;
    } catch (int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(tempName.constData());
        throw TFileError(fileErrorMessage(QStringLiteral("write"), path, error));
    }
}
