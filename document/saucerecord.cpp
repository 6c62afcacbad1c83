// SPDX-License-Identifier: GPL-3.0-or-later
#include "saucerecord.h"

#include "platform/bytetext.h"

#include <QtEndian>

#include <array>

namespace {

// Checks whether a run of bytes ends in a well-formed record and reads the fields out of it.
// fromFileEnd() works backwards from the last byte: the record, then the comment block it counts,
// then an optional 0x1A; the object keeps its own copy of that whole tail. The accessors decode
// from this copy on each call, at fixed offsets and without checking sizes again, because
// fromFileEnd() has already made sure that the tail is long enough.
constexpr QByteArrayView kSignature("SAUCE00");
constexpr QByteArrayView kCommentSignature("COMNT");
constexpr char kEndOfFile = 0x1A;

// Where the fields stand in the 128 bytes of the record.
constexpr qsizetype kTitleAt = 7;
constexpr qsizetype kTitleSize = 35;
constexpr qsizetype kAuthorAt = 42;
constexpr qsizetype kAuthorSize = 20;
constexpr qsizetype kGroupAt = 62;
constexpr qsizetype kGroupSize = 20;
constexpr qsizetype kDateAt = 82;
constexpr qsizetype kDateSize = 8;
constexpr qsizetype kFileSizeAt = 90;
constexpr qsizetype kDataTypeAt = 94;
constexpr qsizetype kFileTypeAt = 95;
constexpr qsizetype kTypeInfoAt = 96; // four 16-bit numbers
constexpr qsizetype kCommentsAt = 104;
constexpr qsizetype kFlagsAt = 105;

// How many file types each data type has; binary text has any (its file type is half its
// width).
constexpr std::array<int, 9> kFileTypes = {
    1, // none
    9, // character
    14, // bitmap
    4, // vector
    25, // audio
    256, // binary text
    1, // XBin
    10, // archive
    1, // executable
};

// Tells digits from blanks but knows no calendar: "20240230" passes here, and date() is then
// invalid. Spaces and NULs may be mixed in a blank date, but digits mixed with blanks are refused.
bool dateIsWellFormed(QByteArrayView date)
{
    bool digits = true;
    bool blank = true;
    for (const char c : date) {
        digits = digits && c >= '0' && c <= '9';
        blank = blank && (c == ' ' || c == '\0');
    }
    return digits || blank;
}

} // namespace

std::optional<TSauceRecord> TSauceRecord::fromFileEnd(QByteArrayView bytes)
{
    if (bytes.size() < kRecordSize)
        return std::nullopt;
    const QByteArrayView record = bytes.last(kRecordSize);
    if (!record.startsWith(kSignature))
        return std::nullopt;
    if (!dateIsWellFormed(record.sliced(kDateAt, kDateSize)))
        return std::nullopt;
    const auto dataType = quint8(record[kDataTypeAt]);
    // The data type is checked first, as it indexes the table. For character data the limit is 9,
    // so file type 8 passes and 9 is refused; the limit of 256 lets every file type of binary text
    // through.
    if (dataType >= kFileTypes.size() || quint8(record[kFileTypeAt]) >= kFileTypes[dataType])
        return std::nullopt;
    qsizetype tailSize = kRecordSize;
    if (const int comments = quint8(record[kCommentsAt]); comments > 0) {
        tailSize += kCommentSignature.size() + comments * kCommentLineSize;
        // Two comment lines make a tail of 128 + 5 + 2 * 64 = 261 bytes. The size has to be
        // compared before last(), which must not be asked for more bytes than there are.
        if (bytes.size() < tailSize || !bytes.last(tailSize).startsWith(kCommentSignature))
            return std::nullopt;
    }
    // Takes one 0x1A at most; a second one before it stays with the text. The strict comparison
    // makes sure that a byte stands before the tail at all.
    if (bytes.size() > tailSize && bytes[bytes.size() - tailSize - 1] == kEndOfFile)
        ++tailSize;
    return TSauceRecord(bytes.last(tailSize));
}

TSauceRecord::TSauceRecord(QByteArrayView tail) : FTail(tail.toByteArray()) { }

QByteArrayView TSauceRecord::record() const
{
    return QByteArrayView(FTail).last(kRecordSize);
}

// Code page 437 bytes padded with spaces or NULs, as text.
QString TSauceRecord::decoded(QByteArrayView field)
{
    // Cuts at the end only, so leading spaces and NULs inside the field stay, and a field of
    // nothing but padding becomes empty.
    while (!field.isEmpty() && (field.back() == ' ' || field.back() == '\0'))
        field.chop(1);
    return TByteText::toUnicode(field);
}

QString TSauceRecord::title() const
{
    return decoded(record().sliced(kTitleAt, kTitleSize));
}

QString TSauceRecord::author() const
{
    return decoded(record().sliced(kAuthorAt, kAuthorSize));
}

QString TSauceRecord::group() const
{
    return decoded(record().sliced(kGroupAt, kGroupSize));
}

QStringList TSauceRecord::comments() const
{
    QStringList lines;
    // With two lines, the last 128 + 128 bytes are taken and the first 128 of them are the lines.
    // With none, the block and the list are empty.
    const int count = commentCount();
    // The lines stand between "COMNT" and the record.
    const QByteArrayView block = QByteArrayView(FTail)
                                     .last(kRecordSize + count * kCommentLineSize)
                                     .first(count * kCommentLineSize);
    for (int i = 0; i < count; ++i)
        lines << decoded(block.sliced(i * kCommentLineSize, kCommentLineSize));
    return lines;
}

QString TSauceRecord::dateText() const
{
    const QByteArrayView date = record().sliced(kDateAt, kDateSize);
    // The first byte is enough to decide, since fromFileEnd() accepts only dates that are digits
    // or blank throughout.
    return date.front() >= '0' && date.front() <= '9' ? QString::fromLatin1(date) : QString();
}

QDate TSauceRecord::date() const
{
    return QDate::fromString(dateText(), QStringLiteral("yyyyMMdd"));
}

quint32 TSauceRecord::fileSize() const
{
    return qFromLittleEndian<quint32>(record().data() + kFileSizeAt);
}

quint8 TSauceRecord::dataType() const
{
    return quint8(record()[kDataTypeAt]);
}

quint8 TSauceRecord::fileType() const
{
    return quint8(record()[kFileTypeAt]);
}

quint16 TSauceRecord::typeInfo(int index) const
{
    // The index is not checked: 0 to 3 read at 96, 98, 100 and 102, while 4 would already read the
    // comment count and the flags.
    return qFromLittleEndian<quint16>(record().data() + kTypeInfoAt + 2 * index);
}

quint8 TSauceRecord::commentCount() const
{
    return quint8(record()[kCommentsAt]);
}

quint8 TSauceRecord::flags() const
{
    return quint8(record()[kFlagsAt]);
}

int TSauceRecord::width() const
{
    switch (dataType()) {
    case Character:
        // The vector pictures (3), HTML (6) and source code (7) have no width in characters.
        return fileType() == 3 || fileType() == 6 || fileType() == 7 ? 0 : typeInfo(0);
    case XBin:
        return typeInfo(0);
    case BinaryText:
        // A file type of 80 gives 160 characters; only even widths up to 510 can be told this way.
        return 2 * fileType();
    default:
        return 0;
    }
}
