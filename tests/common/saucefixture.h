// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QtEndian>

// Records of art files, built field by field as a drawing program writes them, for the tests
// of the record reader, the document and the properties dialog.
namespace TSauceFixture {

struct TFields
{
    QByteArray title = "Test Pattern \xB0\xB1\xB2"; // code page 437 bytes
    QByteArray author = "Ada";
    QByteArray group = "Greyfield";
    QByteArray date = "20250314";
    quint32 fileSize = 0;
    quint8 dataType = 1; // character
    quint8 fileType = 1;
    quint16 width = 80; // TInfo1
    quint16 lines = 25; // TInfo2
    quint8 comments = 0; // the count in the record, whatever lines follow
};

// A field of its size: the bytes, then the padding.
inline QByteArray padded(const QByteArray &bytes, int size, char pad = ' ')
{
    return bytes.left(size) + QByteArray(size - qMin(size, int(bytes.size())), pad);
}

// The 128 bytes of a record.
inline QByteArray record(const TFields &fields = TFields())
{
    QByteArray bytes = "SAUCE00";
    bytes += padded(fields.title, 35);
    bytes += padded(fields.author, 20);
    bytes += padded(fields.group, 20, '\0');
    bytes += padded(fields.date, 8);
    char number[4];
    qToLittleEndian<quint32>(fields.fileSize, number);
    bytes += QByteArray(number, 4);
    bytes += char(fields.dataType);
    bytes += char(fields.fileType);
    qToLittleEndian<quint16>(fields.width, number);
    bytes += QByteArray(number, 2);
    qToLittleEndian<quint16>(fields.lines, number);
    bytes += QByteArray(number, 2);
    bytes += QByteArray(4, '\0'); // TInfo3, TInfo4
    bytes += char(fields.comments);
    bytes += char(0x01); // flags
    bytes += padded("IBM VGA", 22, '\0');
    return bytes;
}

// "COMNT" and the lines, 64 bytes each.
inline QByteArray commentBlock(const QList<QByteArray> &lines)
{
    QByteArray bytes = "COMNT";
    for (const QByteArray &line : lines)
        bytes += padded(line, 64);
    return bytes;
}

// A whole tail: the end-of-file byte, the comment lines (when any) and a record counting them.
inline QByteArray tail(const QList<QByteArray> &comments = {}, TFields fields = TFields())
{
    fields.comments = quint8(comments.size());
    return '\x1A' + (comments.isEmpty() ? QByteArray() : commentBlock(comments)) + record(fields);
}

} // namespace TSauceFixture
