// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "glyphset.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <map>

// Glyphs drawn for characters rather than for byte codes: those that the other tables of the
// program have and code page 437 lacks. Their source has the display font's form
// (font/glyphs/README.md) with the character after "glyph" ("glyph U+00A4 currency sign");
// the build turns it into a small file of its own, embedded beside the display font, which
// stays as it is.
using TCharacterGlyphs = std::map<char16_t, TGlyphSet::TRows>;

// Parses one source. Throws TKelvaneError naming the file and line of the first fault: a
// header without a character of the BMP, a character drawn twice, a row that is not 8 of
// '#' and '.', a glyph cut short.
TCharacterGlyphs parseCharacterGlyphSource(const QByteArray &text, const QString &fileName);

// The built file: "KVCG", then for each character in ascending order its code (2 bytes, most
// significant first) and its 12 rows.
QByteArray buildCharacterGlyphFile(const TCharacterGlyphs &glyphs);
// Reads a built file; throws TKelvaneError (naming fileName) when it is not one.
TCharacterGlyphs readCharacterGlyphFile(QByteArrayView bytes, const QString &fileName);
