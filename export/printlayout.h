// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "artraster.h"

#include <QByteArrayView>
#include <QList>
#include <QRgb>
#include <QSizeF>
#include <QString>

class QPagedPaintDevice;
class QPainter;

// Text art on printed pages. The art keeps its pixels: each glyph pixel is printed as a square
// of whole device pixels, as many as let the art fill the width of the page but no more than
// kPrintColumns columns would take (a narrow file is not blown up to poster size); art too
// wide for one device pixel a glyph pixel is scaled down to the width exactly. Pages break
// between lines, never inside one. A header line over the art names the file and the page.

inline constexpr qint64 kPrintColumns = 80;

// How the art is printed; chosen in the print dialog.
struct TPrintOptions
{
    bool styleColors = false; // the style's colors; else black on white, which saves ink
    bool header = true; // a header line with the file name and the page number
};

// The lines printed on one page.
struct TPrintPage
{
    qsizetype firstLine = 0;
    qsizetype lineCount = 0;
};

// Where the art goes, in device pixels of the printable area of a page.
struct TPrintLayout
{
    double scale = 1; // device pixels a glyph pixel takes: a whole number whenever it can be
    double headerHeight = 0; // the band above the art that the header takes; 0 without one
    QList<TPrintPage> pages; // at least one
};

// Lays out art artWidth glyph pixels wide and lineCount lines high on pages whose printable
// area is pageSize device pixels, under a header band headerHeight device pixels high (0 for
// none). A page too low for one line still gets one.
TPrintLayout layOutPrint(qint64 artWidth, qsizetype lineCount, QSizeF pageSize,
                         double headerHeight);

// What the printed pages show.
struct TPrintJob
{
    QByteArrayView document; // the bytes of the art
    QRgb foreground = qRgb(192, 192, 192); // the style's colors, used with options.styleColors
    QRgb background = qRgb(0, 0, 0);
    TPrintOptions options;
    QString title; // the header's name of the document
    // The pages printed, counted from 1 (0 to 0: all of them); the header still counts
    // every page.
    int fromPage = 0;
    int toPage = 0;
};

// Prints the art on the device's pages: the painter is active on the device, its origin the
// top left corner of the printable area; each page printed after the first begins with
// newPage().
// Returns the layout it printed. The ink is filled as whole-pixel rectangles, never smoothed.
TPrintLayout printArt(QPainter &painter, QPagedPaintDevice &device, const TPrintJob &job,
                      const TGlyphSet &glyphs = displayFontGlyphs());
