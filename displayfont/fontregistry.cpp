// SPDX-License-Identifier: GPL-3.0-or-later
// Registering the display font with Qt. FreeType cannot map an OEM-charset font file to
// Unicode, so the glyphs are read from the font file (the program's own copy, or a named
// extracted one) and handed to Qt as a bitmap font whose character map is the program's byte
// table.
#include "font/fonfile.h"
#include "nfofont.h"

#include "base/errors.h"
#include "platform/bytetext.h"
#include "platform/filereader.h"
#include "platform/textencoding.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// The registration of this process, or -1.
int gFontId = -1;

constexpr int kAscent = 10;
constexpr int kDescent = TGlyphSet::kHeight - kAscent;
// The font file's default character, the blank: what codes without a glyph show.
constexpr int kDefaultChar = 0x20;
// Far more than any font file of ours; a bigger file is not one.
constexpr qsizetype kMaxFontFileSize = 1 << 20;

// Reads the file without following a link. Returns an empty array when it cannot.
QByteArray readPlainFile(const QString &path)
{
    try {
        TFileReader file(path, TLinks::NotFollowed);
        return file.isRegular() ? file.readAll(kMaxFontFileSize) : QByteArray();
    } catch (const TFileError &) {
        return QByteArray();
    }
}

TGlyphSet glyphsFor(const QString &fontFile, const QString &resourceName)
{
    const QByteArray extracted = readPlainFile(fontFile);
    if (!extracted.isEmpty()) {
        try {
            return readFonFile(extracted, fontFile);
        } catch (const TKelvaneError &) {
            // A damaged copy: the program's own bytes serve.
        }
    }
    return readFonFile(nfoFontResource(resourceName), resourceName);
}

// The face is handed to Qt as a PCF font: the compiled form of a bitmap font, which FreeType
// takes in with no text to parse. Each table of it is written with its integers most
// significant byte first, the leftmost pixel of a row in the most significant bit of its byte,
// and each row of a glyph in one byte.
constexpr std::uint32_t kPcfProperties = 1u << 0;
constexpr std::uint32_t kPcfAccelerators = 1u << 1;
constexpr std::uint32_t kPcfMetrics = 1u << 2;
constexpr std::uint32_t kPcfBitmaps = 1u << 3;
constexpr std::uint32_t kPcfEncodings = 1u << 5;
constexpr std::uint32_t kPcfFormat = (1u << 2) | (1u << 3);

void putLittle32(QByteArray &out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out += char((value >> shift) & 0xFF);
}

void put32(QByteArray &out, std::int32_t value)
{
    const auto bits = std::uint32_t(value);
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((bits >> shift) & 0xFF);
}

void put16(QByteArray &out, int value)
{
    out += char((value >> 8) & 0xFF);
    out += char(value & 0xFF);
}

// A table starts with its format, least significant byte first whatever the table's order.
QByteArray pcfTable()
{
    QByteArray table;
    putLittle32(table, kPcfFormat);
    return table;
}

void padTo4(QByteArray &bytes)
{
    while (bytes.size() % 4 != 0)
        bytes += '\0';
}

