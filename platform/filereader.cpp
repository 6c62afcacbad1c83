// SPDX-License-Identifier: GPL-3.0-or-later
#include "filereader.h"

#include "base/errors.h"
#include "filename.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The error number is passed in, so a caller can save errno before a cleanup call such as close()
// overwrites it.
TFileError readError(const QString &path, int error)
{
    return TFileError(fileErrorMessage(QStringLiteral("read"), path, error), error);
}

// A unit is used only when it divides the size exactly, so the limit shown is never rounded:
// 1048576 gives "1 MiB", 10240 "10 KiB", 1536 "1536 bytes".
QString sizeText(qsizetype bytes)
{
    if (bytes >= (qsizetype(1) << 20) && bytes % (qsizetype(1) << 20) == 0)
        return QStringLiteral("%1 MiB").arg(bytes >> 20);
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KiB").arg(bytes >> 10);
    return QStringLiteral("%1 bytes").arg(bytes);
}

bool sameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

TFileReader::TFileReader(const QString &path, TLinks links) : FPath(path)
{
    // O_NOCTTY keeps a terminal opened by name from becoming the controlling one, and O_CLOEXEC
    // keeps the descriptor out of programs started later.
    int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (links == TLinks::NotFollowed)
        flags |= O_NOFOLLOW;
    FFile = ::open(fileNameBytes(path).constData(), flags);
    if (FFile < 0 && errno == ELOOP && links == TLinks::NotFollowed)
        throw TFileError(
            fileErrorMessage(QStringLiteral("read"), path, QStringLiteral("it is a symbolic link")),
            ELOOP);
    if (FFile < 0)
        throw readError(path, errno);
    struct stat info
    {
    };
    // The open descriptor is asked, not the path, so the facts kept below belong to the very file
    // that will be read. A constructor that throws runs no destructor, hence the close() by hand
    // before each throw from here on.
    if (::fstat(FFile, &info) != 0) {
        const int error = errno;
        close();
        throw readError(path, error);
    }
    // open() succeeds on a folder for reading and only read() would fail, so it is refused here
    // with the same error.
    if (S_ISDIR(info.st_mode)) {
        close();
        throw readError(path, EISDIR);
    }
    FMode = info.st_mode;
    FRegular = S_ISREG(info.st_mode);
    // Other kinds have no useful size; with 0, readAll() starts small and grows.
    FSize = FRegular ? qsizetype(info.st_size) : 0;
    FModified = info.st_mtim;
    FDevice = info.st_dev;
    FInode = info.st_ino;
    // Opened without blocking so that a FIFO without a writer cannot hang us; reads block.
    ::fcntl(FFile, F_SETFL, ::fcntl(FFile, F_GETFL) & ~O_NONBLOCK);
}

TFileReader::~TFileReader()
{
    close();
}

void TFileReader::close()
{
    if (FFile >= 0)
        ::close(FFile);
    // Marks the reader as closed: a second close() does nothing, and read() and readAt() then
    // return 0 as at the end of the file.
    FFile = -1;
}

void TFileReader::requireRegular() const
{
    // The constructor accepts FIFOs, devices and sockets; a caller that needs a regular file asks
    // for it here.
    if (FRegular)
        return;
    const QString kind = S_ISFIFO(FMode)   ? QStringLiteral("a FIFO (named pipe)")
        : S_ISCHR(FMode) || S_ISBLK(FMode) ? QStringLiteral("a device")
        : S_ISSOCK(FMode)                  ? QStringLiteral("a socket")
                                           : QStringLiteral("something else");
    throw TFileError(fileErrorMessage(QStringLiteral("read"), FPath,
                                      QStringLiteral("it is %1, not a regular file").arg(kind)));
}

bool TFileReader::changedSinceOpened() const
{
    struct stat info
    {
    };
    // Looks at the open file itself, so a rewrite in place shows, but not another file renamed
    // over the path. False also when it cannot tell.
    if (!FRegular || FFile < 0 || ::fstat(FFile, &info) != 0)
        return false;
    return qsizetype(info.st_size) != FSize || !sameTime(info.st_mtim, FModified);
}

bool TFileReader::isSameFileAs(const TFileReader &other) const
{
    // Device and inode identify the file whatever path led to it. Size and time are those of each
    // opening, so one file changed between the two openings counts as different.
    return FFile >= 0 && other.FFile >= 0 && FDevice == other.FDevice && FInode == other.FInode
        && FSize == other.FSize && sameTime(FModified, other.FModified);
}

qsizetype TFileReader::read(char *to, qsizetype max)
{
    if (FFile < 0 || max <= 0)
        return 0;
    for (;;) {
        // May return fewer bytes than asked for; only 0 means the end. A call interrupted by a
        // signal is repeated.
        const ssize_t got = ::read(FFile, to, std::size_t(std::min<qsizetype>(max, 1 << 30)));
        if (got >= 0)
            return qsizetype(got);
        if (errno != EINTR)
            throw readError(FPath, errno);
    }
}

qsizetype TFileReader::readAt(char *to, qsizetype max, qsizetype offset) const
{
    if (FFile < 0 || max <= 0)
        return 0;
    for (;;) {
        // pread() leaves the file position alone, so this can be mixed with read(). It needs a
        // file that can seek: on a FIFO it fails and throws.
        const ssize_t got
            = ::pread(FFile, to, std::size_t(std::min<qsizetype>(max, 1 << 30)), off_t(offset));
        if (got >= 0)
            return qsizetype(got);
        if (errno != EINTR)
            throw readError(FPath, errno);
    }
}

QByteArray TFileReader::readAll(qsizetype maxSize, bool *truncated)
{
    if (truncated)
        *truncated = false;
    // Read straight into the bytes: a regular file as big as it was at opening in one go, and
    // one byte more that shows its end. Whatever comes beyond (a file that grows, a FIFO) gets
    // room in growing steps, never more than one byte past maxSize, which tells a bigger file.
    constexpr qsizetype kLeastStep = 16384;
    QByteArray bytes(std::min(FSize, maxSize) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        // filled is at most maxSize here, so the buffer gains at least one byte. A read into no
        // room would return 0 and pass for the end. From a FIFO the sizes go 1, 16385, 32770, up
        // to maxSize + 1.
        if (filled == bytes.size())
            bytes.resize(std::min(maxSize + 1, filled + std::max(filled, kLeastStep)));
        const qsizetype got = read(bytes.data() + filled, bytes.size() - filled);
        if (got == 0)
            break;
        filled += got;
        // With maxSize 100, a file of exactly 100 bytes is complete, while a 101st byte proves it
        // bigger. Then a caller that gave truncated gets the first 100 bytes, and one that did not
        // gets the error.
        if (filled > maxSize) {
            if (!truncated)
                throw TFileError(tooLargeMessage(FPath, maxSize, QStringLiteral("the program")));
            *truncated = true;
            filled = maxSize;
            break;
        }
    }
    bytes.truncate(filled);
    return bytes;
}

QString TFileReader::tooLargeMessage(const QString &path, qsizetype maxSize, const QString &what)
{
    return fileErrorMessage(QStringLiteral("read"), path,
                            QStringLiteral("the file is larger than %1, the most %2 can hold")
                                .arg(sizeText(maxSize), what));
}
