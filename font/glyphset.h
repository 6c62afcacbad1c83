// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

// The display font's glyphs: an 8 x 12 cell per code, one byte per pixel row from the top,
// the most significant bit the leftmost pixel. Codes 1-254 have glyphs; 0 and 255 do not.
struct TGlyphSet
{
    static constexpr int kWidth = 8;
    static constexpr int kHeight = 12;
    using TRows = std::array<std::uint8_t, kHeight>;

    std::array<TRows, 256> glyphs {};
    std::bitset<256> present;

    bool pixel(int code, int row, int column) const
    {
        return (glyphs[code][row] >> (7 - column)) & 1;
    }
};
