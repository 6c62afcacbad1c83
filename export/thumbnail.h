// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "font/glyphset.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QRgb>

// The small picture file managers show of a document: the start of its art, without blank
// margins, fitted into a square. It is drawn from the reference raster (artraster.h) without
// Qt's painting or images, as shares of the text color in each pixel.

// The largest thumbnail side, in pixels.
inline constexpr int kMaxThumbnailSide = 4096;
// A thumbnail shows the art at the top of a file, so no more than this of it is read,
// however large the file is.
inline constexpr qsizetype kThumbnailReadLimit = 64 * 1024;
// At most a screenful and a half of the usual 80 columns is drawn.
inline constexpr int kThumbnailLines = 100;
inline constexpr int kThumbnailColumns = 80;

class TThumbnail
{
public:
    int width() const { return FWidth; }
    int height() const { return FHeight; }
    // How much of the pixel is the text color: 0 the background, 255 the text color.
    int level(int x, int y) const { return quint8(FLevels[qsizetype(y) * FWidth + x]); }
    QRgb color(int x, int y) const;

    // An indexed PNG of the colors it uses (two for art that grew or did not shrink).
    QByteArray png() const;

private:
    friend TThumbnail drawThumbnail(QByteArrayView, const TGlyphSet &, QRgb, QRgb, int);
    int FWidth = 0;
    int FHeight = 0;
    QByteArray FLevels; // one byte a pixel, rows from the top
    QRgb FForeground = 0;
    QRgb FBackground = 0;
};

// The thumbnail of a document's cells: its first kThumbnailLines lines from the first one
// that draws anything, each cut at kThumbnailColumns cells, cut down to the whole cells that
// hold ink (one blank cell when none does), fitted into a side x side square (1 to
// kMaxThumbnailSide) with its longest side exactly `side`, keeping its shape. Art that fits
// grows by the largest whole factor, each pixel a crisp square; larger art shrinks by the
// smallest whole factor, each block of pixels averaged into one, when that fills at least
// four fifths of the square, else by averaging the exact area each pixel covers. What a whole
// factor leaves over is background: the art starts at the top, centred across.
TThumbnail drawThumbnail(QByteArrayView cells, const TGlyphSet &glyphs, QRgb foreground,
                         QRgb background, int side);
