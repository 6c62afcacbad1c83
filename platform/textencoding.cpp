// SPDX-License-Identifier: GPL-3.0-or-later
#include "textencoding.h"

#include "bytetext.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Windows-1252 from 0x80 to 0x9F; 0 where it has no character. From 0xA0 on it is ISO-8859-1.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x017D, 0x0000, //
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178, //
};

// One encoding in both directions: chars is indexed by the byte, reverse is searched by the
// character. Both are filled in the constructor and not changed afterwards.
struct TTable
{
    std::array<char16_t, 256> chars {};
    // (character, byte) sorted by character; of two bytes with one character, the higher.
    std::vector<std::pair<char16_t, uchar>> reverse;

    explicit TTable(TTextEncoding table)
    {
        for (int b = 0; b < 256; ++b) {
            // Every table starts from the code page 437 character; the branches below replace it
            // only from 0x80 up, so the lower half is the same in all three.
            char16_t ch = TByteText::toChar(uchar(b));
            if (b >= 0x80 && table == TTextEncoding::Latin1)
                ch = char16_t(b);
            else if (b >= 0x80 && table == TTextEncoding::Windows1252)
                ch = b >= 0xA0 ? char16_t(b) : kWindows1252High[b - 0x80];
            // A 0 in the upper half means undefined and becomes the byte's own number: 0x81 in
            // Windows-1252 gives U+0081.
            chars[b] = ch != 0 || b < 0x80 ? ch : char16_t(b);
        }
        for (int b = 0; b < 256; ++b)
            reverse.emplace_back(chars[b], uchar(b));
        // Equal characters are ordered by falling byte because std::unique keeps the first of a
        // run: if 0x14 and 0xB6 both show U+00B6, 0xB6 stays and 0x14 goes.
        std::sort(reverse.begin(), reverse.end(), [](const auto &a, const auto &b) {
            return a.first != b.first ? a.first < b.first : a.second > b.second;
        });
        reverse.erase(std::unique(reverse.begin(), reverse.end(),
                                  [](const auto &a, const auto &b) { return a.first == b.first; }),
                      reverse.end());
    }

    int find(char32_t ch) const
    {
        // Must come before the cast to char16_t below, which would cut U+100B6 down to U+00B6 and
        // find a wrong byte.
        if (ch > 0xFFFF)
            return -1;
        const auto it = std::lower_bound(
            reverse.begin(), reverse.end(), char16_t(ch),
            [](const std::pair<char16_t, uchar> &entry, char16_t c) { return entry.first < c; });
        // lower_bound() stops at the first entry not below ch, so a missing character lands on its
        // next higher neighbor or the end.
        if (it == reverse.end() || it->first != ch)
            return -1;
        return it->second;
    }
};

const TTable &charTable(TTextEncoding table)
{
    // Indexed by the enum's value, so the order here must be that of TTextEncoding. All three are
    // built on the first call.
    static const TTable tables[]
        = {TTable(TTextEncoding::Cp437), TTable(TTextEncoding::Windows1252),
           TTable(TTextEncoding::Latin1)};
    return tables[int(table)];
}

// The byte of every UTF-16 code unit in the tables beyond code page 437, made when text is
// first turned into bytes through them.
struct TUnitTables
{
    TByteText::TUnitTable windows1252;
    TByteText::TUnitTable latin1;
    TUnitTables()
    {
        fill(windows1252, TTextEncoding::Windows1252);
        fill(latin1, TTextEncoding::Latin1);
    }
    static void fill(TByteText::TUnitTable &units, TTextEncoding table)
    {
        // Asks toByte() rather than find(), so the unit tables also refuse the characters whose
        // byte is CR or LF.
        TByteText::fillUnitTable(units, charTable(table).chars,
                                 [table](char16_t ch) { return TEncodingText::toByte(table, ch); });
    }
};

// Not for Cp437, which would get the Windows-1252 table; fromUnicode() deals with it before
// calling here.
const TByteText::TUnitTable &unitTable(TTextEncoding table)
{
    static const TUnitTables tables;
    return table == TTextEncoding::Latin1 ? tables.latin1 : tables.windows1252;
}

struct TName
{
    const char *name;
    TEncodingChoice choice;
};

// The first name of each choice is the one messages give.
constexpr TName kNames[] = {
    {"cp437", TEncodingChoice::Cp437},
    {"ibm437", TEncodingChoice::Cp437},
    {"437", TEncodingChoice::Cp437},
    {"cp1252", TEncodingChoice::Windows1252},
    {"windows-1252", TEncodingChoice::Windows1252},
    {"1252", TEncodingChoice::Windows1252},
    {"iso-8859-1", TEncodingChoice::Latin1},
    {"iso8859-1", TEncodingChoice::Latin1},
    {"latin1", TEncodingChoice::Latin1},
    {"latin-1", TEncodingChoice::Latin1},
    {"l1", TEncodingChoice::Latin1},
    {"utf-8", TEncodingChoice::Utf8},
    {"utf8", TEncodingChoice::Utf8},
};

} // namespace

