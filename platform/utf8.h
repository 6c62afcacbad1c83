// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Strict UTF-8, the one reading and writing of it for file names and for text art: shortest
// forms only, no surrogates, nothing above U+10FFFF. Inline, since the art decoder calls it
// for every character that is not ASCII.
namespace TUtf8 {

// The length (1 to 4) of the character at p, whose value goes to ch; 0 when the bytes so far
// are the valid start of a character cut at the end (available bytes), -1 when they are not
// UTF-8.
inline int decode(const uchar *p, qsizetype available, char32_t &ch)
{
    const uchar lead = p[0];
    int length;
    uchar low = 0x80, high = 0xBF; // the range of the second byte
    if (lead < 0x80) {
        ch = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        ch = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        ch = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        ch = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        if (i >= available)
            return 0;
        const uchar next = p[i];
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return -1;
        ch = (ch << 6) | (next & 0x3F);
    }
    return length;
}

// Writes the UTF-8 of c (at most U+10FFFF) to out, which has room for 4 bytes; returns how
// many bytes it wrote.
inline int encode(char32_t c, char *out)
{
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

} // namespace TUtf8
