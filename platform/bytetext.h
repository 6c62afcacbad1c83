// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>

// The one table between document bytes and Qt text. Every byte value has its code page 437
// character: graphic pictures for 0x01-0x1F and 0x7F, U+0000 for NUL, U+00A0 for 0xFF.
// 0x09 stays a tab. CR LF pairs are line breaks ("\n" in Qt text); the text area never holds
// a lone CR or LF, so their pictures (U+266A, U+25D9) have no byte that can be inserted.
namespace TByteText {

// The character of one byte.
char16_t toChar(uchar byte);

// The byte of one character, or -1 when code page 437 has none (or it cannot be inserted).
int toByte(char32_t ch);

// Bytes to Qt text: CR LF becomes "\n", every other byte its character.
QString toUnicode(QByteArrayView bytes);
// The same through another table of one character a byte.
QString toUnicode(QByteArrayView bytes, const std::array<char16_t, 256> &chars);

// Qt text to bytes: "\r\n", "\r" and "\n" become CR LF, every other character its byte.
// Characters without a byte are left out; *skipped (when given) counts them (a character
// beyond U+FFFF once).
QByteArray fromUnicode(QStringView text, qsizetype *skipped = nullptr);

// The byte of every UTF-16 code unit, for turning text into bytes one lookup a character.
// 0 stands for a unit that needs a closer look: one without a byte, a line break, a half of
// a character beyond U+FFFF, and U+0000 (whose byte, when the table has it, is 0).
struct TUnitTable
{
    std::array<uchar, 0x10000> bytes {};
    bool nulIsByte0 = false;
};
// The unit table of a table of one character a byte: byteOf(char16_t) gives a character's
// byte, or -1 (as for CR and LF, which cannot be inserted).
template <typename ByteOf>
void fillUnitTable(TUnitTable &units, const std::array<char16_t, 256> &chars, ByteOf byteOf)
{
    for (const char16_t ch : chars) {
        const int byte = ch == u'\r' || ch == u'\n' ? -1 : byteOf(ch);
        if (byte > 0)
            units.bytes[ch] = uchar(byte);
        else if (byte == 0 && ch == 0)
            units.nulIsByte0 = true;
    }
}
// The same through another table's units.
QByteArray fromUnicode(QStringView text, const TUnitTable &units, qsizetype *skipped);

} // namespace TByteText
