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
// The same through another table: byteOf(char16_t) gives a character's byte, or -1.
template <typename ByteOf>
QByteArray fromUnicode(QStringView text, ByteOf byteOf, qsizetype *skipped)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype lost = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            bytes.append('\r');
            bytes.append('\n');
            continue;
        }
        const int byte = byteOf(c);
        if (byte >= 0) {
            bytes.append(char(byte));
            continue;
        }
        // A character beyond U+FFFF is two code units and one character left out.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++lost;
    }
    if (skipped)
        *skipped = lost;
    return bytes;
}

} // namespace TByteText
