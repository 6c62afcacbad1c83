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

inline TMissingGlyphs buildPolicy()
{
#ifdef KELVANE_GLYPH_PLACEHOLDERS
    return TMissingGlyphs::Placeholder;
#else
    return TMissingGlyphs::Fail;
#endif
}

inline TGlyphSet sourceGlyphs()
{
    return parseGlyphSourceFiles(sourceFiles(), buildPolicy());
}

// Codes that the source really draws: while placeholders are allowed, the others stand in
// the set as placeholders.
inline bool isDrawn(const TGlyphSet &set, int code)
{
    return set.present.test(code)
        && (buildPolicy() == TMissingGlyphs::Fail || set.glyphs[code] != placeholderGlyph());
}

} // namespace TGlyphData
