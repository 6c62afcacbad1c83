// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "artraster.h"

#include <cstdint>
#include <vector>

// The ink of a raster as few whole-pixel rectangles, for the exports and the printed pages
// that draw it as vector shapes.

// Calls add(x, y, width, height) for rectangles of ink, in glyph pixels, that together cover
// exactly the ink of pixel rows [firstRow, endRow): the runs of each row, a run continued down
// the rows below as long as they have the same run.
template <typename TAdd>
void forEachInkRectangle(const TArtRaster &raster, qint64 firstRow, qint64 endRow, TAdd add)
{
    struct TRun
    {
        qint64 left, right, top;
    };
    std::vector<std::uint8_t> bits(std::size_t(raster.rowBytes()));
    std::vector<TRun> open, next, runs;
    for (qint64 y = firstRow; y <= endRow; ++y) {
        runs.clear();
        if (y < endRow) {
            raster.inkRow(y, bits.data());
            bool inRun = false;
            qint64 start = 0;
            for (std::size_t i = 0; i < bits.size(); ++i) {
                const std::uint8_t byte = bits[i];
                if (byte == (inRun ? 0xFF : 0x00))
                    continue;
                for (int k = 0; k < 8; ++k) {
                    const bool ink = (byte >> (7 - k)) & 1;
                    if (ink == inRun)
                        continue;
                    const qint64 x = qint64(i) * 8 + k;
                    if (inRun)
                        runs.push_back({start, x, y});
                    start = x;
                    inRun = ink;
                }
            }
            if (inRun)
                runs.push_back({start, raster.width(), y});
        }
        // Both lists are ordered from the left and their runs do not overlap.
        next.clear();
        auto run = runs.begin();
        for (const TRun &rect : open) {
            while (run != runs.end() && run->left < rect.left)
                next.push_back(*run++);
            if (run != runs.end() && run->left == rect.left && run->right == rect.right) {
                next.push_back(rect);
                ++run;
            } else {
                add(rect.left, rect.top, rect.right - rect.left, y - rect.top);
            }
        }
        next.insert(next.end(), run, runs.end());
        std::swap(open, next);
    }
}
