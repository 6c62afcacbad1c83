// SPDX-License-Identifier: GPL-3.0-or-later
#include "textloader.h"

#include "textbuffer.h"

#include "platform/atomicwrite.h"
#include "platform/errors.h"
#include "platform/filename.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One read() call at most; the piece buffer is reused for every read.
constexpr qsizetype kReadSize = qsizetype(256) << 10;

TFileError readError(const QString &path, int error)
{
    // Builds the exception without throwing it. The error number is a parameter so that callers
    // can save errno before a close() overwrites it.
    return TFileError(fileErrorMessage(QStringLiteral("read"), path, error));
}

} // namespace

TTextLoader::TTextLoader(const QString &path, qsizetype maxSize) : FPath(path), FMaxSize(maxSize)
{
    const QByteArray name = fileNameBytes(path);
    // Not blocking on open, so a pipe without a writer cannot hang the window.
    FFile = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (FFile < 0)
        throw readError(path, errno);
    struct stat info
    {
    };
    // The destructor does not run when a constructor throws, so every failure from here on has to
    // close the file itself.
    if (::fstat(FFile, &info) != 0) {
        const int error = errno;
        close();
        throw readError(path, error);
    }
    // Opening a directory for reading succeeds, so it is turned down here and not at the first
    // read.
    if (S_ISDIR(info.st_mode)) {
        close();
        throw readError(path, EISDIR);
    }
    if (S_ISREG(info.st_mode)) {
        // The early check spares reading a file that cannot fit. Pipes and devices have no such
        // size and are limited by the running count in readPiece().
        if (info.st_size > FMaxSize) {
            close();
            throw TFileError(tooLargeMessage(path, FMaxSize));
        }
        FFileSize = qsizetype(info.st_size);
    }
    ::fcntl(FFile, F_SETFL, ::fcntl(FFile, F_GETFL) & ~O_NONBLOCK);
}

TTextLoader::~TTextLoader()
{
    close();
}

QString TTextLoader::tooLargeMessage(const QString &path, qsizetype maxSize)
{
    // The shift turns bytes into whole MiB, rounding down: 67108864 becomes 64.
    return QStringLiteral("Cannot read \"%1\": the file is larger than %2 MiB, the most the "
                          "text area can hold.")
        .arg(path)
        .arg(maxSize >> 20);
}

void TTextLoader::close()
{
    if (FFile >= 0)
        ::close(FFile);
    // The -1 marks the file as closed, so the destructor can call close() again after readPiece()
    // has done so.
    FFile = -1;
}

void TTextLoader::readPiece(TTextBuffer &buffer, qsizetype maxBytes)
{
    if (FAtEnd)
        return;
    if (FBytesRead == 0 && FFileSize > 0)
        buffer.reserve(buffer.size() + FFileSize + 2);
    if (FPiece.isEmpty())
        FPiece.resize(kReadSize);
    // Counts bytes of the file, not of the converted text; at least one is asked for, so each call
    // makes progress.
    qsizetype left = std::max<qsizetype>(maxBytes, 1);
    while (left > 0) {
        const ssize_t got = ::read(FFile, FPiece.data(), std::size_t(std::min(left, kReadSize)));
        if (got < 0) {
            // A signal interrupted the read before any data came; it is simply tried again.
            if (errno == EINTR)
                continue;
            const int error = errno;
            close();
            throw readError(FPath, error);
        }
        // The end shows only as a read of zero bytes, so a call that stops exactly behind the last
        // byte leaves FAtEnd false until the next call.
        if (got == 0) {
            buffer.finishAppend(FNormalizer);
            close();
            FAtEnd = true;
            FPiece = QByteArray();
            return;
        }
        // Tested before appending, so the excess never enters the buffer. This also catches a file
        // that grew after it was opened.
        if (FBytesRead + got > FMaxSize) {
            close();
            throw TFileError(tooLargeMessage(FPath, FMaxSize));
        }
        const qsizetype before = buffer.size();
        buffer.append(QByteArrayView(FPiece.constData(), got), FNormalizer);
        // Lone line breaks make the text longer than the file: make room for the rest at the
        // rate seen in the first piece, with a margin (room never used costs no memory).
        if (FBytesRead == 0 && FFileSize > got && buffer.size() - before > got) {
            // If 262144 bytes became 270336, the rate is 1.03125 + 0.03125 = 1.0625, and a file of
            // 1048576 bytes gets room for 1114112 + 4096.
            const double rate = double(buffer.size() - before) / double(got) + 1.0 / 32;
            buffer.reserve(before + qsizetype(double(FFileSize) * rate) + 4096);
        }
        FBytesRead += got;
        left -= got;
    }
}

void TTextLoader::readAll(TTextBuffer &buffer)
{
    // Reads up to 4 MiB per call until the end; an error leaves the loop as an exception.
    while (!FAtEnd)
        readPiece(buffer, kReadSize * 16);
}
