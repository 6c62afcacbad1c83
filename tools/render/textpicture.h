// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/artexport.h"
#include "font/glyphset.h"

#include <QList>
#include <QSize>
#include <QString>

// What a run of the renderer draws, the same for every document it is given.
struct TRenderSettings
{
    TExportFormat format = TExportFormat::Png;
    TExportStyle style;
    QSize size; // a PNG of exactly this size in pixels, or the art's own size
    int thumbnailSide = 0; // a thumbnail (a PNG) of that longest side, or none
    TGlyphSet glyphs;
};

// The glyphs drawn unless others are named: the display font's glyph source, made into a
// table by the font builder when the program is built.
const TGlyphSet &builtInGlyphs();

// The largest side of a picture, in pixels.
inline constexpr int kMaxPictureSide = int(kMaxPngSide);

struct TRendered
{
    QList<TExportFile> files; // in memory, not written yet
    QString warning; // what was left out of the picture, or nothing
};

// Reads the document (by its name's bytes; a FIFO as it comes) and draws it for the picture
// file, as the settings ask. A PNG of the art's own size that would be larger than a PNG may
// be is cut to the whole cells that fit, with a warning. Throws TKelvaneError naming the
// file and the reason.
TRendered renderDocument(const QString &document, const QString &picture,
                         const TRenderSettings &settings);

// Up to max bytes from the start of the file, opened by its name's bytes.
QByteArray readFileStart(const QString &path, qsizetype max);
