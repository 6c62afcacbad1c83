// SPDX-License-Identifier: GPL-3.0-or-later
#include "characterglyphs.h"

#include "base/errors.h"

#include <QList>

namespace {

constexpr char kMagic[] = "KVCG";
constexpr qsizetype kMagicSize = 4;
constexpr qsizetype kEntrySize = 2 + TGlyphSet::kHeight;

[[noreturn]] void fail(const QString &fileName, int line, const QString &what)
{
    throw TKelvaneError(QStringLiteral("%1:%2: %3").arg(fileName).arg(line).arg(what));
}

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
    const int ch
        = number.startsWith("U+") && number.size() == 6 ? number.mid(2).toInt(&ok, 16) : -1;
    if (!ok || ch < 0x20)
        fail(fileName, lineNumber,
             QStringLiteral("expected a character such as U+00A4 after \"glyph\", found \"%1\"")
                 .arg(QString::fromLatin1(number.left(40))));
    return ch;
}

} // namespace

TCharacterGlyphs parseCharacterGlyphSource(const QByteArray &text, const QString &fileName)
{
    TCharacterGlyphs glyphs;
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    int ch = -1;
    int row = 0;
    int headerLine = 0;
    for (int index = 0; index < lines.size(); ++index) {
        QByteArray line = lines.at(index);
        if (line.endsWith('\r'))
            line.chop(1);
        const int lineNumber = index + 1;
        if (line.startsWith("//"))
            continue;
        if (ch < 0) {
            if (line.trimmed().isEmpty())
                continue;
            ch = headerCharacter(line, fileName, lineNumber);
            if (ch < 0)
                fail(fileName, lineNumber,
                     QStringLiteral("expected a glyph header \"glyph U+XXXX\", found \"%1\"")
                         .arg(QString::fromLatin1(line.left(40))));
            if (!glyphs.emplace(char16_t(ch), TGlyphSet::TRows {}).second)
                fail(fileName, lineNumber,
                     QStringLiteral("glyph %1 is drawn a second time").arg(characterName(ch)));
            row = 0;
            headerLine = lineNumber;
            continue;
        }
        bool pixels = line.size() == TGlyphSet::kWidth;
        std::uint8_t bits = 0;
        for (int column = 0; pixels && column < TGlyphSet::kWidth; ++column) {
            pixels = line.at(column) == '#' || line.at(column) == '.';
            if (line.at(column) == '#')
                bits |= std::uint8_t(0x80 >> column);
        }
        if (!pixels)
            fail(fileName, lineNumber,
                 QStringLiteral("row %1 of glyph %2 must be 8 characters of '#' and '.', "
                                "found \"%3\"")
                     .arg(row + 1)
                     .arg(characterName(ch), QString::fromLatin1(line.left(40))));
        glyphs[char16_t(ch)][row] = bits;
        if (++row == TGlyphSet::kHeight)
            ch = -1;
    }
    if (ch >= 0)
        fail(fileName, headerLine,
             QStringLiteral("glyph %1 ends with the file after %2 of its 12 rows")
                 .arg(characterName(ch))
                 .arg(row));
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
    if (bytes.size() < kMagicSize || bytes.first(kMagicSize) != QByteArrayView(kMagic)
        || (bytes.size() - kMagicSize) % kEntrySize != 0)
        throw TKelvaneError(QStringLiteral("%1: not a file of character glyphs").arg(fileName));
    TCharacterGlyphs glyphs;
    int previous = -1;
    for (qsizetype at = kMagicSize; at < bytes.size(); at += kEntrySize) {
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
