// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The record many art files end with, describing the art: title, author, group, date and,
// for text, its width. The file's text is followed by its tail:
// - the end-of-file byte 0x1A (optional),
// - when the record counts comment lines, "COMNT" and that many lines of 64 bytes,
// - the record: 128 bytes starting "SAUCE00".
// Its strings are code page 437 bytes, padded with spaces or NULs. A document keeps the tail's
// bytes apart from its text and writes them back, unchanged, behind the text.
class TSauceRecord
{
public:
    static constexpr qsizetype kRecordSize = 128;
    static constexpr qsizetype kCommentLineSize = 64;
    static constexpr int kMaxComments = 255;
    // The longest tail: the end-of-file byte, "COMNT" and 255 comment lines, and the record.
    static constexpr qsizetype kMaxTailSize = 1 + 5 + kMaxComments * kCommentLineSize + kRecordSize;

    // The kinds of data a record describes (its DataType).
    enum TDataType : quint8 {
        None = 0,
        Character = 1,
        Bitmap = 2,
        Vector = 3,
        Audio = 4,
        BinaryText = 5,
        XBin = 6,
        Archive = 7,
        Executable = 8,
    };

    // The record at the end of the bytes, which end where the file ends (the file's last
    // kMaxTailSize bytes are enough). Nothing when the last 128 bytes are no well-formed
    // record: the signature and version "SAUCE00", the date eight digits or blank, the data
    // type and file type known, and, when it counts comment lines, "COMNT" just before those
    // lines. A 0x1A just before it all belongs to the tail.
    static std::optional<TSauceRecord> fromFileEnd(QByteArrayView bytes);

    // The tail's bytes exactly as they stood in the file; the text is everything before them.
    const QByteArray &tail() const { return FTail; }

    // The strings, decoded from code page 437 with their padding cut off.
    QString title() const;
    QString author() const;
    QString group() const;
    QStringList comments() const;
    // The date as written (CCYYMMDD), "" when blank; date() is invalid then, or when the
    // digits name no day.
    QString dateText() const;
    QDate date() const;

    quint32 fileSize() const;
    quint8 dataType() const;
    quint8 fileType() const;
    // TInfo1 to TInfo4 (index 0 to 3).
    quint16 typeInfo(int index) const;
    quint8 commentCount() const;
    quint8 flags() const;
    // The width in characters the art was drawn for; 0 when the record does not say.
    int width() const;

private:
    explicit TSauceRecord(QByteArrayView tail);

    QByteArrayView record() const;
    static QString decoded(QByteArrayView field);

    QByteArray FTail;
};
