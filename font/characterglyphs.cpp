// SPDX-License-Identifier: GPL-3.0-or-later
#include "characterglyphs.h"

#include "base/errors.h"
#include "glyphsourcereader.h"

#include <QList>

namespace {

// Converts glyphs drawn for single characters between three forms: source text, an in-memory map
// and a compact binary file. Parsing leaves the line handling to readGlyphSource and supplies
// callbacks that decode a header and provide the storage for its rows. Building walks the map in
// its ascending key order, and reading insists on that same order, so what the builder writes from
// a map reads back as an equal map.
constexpr char kMagic[] = "KVCG";
constexpr qsizetype kMagicSize = 4;
// Two bytes of character code and 12 rows make 14 bytes, so a file of three glyphs has 4 + 3 * 14
// = 46.
constexpr qsizetype kEntrySize = 2 + TGlyphSet::kHeight;

QString characterName(char16_t ch)
{
    return QStringLiteral("U+%1").arg(uint(ch), 4, 16, QLatin1Char('0')).toUpper();
}

// The character of a "glyph U+XXXX [name]" line, -1 when the line is no glyph header.
int headerCharacter(const QByteArray &line, const QString &fileName, int lineNumber)
{
    static const QByteArray keyword("glyph ");
    if (!line.startsWith(keyword))
        return -1;
    const QByteArray number = line.mid(keyword.size()).simplified().split(' ').value(0);
    bool ok = false;
    // Six characters in all leave at most four digits, so the value stays within 0xFFFF and fits
    // char16_t. In any other form ok stays false and the check below throws.
    const int ch
        = number.startsWith("U+") && number.size() == 6 ? number.mid(2).toInt(&ok, 16) : -1;
    if (!ok || ch < 0x20)
        failGlyphSource(
            fileName, lineNumber,
            QStringLiteral("expected a character such as U+00A4 after \"glyph\", found \"%1\"")
                .arg(QString::fromLatin1(number.left(40))));
    return ch;
}

} // namespace

TCharacterGlyphs parseCharacterGlyphSource(const QByteArray &text, const QString &fileName)
{
    TCharacterGlyphs glyphs;
    TGlyphSourceForm form;
    form.headerExample = QStringLiteral("glyph U+XXXX");
    form.keyName = [](int ch) { return characterName(char16_t(ch)); };
    form.headerKey = [&](const QByteArray &line, int lineNumber) {
        return headerCharacter(line, fileName, lineNumber);
    };
    form.startGlyph = [&](int ch, int lineNumber) -> TGlyphSet::TRows & {
        // emplace leaves an existing entry alone and reports added as false, which reveals the
        // repeat. Map entries do not move, so the returned reference stays good while rows are
        // filled in.
        const auto [at, added] = glyphs.emplace(char16_t(ch), TGlyphSet::TRows {});
        if (!added)
            failGlyphSource(
                fileName, lineNumber,
                QStringLiteral("glyph %1 is drawn a second time").arg(characterName(char16_t(ch))));
        return at->second;
    };
    readGlyphSource(text, fileName, form);
    return glyphs;
}

QByteArray buildCharacterGlyphFile(const TCharacterGlyphs &glyphs)
{
    QByteArray file(kMagic, kMagicSize);
    for (const auto &[ch, rows] : glyphs) {
        file += char(ch >> 8);
        file += char(ch & 0xFF);
        for (const std::uint8_t row : rows)
            file += char(row);
    }
    return file;
}

TCharacterGlyphs readCharacterGlyphFile(QByteArrayView bytes, const QString &fileName)
{
    // The size test must come first, since first() needs that many bytes to be there. A file of
    // the four signature bytes alone passes and gives an empty map.
    if (bytes.size() < kMagicSize || bytes.first(kMagicSize) != QByteArrayView(kMagic)
        || (bytes.size() - kMagicSize) % kEntrySize != 0)
        throw TKelvaneError(QStringLiteral("%1: not a file of character glyphs").arg(fileName));
    TCharacterGlyphs glyphs;
    // Starting below zero lets code 0 come first. The strict comparison also refuses duplicates.
    int previous = -1;
    for (qsizetype at = kMagicSize; at < bytes.size(); at += kEntrySize) {
        // The uchar casts keep bytes from 0x80 up from turning negative: 0x20 0xAC gives 0x20AC.
        const int ch = (uchar(bytes[at]) << 8) | uchar(bytes[at + 1]);
        if (ch <= previous)
            throw TKelvaneError(
                QStringLiteral("%1: the characters are out of order at %2").arg(fileName).arg(at));
        previous = ch;
        TGlyphSet::TRows rows;
        for (int row = 0; row < TGlyphSet::kHeight; ++row)
            rows[std::size_t(row)] = std::uint8_t(bytes[at + 2 + row]);
        glyphs.emplace(char16_t(ch), rows);
    }
    return glyphs;
}
