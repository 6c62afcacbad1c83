// SPDX-License-Identifier: GPL-3.0-or-later
#include "thumbnail.h"

#include "artraster.h"
#include "pngwriter.h"

#include <QList>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Pixels of ink (1) and background (0), one byte each, rows from the top.
struct TInk
{
    int width = TGlyphSet::kWidth;
    int height = TGlyphSet::kHeight;
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(std::size_t(width * height), 0);

    int at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + x]; }
};

// The start of the art as pixels of ink, cut down to the whole cells that hold ink.
TInk inkOfStart(QByteArrayView cells, const TGlyphSet &glyphs)
{
    std::array<bool, 256> inked {};
    for (int code = 0; code < 256; ++code) {
        const TGlyphSet::TRows &rows = glyphs.glyphs[std::size_t(code)];
        inked[std::size_t(code)] = code != '\t' && glyphs.present.test(std::size_t(code))
            && std::any_of(rows.begin(), rows.end(), [](std::uint8_t row) { return row != 0; });
    }
    QList<QByteArrayView> lines = artLines(cells);
    const auto firstDrawn = std::find_if(lines.cbegin(), lines.cend(), [&inked](auto line) {
        return std::any_of(line.begin(), line.end(), [&inked](char c) { return inked[quint8(c)]; });
    });
    lines = lines.mid(firstDrawn - lines.cbegin(), kThumbnailLines);
    if (lines.isEmpty())
        return TInk();
    // The cells past the last column drawn are not looked at: a line may be all of the start.
    for (QByteArrayView &line : lines) {
        qint64 cell = 0;
        qsizetype end = 0;
        for (; end < line.size() && cell < kThumbnailColumns; ++end)
            cell = line[end] == '\t' ? (cell / kArtTabCells + 1) * kArtTabCells : cell + 1;
        line = line.first(end);
    }

    const TArtRaster raster(std::move(lines), glyphs);
    const auto columns = std::size_t(std::min<qint64>(raster.columns(), kThumbnailColumns));
    // A byte of a raster row is one glyph row of a cell.
    std::vector<std::uint8_t> rows(std::size_t(raster.height()) * columns);
    std::vector<std::uint8_t> bits(std::size_t(raster.rowBytes()));
    std::size_t left = columns, right = 0;
    qint64 top = raster.height(), bottom = 0;
    for (qint64 y = 0; y < raster.height(); ++y) {
        raster.inkRow(y, bits.data());
        std::copy_n(bits.begin(), columns, rows.begin() + std::ptrdiff_t(y * qint64(columns)));
        for (std::size_t cell = 0; cell < columns; ++cell) {
            if (bits[cell] == 0)
                continue;
            left = std::min(left, cell);
            right = std::max(right, cell + 1);
            top = std::min(top, y / TGlyphSet::kHeight);
            bottom = std::max(bottom, y / TGlyphSet::kHeight + 1);
        }
    }
    if (left >= right)
        return TInk();
    TInk ink;
    ink.width = int(right - left) * TGlyphSet::kWidth;
    ink.height = int(bottom - top) * TGlyphSet::kHeight;
    ink.pixels.assign(std::size_t(ink.width) * std::size_t(ink.height), 0);
    for (int y = 0; y < ink.height; ++y) {
        const std::uint8_t *row
            = rows.data() + std::size_t(top * TGlyphSet::kHeight + y) * columns + left;
        std::uint8_t *out = ink.pixels.data() + std::size_t(y) * std::size_t(ink.width);
        for (int x = 0; x < ink.width; ++x)
            out[x] = (row[x / 8] >> (7 - x % 8)) & 1;
    }
    return ink;
}

// The levels of a picture, one byte a pixel.
struct TLevels
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> levels;
};

// Each pixel a factor x factor square.
TLevels grow(const TInk &ink, int factor)
{
    TLevels out {ink.width * factor, ink.height * factor, {}};
    out.levels.resize(std::size_t(out.width) * std::size_t(out.height));
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x)
            out.levels[std::size_t(y) * std::size_t(out.width) + x]
                = ink.at(x / factor, y / factor) ? 255 : 0;
    }
    return out;
}

// Each factor x factor block averaged into one pixel (at the right and bottom edges, what is
// left of the block). Whole factors keep every glyph row and column the same weight, so thin
// lines and shades come out even rather than some dropped and some doubled.
TLevels shrink(const TInk &ink, int factor)
{
    TLevels out {(ink.width + factor - 1) / factor, (ink.height + factor - 1) / factor, {}};
    out.levels.resize(std::size_t(out.width) * std::size_t(out.height));
    for (int y = 0; y < out.height; ++y) {
        const int bottom = std::min((y + 1) * factor, ink.height);
        for (int x = 0; x < out.width; ++x) {
            const int right = std::min((x + 1) * factor, ink.width);
            int count = 0;
            for (int sy = y * factor; sy < bottom; ++sy) {
                for (int sx = x * factor; sx < right; ++sx)
                    count += ink.at(sx, sy);
            }
            const int area = (bottom - y * factor) * (right - x * factor);
            out.levels[std::size_t(y) * std::size_t(out.width) + x]
                = std::uint8_t((count * 255 + area / 2) / area);
        }
    }
    return out;
}

// For each of `to` pixels along a side of `from` pixels: the first pixel it covers and how much
// of each pixel from there on.
struct TCover
{
    int first = 0;
    std::vector<double> shares;
};

