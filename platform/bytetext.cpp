// SPDX-License-Identifier: GPL-3.0-or-later
#include "bytetext.h"

#include <QtAlgorithms>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Code page 437, with the pictures that the PC character set shows for the control codes.
constexpr std::array<char16_t, 256> kCp437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, // 00
    0x25D8, 0x0009, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, // 08 (tab stays a tab)
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, //
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, //
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, //
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, //
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, //
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, //
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0, //
};

constexpr char kCR = '\r';
constexpr char kLF = '\n';

// The reverse table: the 256 pairs sorted by character, built once and searched by halves.
struct TReverse
{
    std::array<std::pair<char16_t, uchar>, 256> entries {};
    TReverse()
    {
        for (int b = 0; b < 256; ++b)
            entries[b] = {kCp437[b], uchar(b)};
        std::sort(entries.begin(), entries.end());
    }
    int find(char32_t ch) const
    {
        if (ch > 0xFFFF)
            return -1;
        const auto it = std::lower_bound(entries.begin(), entries.end(),
                                         std::pair<char16_t, uchar> {char16_t(ch), 0});
        if (it == entries.end() || it->first != ch)
            return -1;
        return it->second;
    }
};

const TReverse &reverse()
{
    static const TReverse table;
    return table;
}

// The high bit of every byte of the word that is 0; bits above the lowest are not exact (a
// byte 0x01 above a 0 may be marked too), so only the lowest marks a 0 for certain.
inline quint64 zeroBytes(quint64 word)
{
    constexpr quint64 kOnes = 0x0101010101010101ULL;
    return (word - kOnes) & ~word & (kOnes << 7);
}

// The bytes of the eight units from in, the first unit's in the lowest byte of the word.
inline quint64 bytesOfUnits(const uchar *table, const char16_t *in)
{
    return quint64(table[in[0]]) | quint64(table[in[1]]) << 8 | quint64(table[in[2]]) << 16
        | quint64(table[in[3]]) << 24 | quint64(table[in[4]]) << 32 | quint64(table[in[5]]) << 40
        | quint64(table[in[6]]) << 48 | quint64(table[in[7]]) << 56;
}

TByteText::TUnitTable makeCp437Units()
{
    TByteText::TUnitTable units;
    TByteText::fillUnitTable(units, kCp437, [](char16_t ch) { return TByteText::toByte(ch); });
    return units;
}

const TByteText::TUnitTable &cp437Units()
{
    static const TByteText::TUnitTable table = makeCp437Units();
    return table;
}

} // namespace

namespace TByteText {

char16_t toChar(uchar byte)
{
    return kCp437[byte];
}

int toByte(char32_t ch)
{
    const int byte = reverse().find(ch);
    if (byte == kCR || byte == kLF)
        return -1;
    return byte;
}

QString toUnicode(QByteArrayView bytes)
{
    return toUnicode(bytes, kCp437);
}

QString toUnicode(QByteArrayView bytes, const std::array<char16_t, 256> &chars)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const char *in = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype o = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (in[i] == kCR && i + 1 < n && in[i + 1] == kLF) {
            out[o++] = u'\n';
            ++i;
        } else {
            out[o++] = chars[uchar(in[i])];
        }
    }
    text.truncate(o);
    return text;
}

QByteArray fromUnicode(QStringView text, qsizetype *skipped)
{
    return fromUnicode(text, cp437Units(), skipped);
}

QByteArray fromUnicode(QStringView text, const TUnitTable &units, qsizetype *skipped)
{
    const char16_t *const in = text.utf16();
    const qsizetype n = text.size();
    // Every unit gives at most one byte but a lone CR or LF, which gives two. Text from
    // elsewhere mostly breaks its lines with lone LFs, so room for a line break every 16
    // characters is made at first, and more when the text needs it.
    QByteArray bytes(n + n / 16 + 16, Qt::Uninitialized);
    qsizetype room = bytes.size();
    uchar *out = reinterpret_cast<uchar *>(bytes.data());
    const uchar *const table = units.bytes.data();
    qsizetype o = 0;
    qsizetype lost = 0;
    qsizetype i = 0;
    while (i < n) {
        // Sixteen characters at once: their bytes are written, and those up to the first one
        // that needs a closer look (a line break, a character without a byte) are kept.
        const qsizetype lastRun = n - 16;
        const qsizetype lastRoom = room - 16;
        while (i <= lastRun && o <= lastRoom) {
            const quint64 first = bytesOfUnits(table, in + i);
            const quint64 second = bytesOfUnits(table, in + i + 8);
            const quint64 ordered[2] = {qToLittleEndian(first), qToLittleEndian(second)};
            std::memcpy(out + o, ordered, 16); // the first character's byte first
            const quint64 zerosFirst = zeroBytes(first);
            const quint64 zerosSecond = zeroBytes(second);
            if (zerosFirst | zerosSecond) {
                const qsizetype kept = zerosFirst ? qCountTrailingZeroBits(zerosFirst) / 8
                                                  : 8 + qCountTrailingZeroBits(zerosSecond) / 8;
                o += kept;
                i += kept;
                break;
            }
            o += 16;
            i += 16;
        }
        if (i >= n)
            break;
        // One character that needs a closer look, or one of the last fifteen.
        if (room - o < 16 && room - o < 2 * (n - i)) { // the rest may need more room
            room += room / 2 + 16;
            bytes.resize(room);
            out = reinterpret_cast<uchar *>(bytes.data());
        }
        const char16_t c = in[i];
        if (const uchar byte = table[c]) {
            out[o++] = byte;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && in[i + 1] == u'\n')
                ++i;
            out[o++] = '\r';
            out[o++] = '\n';
        } else if (c == 0 && units.nulIsByte0) {
            out[o++] = 0;
        } else {
            // A character beyond U+FFFF is two code units and one character left out.
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(in[i + 1]))
                ++i;
            ++lost;
        }
        ++i;
    }
    bytes.truncate(o);
    if (skipped)
        *skipped = lost;
    return bytes;
}

} // namespace TByteText
