// SPDX-License-Identifier: GPL-3.0-or-later
// The raster as a Qt image, apart from the rest of it: the programs that only write files
// from the raster then need nothing of Qt's images.
#include "artraster.h"

#include <climits>
#include <cstring>
#include <vector>

QImage TArtRaster::image(QRgb foreground, QRgb background, int zoom, qint64 firstRow,
                         qint64 rows) const
{
    if (rows < 0)
        rows = height() - firstRow;
    const qint64 w = width() * zoom;
    const qint64 h = rows * zoom;
    if (zoom < 1 || firstRow < 0 || rows < 1 || firstRow + rows > height() || w > INT_MAX / 4
        || h > INT_MAX)
        return QImage();
    QImage picture(int(w), int(h), QImage::Format_RGB32);
    if (picture.isNull())
        return picture;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(rowBytes()));
    for (qint64 y = 0; y < rows; ++y) {
        inkRow(firstRow + y, bits.data());
        auto *scan = reinterpret_cast<QRgb *>(picture.scanLine(int(y * zoom)));
        for (qint64 x = 0; x < width(); ++x) {
            const QRgb color
                = (bits[std::size_t(x / 8)] >> (7 - x % 8)) & 1 ? foreground : background;
            std::fill_n(scan + x * zoom, zoom, color);
        }
        for (int copy = 1; copy < zoom; ++copy)
            std::memcpy(picture.scanLine(int(y * zoom) + copy), scan, std::size_t(w) * 4);
    }
    return picture;
}
