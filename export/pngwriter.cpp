// SPDX-License-Identifier: GPL-3.0-or-later
#include "pngwriter.h"

#include <QtEndian>

#include <array>
#include <climits>
#include <new>

namespace {

// Builds a complete palette PNG in memory from rows that the caller has already packed and
// filtered. The encoder appends the signature, then passes each chunk through one helper that
// frames it with its length and checksum. The chunk order is fixed by the format: header first,
// palette before pixel data, end marker last. The checksum table is computed at compile time, so
// no call order or shared mutable state is involved.
constexpr std::array<quint32, 256> crcTable()
{
    std::array<quint32, 256> table {};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

void appendBigEndian(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// Length, type, data and the CRC of type and data.
void appendChunk(QByteArray &out, const char (&type)[5], QByteArrayView data)
{
    appendBigEndian(out, quint32(data.size()));
    // Taken after the length is written, so the checksum leaves the length out; an offset stays
    // valid when the appends reallocate.
    const qsizetype typeAt = out.size();
    out.append(type, 4);
    out.append(data);
    appendBigEndian(out, pngCrc32(QByteArrayView(out).sliced(typeAt)));
}

} // namespace

int pngBitDepthFor(qsizetype colors)
{
    return colors <= 2 ? 1 : colors <= 4 ? 2 : colors <= 16 ? 4 : 8;
}

qint64 pngRowBytes(qint64 width, int bitDepth)
{
    // Rounds up so a partly used last byte counts: 3 pixels at 4 bits are 12 bits, (12 + 7) / 8 =
    // 2 bytes.
    return (width * bitDepth + 7) / 8;
}

quint32 pngCrc32(QByteArrayView bytes, quint32 crc)
{
    static constexpr std::array<quint32, 256> table = crcTable();
    // Undoes the inversion made on return, so passing an earlier result as crc continues it over
    // the next bytes.
    crc = ~crc;
    for (char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

QByteArray encodeIndexedPng(qint64 width, qint64 height, const QList<QRgb> &palette, int bitDepth,
                            QByteArrayView filteredRows, int compression)
{
    Q_ASSERT(width >= 1 && width <= INT_MAX && height >= 1 && height <= INT_MAX);
    Q_ASSERT(!palette.isEmpty() && palette.size() <= (1 << bitDepth));
    // The extra 1 is each row's filter byte: 3 rows of 10 pixels at 1 bit need 3 * (1 + 2) = 9
    // bytes.
    Q_ASSERT(filteredRows.size() == height * (1 + pngRowBytes(width, bitDepth)));
    Q_ASSERT(compression >= 1 && compression <= 9);
    QByteArray out("\x89PNG\r\n\x1A\n", 8);

    QByteArray header;
    appendBigEndian(header, quint32(width));
    appendBigEndian(header, quint32(height));
    // Bit depth, color type 3 (palette), deflate, adaptive filters, no interlace.
    header.append(char(bitDepth)).append(char(3)).append(char(0)).append(char(0)).append(char(0));
    appendChunk(out, "IHDR", header);

    QByteArray colors;
    for (QRgb color : palette)
        colors.append(char(qRed(color))).append(char(qGreen(color))).append(char(qBlue(color)));
    appendChunk(out, "PLTE", colors);

    // qCompress makes a zlib stream, what PNG's data chunk holds, after four bytes of length
    // of its own.
    const QByteArray compressed = qCompress(reinterpret_cast<const uchar *>(filteredRows.data()),
                                            filteredRows.size(), compression);
    if (compressed.size() <= 4)
        throw std::bad_alloc(); // qCompress fails only for want of memory
    appendChunk(out, "IDAT", QByteArrayView(compressed).sliced(4));
    appendChunk(out, "IEND", QByteArrayView());
    return out;
}
