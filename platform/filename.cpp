// SPDX-License-Identifier: GPL-3.0-or-later
#include "filename.h"

#include "utf8.h"

#include <QDir>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A byte 0x80-0xFF is carried as 0xDC80-0xDCFF: 0xE9 becomes 0xDCE9, and subtracting this base
// gives it back. Bytes below 0x80 are valid UTF-8 by themselves and need no such form.
constexpr char16_t kRawBase = 0xDC00;

bool isRawByte(char16_t unit)
{
    return unit >= kRawBase + 0x80 && unit <= kRawBase + 0xFF;
}

void appendUtf8(QByteArray &out, char32_t c)
{
    char bytes[4];
    out.append(bytes, TUtf8::encode(c, bytes));
}

} // namespace

QByteArray fileNameBytes(const QString &name)
{
    // A pair must be taken whole: U+1F480 is 0xD83D 0xDC80, and its second half lies in the raw
    // byte range. Without the extra step of i it would be written again as the byte 0x80.
    QByteArray out;
    out.reserve(name.size());
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = name.at(i).unicode();
        if (isRawByte(unit)) {
            out.append(char(unit - kRawBase));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size
                   && QChar::isLowSurrogate(name.at(i + 1).unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, name.at(i + 1).unicode()));
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            appendUtf8(out, 0xFFFD); // a lone surrogate that no byte stands for
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

QString fileNameFromBytes(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        char32_t value = 0;
        const int length = TUtf8::decode(p + i, size - i, value);
        if (length <= 0) {
            // One byte is consumed, so decoding starts afresh at the next: in "caf\xE9.nfo" the
            // 0xE9 becomes 0xDCE9 and the dot stays a dot.
            out.append(QChar(char16_t(kRawBase + p[i])));
            ++i;
            continue;
        }
        if (value >= 0x10000) {
            out.append(QChar(QChar::highSurrogate(value)));
            out.append(QChar(QChar::lowSurrogate(value)));
        } else {
            out.append(QChar(char16_t(value)));
        }
        i += length;
    }
    return out;
}

QString withSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

bool hasRawBytes(const QString &name)
{
    for (QChar c : name) {
        if (isRawByte(c.unicode()))
            return true;
    }
    return false;
}

QString absoluteFileName(const QString &name)
{
    if (name.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(name);
    // getcwd() reports ERANGE while the buffer is too small, so it doubles: 256, 512, 1024 bytes.
    QByteArray folder(256, Qt::Uninitialized);
    while (::getcwd(folder.data(), size_t(folder.size())) == nullptr) {
        if (errno != ERANGE)
            return QDir::cleanPath(name); // no current folder left: the name as it stands
        folder.resize(folder.size() * 2);
    }
    folder.truncate(qsizetype(qstrlen(folder.constData())));
    // cleanPath() works on the text alone: ".." drops the part before it even where that is a
    // symbolic link. An empty name gives the current folder.
    return QDir::cleanPath(fileNameFromBytes(folder) + QLatin1Char('/') + name);
}

bool fileExists(const QString &name, TLinks links)
{
    const QByteArray bytes = fileNameBytes(name);
    struct stat info
    {
    };
    // Any failure of the call counts as nothing there, not just a missing name.
    return (links == TLinks::Follow ? ::stat(bytes.constData(), &info)
                                    : ::lstat(bytes.constData(), &info))
        == 0;
}

bool removeFile(const QString &name)
{
    // errno is read in the same expression, before the temporary bytes are freed.
    return ::unlink(fileNameBytes(name).constData()) == 0 || errno == ENOENT;
}
