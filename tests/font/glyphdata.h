// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "font/glyphsource.h"

#include <QStringList>

// The glyph source files the display font is built from, parsed as the build parses them.
namespace TGlyphData {

inline QStringList sourceFiles()
{
    return QStringLiteral(KELVANE_GLYPH_SOURCES).split(QLatin1Char(','));
}

inline TGlyphSet sourceGlyphs()
{
    return parseGlyphSourceFiles(sourceFiles());
}

} // namespace TGlyphData