std::vector<TCover> coverOf(int from, int to)
{
    const double scale = double(from) / to;
    std::vector<TCover> covers(static_cast<std::size_t>(to));
    for (int i = 0; i < to; ++i) {
        const double start = i * scale;
        const double end = std::min<double>(from, (i + 1) * scale);
        TCover &cover = covers[std::size_t(i)];
        cover.first = int(start);
        for (int p = cover.first; p < from && p < end; ++p)
            cover.shares.push_back(std::min<double>(end, p + 1) - std::max<double>(start, p));
    }
    return covers;
}

// Scaled to exactly width x height, each pixel the average of the area it covers.
TLevels resample(const TInk &ink, int width, int height)
{
    const std::vector<TCover> across = coverOf(ink.width, width);
    const std::vector<TCover> down = coverOf(ink.height, height);
    std::vector<double> rows(std::size_t(ink.height) * std::size_t(width));
    for (int y = 0; y < ink.height; ++y) {
        for (int x = 0; x < width; ++x) {
            const TCover &cover = across[std::size_t(x)];
            double sum = 0;
            for (std::size_t i = 0; i < cover.shares.size(); ++i)
                sum += cover.shares[i] * ink.at(cover.first + int(i), y);
            rows[std::size_t(y) * std::size_t(width) + x] = sum;
        }
    }
    const double area = double(ink.width) / width * ink.height / height;
    TLevels out {width, height,
                 std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height))};
    for (int y = 0; y < height; ++y) {
        const TCover &cover = down[std::size_t(y)];
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (std::size_t i = 0; i < cover.shares.size(); ++i)
                sum += cover.shares[i]
                    * rows[std::size_t(cover.first + int(i)) * std::size_t(width) + x];
            out.levels[std::size_t(y) * std::size_t(width) + x]
                = std::uint8_t(std::clamp(std::lround(sum / area * 255), 0L, 255L));
        }
    }
    return out;
}

// The pixels scaled to fit a side x side square, keeping their shape.
TLevels fit(const TInk &ink, int side)
{
    const int longest = std::max(ink.width, ink.height);
    if (longest <= side)
        return grow(ink, side / longest);
    const int factor = (longest + side - 1) / side;
    if (5 * longest >= 4 * side * factor)
        return shrink(ink, factor);
    if (ink.width >= ink.height)
        return resample(ink, side, std::max(1, int(qint64(ink.height) * side / ink.width)));
    return resample(ink, std::max(1, int(qint64(ink.width) * side / ink.height)), side);
}

QRgb mix(QRgb foreground, QRgb background, int level)
{
    const auto channel
        = [level](int fg, int bg) { return (level * fg + (255 - level) * bg + 127) / 255; };
    return qRgb(channel(qRed(foreground), qRed(background)),
                channel(qGreen(foreground), qGreen(background)),
                channel(qBlue(foreground), qBlue(background)));
}

} // namespace

QRgb TThumbnail::color(int x, int y) const
{
    return mix(FForeground, FBackground, level(x, y));
}

QByteArray TThumbnail::png() const
{
    // The palette holds the levels used, darkest share of ink first.
    std::array<int, 256> index;
    index.fill(-1);
    for (char level : FLevels)
        index[quint8(level)] = 0;
    QList<QRgb> palette;
    for (int level = 0; level < 256; ++level) {
        if (index[std::size_t(level)] >= 0) {
            index[std::size_t(level)] = int(palette.size());
            palette.append(mix(FForeground, FBackground, level));
        }
    }
    const int depth = pngBitDepthFor(palette.size());
    const qint64 rowBytes = pngRowBytes(FWidth, depth);
    QByteArray rows((1 + rowBytes) * FHeight, '\0');
    for (int y = 0; y < FHeight; ++y) {
        auto *row = reinterpret_cast<std::uint8_t *>(rows.data()) + y * (1 + rowBytes) + 1;
        for (int x = 0; x < FWidth; ++x) {
            const int bit = x * depth;
            row[bit / 8] |= std::uint8_t(index[std::size_t(level(x, y))] << (8 - depth - bit % 8));
        }
    }
    return encodeIndexedPng(FWidth, FHeight, palette, depth, rows);
}

TThumbnail drawThumbnail(QByteArrayView cells, const TGlyphSet &glyphs, QRgb foreground,
                         QRgb background, int side)
{
    Q_ASSERT(side >= 1 && side <= kMaxThumbnailSide);
    const TLevels scaled = fit(inkOfStart(cells, glyphs), side);
    TThumbnail thumbnail;
    thumbnail.FForeground = foreground;
    thumbnail.FBackground = background;
    const bool wide = scaled.width >= scaled.height;
    thumbnail.FWidth = wide ? side : scaled.width;
    thumbnail.FHeight = wide ? scaled.height : side;
    thumbnail.FLevels.fill('\0', qsizetype(thumbnail.FWidth) * thumbnail.FHeight);
    const int left = (thumbnail.FWidth - scaled.width) / 2;
    for (int y = 0; y < scaled.height; ++y)
        std::copy_n(scaled.levels.begin() + std::ptrdiff_t(y) * scaled.width, scaled.width,
                    thumbnail.FLevels.begin() + (qsizetype(y) * thumbnail.FWidth + left));
    return thumbnail;
}
