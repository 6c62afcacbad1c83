// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzzsupport.h"

#include "platform/filename.h"

#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

// Backs the fuzz targets: a broken property is printed to stderr and ends in abort(), and so does
// a failure to set up scratch files. TFuzzInput shortens a view of the caller's bytes with each
// read, so the order of the calls decides which bytes mean what, and those bytes must outlive it.
void fuzzFailure(const char *file, int line, const char *property, const QString &detail)
{
    std::fprintf(stderr, "%s:%d: the property does not hold: %s\n", file, line, property);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

QString shownBytes(QByteArrayView bytes)
{
    QString text;
    for (const char c : bytes) {
        // The backslash is escaped as well (it becomes \x5c), so a shown \x always stands for an
        // escaped byte.
        if (c >= 0x20 && c < 0x7F && c != '\\')
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x%1").arg(uint(uchar(c)), 2, 16, QLatin1Char('0'));
    }
    return text;
}

QString fuzzScratchFolder()
{
    static const QString folder = [] {
        // scripts/fuzz.sh names a folder in memory: the settings files are synced at every write.
        QByteArray base = qgetenv("KELVANE_FUZZ_SCRATCH");
        if (base.isEmpty())
            base = QDir::currentPath().toLocal8Bit();
        // mkdtemp() writes the name it chose over the six X in place, so pattern names the real
        // folder afterwards.
        QByteArray pattern = base + "/fuzz-scratch-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("cannot make the fuzz scratch folder");
            std::abort();
        }
        return fileNameFromBytes(pattern) + QLatin1Char('/');
    }();
    return folder;
}

void putFile(const QString &path, QByteArrayView bytes)
{
    const QByteArray name = fileNameBytes(path);
    // A file left write-protected or replaced by a folder by the target is removed first.
    ::unlink(name.constData());
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), size_t(bytes.size())) != bytes.size()) {
        std::perror("cannot write a fuzz scratch file");
        std::abort();
    }
    ::close(fd);
}

QByteArray fileBytes(const QString &path)
{
    const int fd = ::open(fileNameBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    // Empty but not null, so isNull() tells an empty file from one that could not be opened.
    QByteArray bytes("");
    char buffer[16384];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, got);
    ::close(fd);
    return bytes;
}

std::uint8_t TFuzzInput::byte()
{
    if (FBytes.isEmpty())
        return 0;
    const std::uint8_t value = std::uint8_t(FBytes.front());
    FBytes = FBytes.sliced(1);
    return value;
}

std::uint16_t TFuzzInput::word()
{
    // Read in a statement of its own, because the operands of | have no fixed order. Bytes 34 12
    // (hex) give 0x1234, a lone 34 gives 0x0034.
    const std::uint16_t low = byte();
    return std::uint16_t(low | byte() << 8);
}

QByteArray TFuzzInput::take(qsizetype length)
{
    const QByteArrayView piece = FBytes.first(std::min(length, FBytes.size()));
    FBytes = FBytes.sliced(piece.size());
    return piece.toByteArray();
}

QByteArray TFuzzInput::rest()
{
    return take(FBytes.size());
}

qsizetype TPieceSizes::next(qsizetype max)
{
    // Xorshift: a state of zero would stay zero. Seed 0 starts at 1, which becomes 270369, so a
    // max of 5 gives 270369 % 6 = 3.
    FState ^= FState << 13;
    FState ^= FState >> 17;
    FState ^= FState << 5;
    return qsizetype(FState % std::uint32_t(max + 1));
}