// The properties of the face, as an X server would list them for a font of this cell.
QByteArray pcfProperties()
{
    const QByteArray family = nfoFontFaceName().toLatin1();
    // An XLFD field cannot hold a hyphen; the family name proper is the FAMILY_NAME property.
    QByteArray xlfdFamily = family;
    xlfdFamily.replace('-', ' ');
    struct TProperty
    {
        QByteArray name;
        QByteArray text; // a text property, or
        int value = -1; // a number
    };
    const std::initializer_list<TProperty> properties = {
        {"FONT", "-Kelvane-" + xlfdFamily + "-Medium-R-Normal--12-90-96-96-C-80-ISO10646-1"},
        {"FOUNDRY", "Kelvane"},
        {"FAMILY_NAME", family},
        {"WEIGHT_NAME", "Medium"},
        {"SLANT", "R"},
        {"SETWIDTH_NAME", "Normal"},
        {"ADD_STYLE_NAME", ""},
        {"PIXEL_SIZE", {}, TGlyphSet::kHeight},
        {"POINT_SIZE", {}, 90}, // 9 points at 96 pixels per inch
        {"RESOLUTION_X", {}, 96},
        {"RESOLUTION_Y", {}, 96},
        {"SPACING", "C"}, // character cell: every glyph fills its 8 x 12 box
        {"AVERAGE_WIDTH", {}, TGlyphSet::kWidth * 10},
        {"CHARSET_REGISTRY", "ISO10646"},
        {"CHARSET_ENCODING", "1"},
        {"FONT_ASCENT", {}, kAscent},
        {"FONT_DESCENT", {}, kDescent},
        {"DEFAULT_CHAR", {}, int(TByteText::toChar(kDefaultChar))},
    };
    QByteArray table = pcfTable();
    QByteArray strings;
    const auto text = [&strings](const QByteArray &value) {
        const auto offset = std::int32_t(strings.size());
        strings += value;
        strings += '\0';
        return offset;
    };
    put32(table, std::int32_t(properties.size()));
    for (const TProperty &property : properties) {
        put32(table, text(property.name));
        const bool isText = property.value < 0;
        table += char(isText ? 1 : 0);
        put32(table, isText ? text(property.text) : property.value);
    }
    if (properties.size() % 4 != 0)
        table += QByteArray(int(4 - properties.size() % 4), '\0');
    put32(table, std::int32_t(strings.size()));
    table += strings;
    return table;
}

// Every glyph has the metrics of the cell: from the left edge to the right, 8 pixels on,
// 10 rows above the baseline and 2 below it.
void putCellMetrics(QByteArray &table)
{
    for (const int value : {0, TGlyphSet::kWidth, TGlyphSet::kWidth, kAscent, kDescent, 0})
        put16(table, value);
}

QByteArray pcfAccelerators()
{
    QByteArray table = pcfTable();
    // No overlap, constant metrics, a terminal font, constant width, ink inside the cell, no
    // ink metrics, left to right, and a pad byte.
    table += QByteArray("\1\1\1\1\1\0\0\0", 8);
    put32(table, kAscent);
    put32(table, kDescent);
    put32(table, 0); // the greatest overlap
    putCellMetrics(table); // the least bounds of the glyphs
    putCellMetrics(table); // the greatest
    return table;
}

