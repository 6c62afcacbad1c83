// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "font/glyphset.h"
#include "platform/textencoding.h"

#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QRgb>

#include <cstdint>

// The reference raster of text art: a document's cells drawn through the display font's
// glyphs, one 8 x 12 cell per byte, lines 12 pixels apart, tabs to the next multiple of 8
// cells, NUL and 0xFF blank, with nothing of Qt's text layout or fonts in between: the pixels
// the text area shows at 1x. The exports are drawn from it, so each shows those pixels.

inline constexpr int kArtTabCells = 8;

// The lines of a document's bytes as the text area makes them: CR LF, a lone CR and a lone LF
// each end a line, so "a\r\n" is two lines, the second one empty. The views point into bytes.
QList<QByteArrayView> artLines(QByteArrayView bytes);

// The cells a line takes, tabs counted to the next multiple of kArtTabCells.
qint64 artCellCount(QByteArrayView line);

// The glyphs of the display font built into the program (read once, from the font resource).
// Throws TKelvaneError when the program does not carry a sound font.
const TGlyphSet &displayFontGlyphs();
// The glyph of each byte as the table shows it: the display font's glyph of the byte's
// character (the byte's own below 0x80), else the character glyph drawn for it; none for a
// character that has neither (U+00A0, blank as in code page 437). Built once per table.
const TGlyphSet &displayFontGlyphs(TTextEncoding table);

// Lines of cells as pixels: which pixels of a row are ink (the text color) and which are
// background. It holds views of the lines and the glyphs, which must outlive it.
class TArtRaster
{
public:
    // At least one cell wide and one line high: an empty document is one blank cell.
    TArtRaster(QList<QByteArrayView> lines, const TGlyphSet &glyphs);

    qsizetype lineCount() const { return FLines.size(); }
    qint64 columns() const { return FColumns; }
    // In glyph pixels; the width is a whole number of bytes of bits.
    qint64 width() const { return FColumns * TGlyphSet::kWidth; }
    qint64 height() const { return qint64(FLines.size()) * TGlyphSet::kHeight; }
    qsizetype rowBytes() const { return qsizetype(FColumns); }

    // Pixel row y (0 <= y < height()) into rowBytes() bytes, one bit per pixel with the most
    // significant bit leftmost (as a glyph row and a 1-bit PNG row hold them): 1 for ink.
    void inkRow(qint64 y, std::uint8_t *bits) const;
    // True when some pixel is ink.
    bool hasInk() const;

    // Rows [firstRow, firstRow + rows) as a picture in the two colors, each glyph pixel a
    // zoom x zoom square (Format_RGB32; a null image when there is no memory for it).
    QImage image(QRgb foreground, QRgb background, int zoom = 1, qint64 firstRow = 0,
                 qint64 rows = -1) const;

private:
    QList<QByteArrayView> FLines;
    const TGlyphSet &FGlyphs;
    qint64 FColumns = 1;
};
