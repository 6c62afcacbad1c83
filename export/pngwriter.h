// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QRgb>

// An indexed (palette) PNG: a palette of at most 256 colors and, per pixel, an index into it,
// packed at the smallest bit depth that holds the palette (1 bit for two colors, 2 for four,
// 4 for sixteen, else 8). Written without Qt's image writer, which stores every indexed
// picture at 8 bits a pixel.

// The bit depth a palette of that many colors is written at: 1, 2, 4 or 8.
int pngBitDepthFor(qsizetype colors);

// The bytes a row of width pixels takes at the bit depth (without its filter byte).
qint64 pngRowBytes(qint64 width, int bitDepth);

// How hard the rows are compressed: zlib's levels, 1 (fastest) to 9 (fewest bytes). The
// exports of the program take the default; kelvane-render, run once a file by scripts and file
// managers, takes the quick level: about a fifth more bytes in a third of the time.
inline constexpr int kPngCompression = 6;
inline constexpr int kPngQuickCompression = 3;

// The PNG file: signature, header, palette, the rows compressed as one data chunk, end.
// filteredRows holds height rows, each a filter type byte (0 none or 2 up, as PNG defines
// them) and pngRowBytes(width, bitDepth) bytes of indexes, the leftmost pixel in the most
// significant bits. width and height are 1 to 2^31 - 1.
QByteArray encodeIndexedPng(qint64 width, qint64 height, const QList<QRgb> &palette, int bitDepth,
                            QByteArrayView filteredRows, int compression = kPngCompression);

// The CRC-32 of PNG chunks (and zip files).
quint32 pngCrc32(QByteArrayView bytes, quint32 crc = 0);