namespace TEncodingText {

QString name(TTextEncoding table)
{
    return choiceName(choiceOf(table));
}

QString choiceName(TEncodingChoice choice)
{
    switch (choice) {
    case TEncodingChoice::Cp437:
        return QStringLiteral("Code page 437");
    case TEncodingChoice::Windows1252:
        return QStringLiteral("Windows-1252");
    case TEncodingChoice::Latin1:
        return QStringLiteral("ISO-8859-1");
    case TEncodingChoice::Utf8:
        break;
    }
    return QStringLiteral("UTF-8");
}

std::optional<TEncodingChoice> choiceFromName(QStringView name)
{
    for (const TName &entry : kNames) {
        // The whole name must match: blanks are not trimmed, so "utf8 " is unknown.
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.choice;
    }
    return std::nullopt;
}

QString knownNames()
{
    // Written by hand, so a choice added to kNames must be added here too.
    return QStringLiteral("cp437, cp1252, iso-8859-1, utf-8");
}

TTextEncoding tableOf(TEncodingChoice choice)
{
    switch (choice) {
    case TEncodingChoice::Windows1252:
        return TTextEncoding::Windows1252;
    case TEncodingChoice::Latin1:
        return TTextEncoding::Latin1;
    case TEncodingChoice::Cp437:
    case TEncodingChoice::Utf8:
        // UTF-8 is no table of its own; it shares the code page 437 result below.
        break;
    }
    return TTextEncoding::Cp437;
}

TEncodingChoice choiceOf(TTextEncoding table)
{
    switch (table) {
    case TTextEncoding::Windows1252:
        return TEncodingChoice::Windows1252;
    case TTextEncoding::Latin1:
        return TEncodingChoice::Latin1;
    case TTextEncoding::Cp437:
        break;
    }
    return TEncodingChoice::Cp437;
}

char16_t toChar(TTextEncoding table, uchar byte)
{
    return charTable(table).chars[byte];
}

char16_t drawnAt(char16_t ch)
{
    // Moves U+0085 to U+2885 and U+00AD to U+28AD; U+00A0 and other characters stay as they are.
    return (ch >= 0x80 && ch < 0xA0) || ch == 0xAD ? char16_t(kControlBoxBase + ch) : ch;
}

int toByte(TTextEncoding table, char32_t ch)
{
    if (table == TTextEncoding::Cp437)
        return TByteText::toByte(ch);
    const int byte = charTable(table).find(ch);
    // The pictures of control cells 13 and 10 are found under those bytes, but storing them would
    // break the line. A -1 from find() passes through unchanged.
    if (byte == '\r' || byte == '\n') // line breaks are the document's, not characters
        return -1;
    return byte;
}

bool hasByte(TTextEncoding table, char32_t ch)
{
    // CR and LF are let through first because toByte() never returns their bytes, though a
    // document may hold them as line breaks.
    return ch == U'\r' || ch == U'\n' || toByte(table, ch) >= 0;
}

QString toUnicode(TTextEncoding table, QByteArrayView bytes)
{
    if (table == TTextEncoding::Cp437)
        return TByteText::toUnicode(bytes);
    return TByteText::toUnicode(bytes, charTable(table).chars);
}

QByteArray fromUnicode(TTextEncoding table, QStringView text, qsizetype *skipped)
{
    if (table == TTextEncoding::Cp437)
        return TByteText::fromUnicode(text, skipped);
    return TByteText::fromUnicode(text, unitTable(table), skipped);
}

QList<char16_t> charactersBeyondCp437()
{
    QList<char16_t> beyond;
    for (const TTextEncoding table : kTables) {
        // Bytes below 0x80 show the same characters in every table, so only the upper half can add
        // something.
        for (int b = 0x80; b < 256; ++b) {
            const char16_t ch = toChar(table, uchar(b));
            // Windows-1252 and ISO-8859-1 agree from 0xA0 up; contains() keeps those characters
            // from being listed twice.
            if (TByteText::toByte(ch) < 0 && !beyond.contains(ch))
                beyond.append(ch);
        }
    }
    // Byte order is not character order: in Windows-1252, 0x80 is U+20AC but 0x9F is U+0178.
    std::sort(beyond.begin(), beyond.end());
    return beyond;
}

} // namespace TEncodingText
