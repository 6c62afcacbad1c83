// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "glyphset.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The display font is drawn by hand as text (font/glyphs/README.md): "glyph 0xNN" header
// lines, each followed by twelve rows of eight '#' (set) or '.' (clear) pixels; lines starting
// with "//" and empty lines between glyphs are ignored.

// One glyph source file: the name used in messages and its text.
struct TGlyphSource
{
    QString fileName;
    QByteArray text;
};

// Parses the glyph sources as one set: every code 0x01-0xFE exactly once over all files.
// Throws TKelvaneError naming the file and line of the first fault, or listing the codes
// that no file draws.
TGlyphSet parseGlyphSource(const QList<TGlyphSource> &sources);

// Reads the files and parses them; a file that cannot be read raises TFileError.
TGlyphSet parseGlyphSourceFiles(const QStringList &paths);

// "0x01-0x1F, 0x41": a compact list of codes for messages.
QString formatCodeList(const QList<int> &codes);
