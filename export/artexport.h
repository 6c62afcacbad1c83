// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "artraster.h"
#include "pngwriter.h"

#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QString>

#include <optional>

// Text art exported as pictures with exact pixels, drawn from the reference raster
// (artraster.h) in a style's two colors and at a whole zoom (each glyph pixel a zoom x zoom
// square):
// - PNG: an indexed picture of just the colors used (two, or one for art without ink), at the
//   smallest bit depth (1 bit for two colors). A PNG is at most kMaxPngSide pixels on a side:
//   art taller than that is split at line boundaries into numbered files NAME-1.png,
//   NAME-2.png, ... each as tall as it may be; art wider than that is refused.
// - SVG: the background as one rectangle and one path per further color, built from
//   whole-pixel rectangles (runs of a pixel row, merged down the rows while they stay the
//   same), no text and no fonts, shape-rendering="crispEdges"; the viewBox is in glyph
//   pixels, width and height are those times the zoom.
// - PDF: the same rectangles filled as vector paths, the page the size of the art (one glyph
//   pixel a square of zoom units, 1/72 inch each). Art taller than a PDF page may be
//   (kMaxPdfSide units) goes on several pages, broken at line boundaries; art wider than that
//   is refused.
// Nothing is written before the whole picture is made, and every file goes through
// writeFileAtomically(), so a failed export leaves no broken file.

enum class TExportFormat { Png, Svg, Pdf };

inline constexpr int kMaxExportZoom = 64;
inline constexpr qint64 kMaxPngSide = 32767;
inline constexpr qint64 kMaxPdfSide = 14400;

// How the art is drawn.
struct TExportStyle
{
    QRgb foreground = qRgb(192, 192, 192); // the style's colors, already swapped when the
    QRgb background = qRgb(0, 0, 0); // style is shown inverted
    int zoom = 1; // 1 to kMaxExportZoom
};

// What is exported, and how.
struct TExportOptions
{
    TExportStyle style;
    qsizetype firstLine = 0; // the lines exported: all, or only those on screen
    qsizetype lineCount = -1; // -1: to the last line
    int pngCompression = kPngCompression; // zlib's level for a PNG (pngwriter.h)
};

// The format a file name asks for by its suffix (.png, .svg, .pdf in any letter case).
std::optional<TExportFormat> exportFormatOfFile(const QString &path);

// One file of an export.
struct TExportFile
{
    QString path;
    QByteArray bytes;
};

// The files that exporting the document's bytes to path makes, in memory: one, or for a PNG
// taller than kMaxPngSide the numbered parts. Throws TKelvaneError naming path and the reason
// when the art cannot be exported so (too wide, a zoom out of range, no lines in the range).
QList<TExportFile> encodeExport(QByteArrayView document, TExportFormat format,
                                const TExportOptions &options, const QString &path,
                                const TGlyphSet &glyphs = displayFontGlyphs());

// Encodes the export and writes its files, each through writeFileAtomically(). Returns the
// names of the files written. Throws TKelvaneError (TFileError for a failed write) naming the
// file and the reason; a file not written keeps what it held, and when a later part of a
// split PNG fails the parts before it are whole. A document in another table than code page
// 437 passes its glyphs (displayFontGlyphs(table)).
QStringList exportArt(QByteArrayView document, TExportFormat format, const TExportOptions &options,
                      const QString &path, const TGlyphSet &glyphs = displayFontGlyphs());

// The single pictures of a raster, for callers that write them elsewhere. The PNG holds the
// pixel rows [firstRow, firstRow + rows) (-1: to the last row). They throw TKelvaneError
// when the picture cannot be made so (too large for the format, a zoom out of range); the
// message is completed by the caller's "Cannot export ...".
QByteArray encodeArtPng(const TArtRaster &raster, const TExportStyle &style, qint64 firstRow = 0,
                        qint64 rows = -1, int compression = kPngCompression);
QByteArray encodeArtSvg(const TArtRaster &raster, const TExportStyle &style);
QByteArray encodeArtPdf(const TArtRaster &raster, const TExportStyle &style);