// The face that registration hands to Qt: a PCF bitmap font with one 8 x 12 glyph for each of
// the 256 byte values, at the character TByteText gives that byte, and the character glyphs
// of the other tables at their characters. Bytes without a glyph get a blank glyph, and
// characters the face lacks draw as the blank, its default character.
QByteArray nfoPcfFont(const TGlyphSet &glyphs, const TCharacterGlyphs &characters)
{
    // The glyphs in order, each with the character it is drawn for.
    std::vector<std::pair<char16_t, const TGlyphSet::TRows *>> order;
    order.reserve(256 + characters.size());
    static const TGlyphSet::TRows blank {};
    for (int code = 0; code < 256; ++code)
        order.emplace_back(TByteText::toChar(uchar(code)),
                           glyphs.present[code] ? &glyphs.glyphs[code] : &blank);
    for (const auto &[ch, rows] : characters) {
        // Where the text area draws it (control codes and the soft hyphen aside).
        order.emplace_back(TEncodingText::drawnAt(ch), &rows);
    }
    const auto count = std::int32_t(order.size());

    QByteArray metrics = pcfTable();
    put32(metrics, count);
    QByteArray cell;
    putCellMetrics(cell);
    for (std::int32_t i = 0; i < count; ++i)
        metrics += cell;

    QByteArray bitmaps = pcfTable();
    put32(bitmaps, count);
    for (std::int32_t i = 0; i < count; ++i)
        put32(bitmaps, i * TGlyphSet::kHeight);
    // The size of all the bitmaps with rows padded to 1, 2, 4 and 8 bytes.
    for (const int pad : {1, 2, 4, 8})
        put32(bitmaps, count * TGlyphSet::kHeight * pad);
    for (const auto &entry : order)
        bitmaps += QByteArrayView(reinterpret_cast<const char *>(entry.second->data()),
                                  TGlyphSet::kHeight);

    // The character map: a glyph number for each character of a block of rows (high bytes)
    // and columns (low bytes), 0xFFFF where there is none.
    int firstRow = 0xFF, lastRow = 0, firstColumn = 0xFF, lastColumn = 0;
    for (const auto &entry : order) {
        firstRow = qMin(firstRow, entry.first >> 8);
        lastRow = qMax(lastRow, entry.first >> 8);
        firstColumn = qMin(firstColumn, entry.first & 0xFF);
        lastColumn = qMax(lastColumn, entry.first & 0xFF);
    }
    const int columns = lastColumn - firstColumn + 1;
    std::vector<std::uint16_t> map(std::size_t(columns * (lastRow - firstRow + 1)), 0xFFFF);
    for (std::int32_t i = 0; i < count; ++i) {
        const int ch = order[std::size_t(i)].first;
        map[std::size_t(((ch >> 8) - firstRow) * columns + (ch & 0xFF) - firstColumn)]
            = std::uint16_t(i);
    }
    QByteArray encodings = pcfTable();
    for (const int value :
         {firstColumn, lastColumn, firstRow, lastRow, int(TByteText::toChar(kDefaultChar))})
        put16(encodings, value);
    // Ten thousand entries or so: written in place rather than appended one by one.
    const qsizetype mapStart = encodings.size();
    encodings.resize(mapStart + 2 * qsizetype(map.size()));
    char *at = encodings.data() + mapStart;
    for (const std::uint16_t glyph : map) {
        *at++ = char(glyph >> 8);
        *at++ = char(glyph & 0xFF);
    }

    const std::initializer_list<std::pair<std::uint32_t, QByteArray>> tables = {
        {kPcfProperties, pcfProperties()},
        {kPcfAccelerators, pcfAccelerators()},
        {kPcfMetrics, metrics},
        {kPcfBitmaps, bitmaps},
        {kPcfEncodings, encodings},
    };
    QByteArray font("\1fcp", 4);
    putLittle32(font, std::uint32_t(tables.size()));
    auto offset = std::uint32_t(font.size() + 16 * qsizetype(tables.size()));
    for (const auto &[type, table] : tables) {
        const auto size = std::uint32_t((table.size() + 3) & ~qsizetype(3));
        for (const std::uint32_t value : {type, kPcfFormat, size, offset})
            putLittle32(font, value);
        offset += size;
    }
    for (const auto &entry : tables) {
        font += entry.second;
        padTo4(font);
    }
    return font;
}

} // namespace

bool registerNfoFont(const QString &fontFile, const QString &resourceName)
{
    if (gFontId >= 0)
        return true;
    // Fonts need the GUI side of Qt; a program without it has nothing to show them in.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    try {
        const TGlyphSet glyphs = glyphsFor(fontFile, resourceName);
        TCharacterGlyphs characters;
        try {
            characters = characterGlyphs();
        } catch (const TKelvaneError &) {
            // Without them the other tables' characters show in a substitute font.
        }
        gFontId = QFontDatabase::addApplicationFontFromData(nfoPcfFont(glyphs, characters));
    } catch (...) {
        // Neither the file nor the program holds a sound font: the substitute font serves.
        return false;
    }
    return gFontId >= 0;
}

void unregisterNfoFont()
{
    if (gFontId < 0)
        return;
    QFontDatabase::removeApplicationFont(gFontId);
    gFontId = -1;
}
