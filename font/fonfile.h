// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "glyphset.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The display font as a Windows font resource file (FON): a 16-bit New Executable module
// without code or data whose resources are one font directory and one raster font in the
// Windows 2.0 format (FNT). Every field and offset is fixed, so the file is always
// TFonLayout::kFileSize bytes.
namespace TFonLayout {
inline constexpr int kFileSize = 4656;
inline constexpr int kNeHeader = 128;
inline constexpr int kResourceTable = 192;
inline constexpr int kResidentNames = 244;
inline constexpr int kEntryTable = 253;
inline constexpr int kNonResidentNames = 254;
inline constexpr int kFontDirectory = 288;
inline constexpr int kFontDirectorySize = 144;
inline constexpr int kFont = 432;
inline constexpr int kFontSize = 4224;
// Inside the font resource.
inline constexpr int kFontHeaderSize = 118;
inline constexpr int kCharTable = 118;
inline constexpr int kBitmaps = 1138;
inline constexpr int kFaceName = 4198;
inline constexpr int kFirstChar = 1;
inline constexpr int kLastChar = 254;
} // namespace TFonLayout

// The face name by which controls ask for the font; it stands in the font, in the font
// directory and as the module description.
inline constexpr char kFonFaceName[] = "ZIR Ariz Udez-Ivadade...";

// Builds the font file from a glyph set that has every code 1-254. Throws TKelvaneError when
// a glyph is missing.
QByteArray buildFonFile(const TGlyphSet &glyphs);

// Reads the glyphs of the first font in a font resource file (8 x 12 cells, FNT 2.0). Every
// structure it follows is checked against the bytes at hand: a damaged or truncated file
// raises TKelvaneError saying what is wrong (and naming fileName when one is given).
TGlyphSet readFonFile(QByteArrayView bytes, const QString &fileName = QString());
