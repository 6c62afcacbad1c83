// SPDX-License-Identifier: GPL-3.0-or-later
#include "encodingdetect.h"

#include "platform/utf8.h"

namespace {

bool isAsciiLetter(uchar b)
{
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

// A letter of ISO-8859-1 above 0xBF (× and ÷ are signs).
bool isWesternLetter(uchar b)
{
    return b >= 0xC0 && b != 0xD7 && b != 0xF7;
}

bool isBoxOrBlock(uchar b)
{
    return b >= 0xB0 && b <= 0xDF;
}

// Bytes that Windows-1252 leaves without a character.
bool isUndefinedIn1252(uchar b)
{
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

struct TEvidence
{
    qsizetype prose = 0; // Western letters beside ASCII letters, in words of letters
    qsizetype cp437Letters = 0; // code page 437 letters 0x80-0xA5 between ASCII letters
    qsizetype blockRuns = 0; // box or block bytes following one another
    qsizetype longestRun = 0;
    bool signs1252 = false; // a sign of 1252 in 0x80-0x9F
    bool undefined1252 = false;
};

TEvidence gather(QByteArrayView bytes)
{
    TEvidence evidence;
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype run = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const uchar b = p[i];
        const uchar before = i > 0 ? p[i - 1] : ' ';
        const uchar after = i + 1 < n ? p[i + 1] : ' ';
        if (isBoxOrBlock(b)) {
            ++run;
            if (run >= 2)
                ++evidence.blockRuns;
            evidence.longestRun = std::max(evidence.longestRun, run);
        } else {
            run = 0;
        }
        if (b < 0x80)
            continue;
        if (isWesternLetter(b)) {
            const bool letterBefore = isAsciiLetter(before) || isWesternLetter(before);
            const bool letterAfter = isAsciiLetter(after) || isWesternLetter(after);
            if ((isAsciiLetter(before) || isAsciiLetter(after)) && (letterBefore || before == ' ')
                && (letterAfter || after < 0x80))
                ++evidence.prose;
        }
        if (b <= 0xA5 && isAsciiLetter(before) && isAsciiLetter(after))
            ++evidence.cp437Letters;
        if (b < 0xA0) {
            if (isUndefinedIn1252(b))
                evidence.undefined1252 = true;
            else
                evidence.signs1252 = true;
        }
    }
    return evidence;
}

} // namespace

TTextEncoding detectByteTable(QByteArrayView bytes)
{
    // The rule is decided on the file's first MiB: prose shows itself there, and a big file
    // loaded in pieces is decided on the window's thread once it is whole, which must not
    // stall it (the whole of 64 MiB took a quarter of a second).
    constexpr qsizetype kSample = qsizetype(1) << 20;
    const TEvidence e = gather(bytes.first(qMin(bytes.size(), kSample)));
    if (e.prose < 2 || e.undefined1252 || e.longestRun >= 3 || e.blockRuns * 8 > e.prose
        || e.cp437Letters * 4 > e.prose)
        return TTextEncoding::Cp437;
    return e.signs1252 ? TTextEncoding::Windows1252 : TTextEncoding::Latin1;
}

qsizetype utf8CharactersWithoutTable(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype without = 0;
    bool beyondAscii = false;
    for (qsizetype i = 0; i < n;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t ch = 0;
        const int length = TUtf8::decode(p + i, n - i, ch);
        if (length <= 0)
            return -1;
        beyondAscii = true;
        if (ch != 0xFEFF || i != 0) {
            bool some = false;
            for (const TTextEncoding table : TEncodingText::kTables)
                some = some || TEncodingText::toByte(table, ch) >= 0;
            if (!some)
                ++without;
        }
        i += length;
    }
    return beyondAscii ? without : -1;
}

std::optional<TUtf8Art> misreadCp437Art(QByteArrayView fileBytes)
{
    std::optional<TUtf8Art> art = asUtf8Art(fileBytes, TTextEncoding::Windows1252);
    if (!art || !looksLikeMisreadCp437(art->cp437))
        return std::nullopt;
    return art;
}

bool looksLikeMisreadCp437(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype high = 0; // bytes above 0x7F
    qsizetype inRuns = 0; // of them, box and block bytes beside another
    qsizetype run = 0;
    qsizetype longestRun = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const uchar b = p[i];
        if (isUndefinedIn1252(b))
            return false;
        high += b >= 0x80;
        run = isBoxOrBlock(b) ? run + 1 : 0;
        longestRun = std::max(longestRun, run);
        if (run == 2)
            inRuns += 2;
        else if (run > 2)
            ++inRuns;
    }
    // A few letters in a row (ÄÖÜ) are no art: it takes a good number of such bytes.
    constexpr qsizetype kFewest = 8;
    return longestRun >= 3 && inRuns >= kFewest && inRuns * 2 >= high
        && detectByteTable(bytes) == TTextEncoding::Cp437;
}
