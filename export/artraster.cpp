// SPDX-License-Identifier: GPL-3.0-or-later
#include "artraster.h"

#include "base/errors.h"
#include "displayfont/nfofont.h"
#include "font/fonfile.h"
#include "platform/bytetext.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <vector>

// Turns the bytes of a document into rows of ink bits. The bytes are split into lines, each byte
// but a tab takes one cell, and a cell's pixels in one row are one byte of a glyph. A raster keeps
// views of the lines with a glyph set and works out a row when asked, so the document's bytes must
// outlive it.
QList<QByteArrayView> artLines(QByteArrayView bytes)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(bytes.sliced(start, i - start));
        // CR LF is one break, while LF CR is two with an empty line between them.
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Added even when empty: "a" and a line feed make two lines, and no bytes at all make one.
    lines.append(bytes.sliced(start));
    return lines;
}

qint64 artCellCount(QByteArrayView line)
{
    qint64 cells = 0;
    // A tab goes to the next stop and always moves at least one cell: with stops every 8 cells, 3
    // goes to 8 and 8 to 16. inkRow() must step the same way, or it would write beyond the width
    // measured here.
    for (char c : line)
        cells = c == '\t' ? (cells / kArtTabCells + 1) * kArtTabCells : cells + 1;
    return cells;
}

const TGlyphSet &displayFontGlyphs()
{
    // The font file the program registers is built from the glyph source at build time, so
    // its glyphs are the source's.
    static const TGlyphSet glyphs = readFonFile(nfoFontResource(QStringLiteral("NFOFONT")),
                                                QStringLiteral(":/FONTS/NFOFONT"));
    return glyphs;
}

namespace {

TGlyphSet glyphsOfTable(TTextEncoding table)
{
    const TGlyphSet &font = displayFontGlyphs();
    if (table == TTextEncoding::Cp437)
        return font;
    const TCharacterGlyphs &characters = characterGlyphs();
    TGlyphSet set;
    for (int byte = 0; byte < 256; ++byte) {
        const char16_t ch = TEncodingText::toChar(table, uchar(byte));
        // ASCII bytes keep their number, control cells included. Others go by their character, and
        // a negative result means code page 437 lacks it; then a separately drawn glyph is used,
        // or the cell stays blank.
        const int cp437 = byte < 0x80 ? byte : TByteText::toByte(ch);
        const auto drawn = characters.find(ch);
        if (cp437 >= 0) {
            set.glyphs[std::size_t(byte)] = font.glyphs[std::size_t(cp437)];
            set.present[std::size_t(byte)] = font.present[std::size_t(cp437)];
        } else if (drawn != characters.end()) {
            set.glyphs[std::size_t(byte)] = drawn->second;
            set.present.set(std::size_t(byte));
        }
    }
    return set;
}

} // namespace

const TGlyphSet &displayFontGlyphs(TTextEncoding table)
{
    // Indexed by the enum's value, so the order must follow TTextEncoding. All three sets are
    // built at the first call.
    static const TGlyphSet sets[]
        = {glyphsOfTable(TTextEncoding::Cp437), glyphsOfTable(TTextEncoding::Windows1252),
           glyphsOfTable(TTextEncoding::Latin1)};
    return sets[int(table)];
}

TArtRaster::TArtRaster(QList<QByteArrayView> lines, const TGlyphSet &glyphs)
    : FLines(std::move(lines)), FGlyphs(glyphs)
{
    // Keeps at least one line, so that row 0 exists for inkRow().
    if (FLines.isEmpty())
        FLines.append(QByteArrayView());
    for (QByteArrayView line : std::as_const(FLines))
        FColumns = std::max(FColumns, artCellCount(line));
}

void TArtRaster::inkRow(qint64 y, std::uint8_t *bits) const
{
    // The caller's buffer must hold rowBytes() bytes. It is cleared first because tabs, missing
    // glyphs and the space after a short line write nothing.
    std::memset(bits, 0, std::size_t(rowBytes()));
    const QByteArrayView line = FLines.at(qsizetype(y / TGlyphSet::kHeight));
    const int row = int(y % TGlyphSet::kHeight);
    qint64 cell = 0;
    for (char c : line) {
        const int code = quint8(c);
        if (code == '\t') {
            cell = (cell / kArtTabCells + 1) * kArtTabCells;
            continue;
        }
        // NUL and 0xFF have no glyph: they stay blank.
        if (FGlyphs.present.test(std::size_t(code)))
            bits[cell] = FGlyphs.glyphs[std::size_t(code)][std::size_t(row)];
        ++cell;
    }
}

bool TArtRaster::hasInk() const
{
    // Which codes draw anything is worked out once, so each byte of the lines costs one lookup.
    // Tab is left out even if the font has a glyph for it, since inkRow() never draws it.
    std::array<bool, 256> inked {};
    for (int code = 0; code < 256; ++code) {
        const TGlyphSet::TRows &rows = FGlyphs.glyphs[std::size_t(code)];
        inked[std::size_t(code)] = code != '\t' && FGlyphs.present.test(std::size_t(code))
            && std::any_of(rows.begin(), rows.end(), [](std::uint8_t r) { return r != 0; });
    }
    return std::any_of(FLines.begin(), FLines.end(), [&inked](QByteArrayView line) {
        return std::any_of(line.begin(), line.end(), [&inked](char c) { return inked[quint8(c)]; });
    });
}
