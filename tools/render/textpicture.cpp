// SPDX-License-Identifier: GPL-3.0-or-later
#include "textpicture.h"

#include "document/utf8art.h"
#include "export/artraster.h"
#include "base/errors.h"

#include <QPainter>

#include <algorithm>
#include <climits>
#include <optional>

namespace {

// A thumbnail draws at most a screenful and a half of the usual 80 columns.
constexpr int kThumbnailLines = 100;
constexpr int kThumbnailColumns = 80;

// The lines drawn into a picture of exactly that size.
QImage drawCells(const QList<QByteArrayView> &lines, const TGlyphSet &glyphs, QColor fg, QColor bg,
                 QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        throw TKelvaneError(QStringLiteral("Not enough memory for the picture."));
    image.fill(bg);
    const QRgb ink = fg.rgb();
    for (qsizetype lineIndex = 0; lineIndex < lines.size(); ++lineIndex) {
        const int top = int(lineIndex) * TGlyphSet::kHeight;
        if (top >= image.height())
            break;
        qint64 cell = 0;
        for (char c : lines.at(lineIndex)) {
            const int code = quint8(c);
            if (code == '\t') {
                cell = (cell / kArtTabCells + 1) * kArtTabCells;
                continue;
            }
            if (cell * TGlyphSet::kWidth >= image.width())
                break;
            const int left = int(cell++) * TGlyphSet::kWidth;
            if (!glyphs.present.test(code))
                continue; // NUL and 0xFF: the blank
            for (int row = 0; row < TGlyphSet::kHeight && top + row < image.height(); ++row) {
                auto *scan = reinterpret_cast<QRgb *>(image.scanLine(top + row));
                for (int column = 0; column < TGlyphSet::kWidth && left + column < image.width();
                     ++column) {
                    if (glyphs.pixel(code, row, column))
                        scan[left + column] = ink;
                }
            }
        }
    }
    return image;
}

// True when the line draws nothing: spaces, tabs and blank glyphs only.
bool isBlankLine(QByteArrayView line, const TGlyphSet &glyphs)
{
    return std::all_of(line.begin(), line.end(), [&glyphs](char c) {
        const TGlyphSet::TRows &rows = glyphs.glyphs[quint8(c)];
        return c == '\t' || !glyphs.present.test(quint8(c))
            || std::all_of(rows.begin(), rows.end(), [](std::uint8_t row) { return row == 0; });
    });
}

// The picture cut down to the whole cells that hold ink, so that the blank margins around the
// art take no room in the thumbnail; one blank cell when nothing is drawn.
QImage cropToInk(const QImage &picture, QColor bg)
{
    const QRgb background = bg.rgb();
    int left = picture.width(), right = -1, top = picture.height(), bottom = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const auto *scan = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (scan[x] == background)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return picture.copy(0, 0, TGlyphSet::kWidth, TGlyphSet::kHeight);
    constexpr int w = TGlyphSet::kWidth;
    constexpr int h = TGlyphSet::kHeight;
    left = left / w * w;
    top = top / h * h;
    right = (right / w + 1) * w;
    bottom = (bottom / h + 1) * h;
    return picture.copy(left, top, right - left, bottom - top);
}

// Each factor x factor block of pixels averaged into one (at the right and bottom edges, what
// is left of the block). Whole factors keep every glyph row and column the same weight, so
// thin lines and shades come out even rather than some dropped and some doubled.
QImage shrink(const QImage &picture, int factor)
{
    QImage result((picture.width() + factor - 1) / factor, (picture.height() + factor - 1) / factor,
                  QImage::Format_RGB32);
    if (result.isNull())
        throw TKelvaneError(QStringLiteral("Not enough memory for the picture."));
    for (int y = 0; y < result.height(); ++y) {
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        const int bottom = std::min((y + 1) * factor, picture.height());
        for (int x = 0; x < result.width(); ++x) {
            const int right = std::min((x + 1) * factor, picture.width());
            int red = 0, green = 0, blue = 0;
            for (int sy = y * factor; sy < bottom; ++sy) {
                const auto *scan = reinterpret_cast<const QRgb *>(picture.constScanLine(sy));
                for (int sx = x * factor; sx < right; ++sx) {
                    red += qRed(scan[sx]);
                    green += qGreen(scan[sx]);
                    blue += qBlue(scan[sx]);
                }
            }
            const int area = (bottom - y * factor) * (right - x * factor);
            out[x] = qRgb((red + area / 2) / area, (green + area / 2) / area,
                          (blue + area / 2) / area);
        }
    }
    return result;
}

// The picture scaled to fit a side x side square, keeping its shape, with its longest side
// exactly `side` (file managers lay thumbnails out by that side). A small picture grows by a
// whole factor, each pixel a crisp square; a large one shrinks by the whole factor that fits
// when that fills at least four fifths of the square, else smoothly to the exact fit. What a
// whole factor leaves over is filled with the background: the art starts at the top,
// centred across.
QImage fitInSquare(const QImage &picture, QColor bg, int side)
{
    const int longest = std::max(picture.width(), picture.height());
    QImage scaled;
    if (longest <= side) {
        const int factor = side / longest;
        scaled = picture.scaled(picture.size() * factor, Qt::IgnoreAspectRatio,
                                Qt::FastTransformation);
    } else {
        const int factor = (longest + side - 1) / side;
        if (5 * longest < 4 * side * factor)
            return picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        scaled = shrink(picture, factor);
    }
    const bool wide = scaled.width() >= scaled.height();
    const QSize padded(wide ? side : scaled.width(), wide ? scaled.height() : side);
    if (padded == scaled.size())
        return scaled;
    QImage result(padded, QImage::Format_RGB32);
    result.fill(bg);
    QPainter painter(&result);
    painter.drawImage((padded.width() - scaled.width()) / 2, 0, scaled);
    return result;
}

} // namespace

QByteArray documentCells(const QByteArray &fileBytes, bool whole)
{
    if (whole) {
        std::optional<TUtf8Art> art = asCp437Art(fileBytes);
        return art ? std::move(art->cp437) : fileBytes;
    }
    TUtf8ArtDecoder decoder;
    const QByteArrayView cells = decoder.feed(fileBytes);
    return decoder.failed() ? fileBytes : cells.toByteArray();
}

TTextPicture drawText(const QList<QByteArrayView> &lines, const TGlyphSet &glyphs, QColor fg,
                      QColor bg, QSize size)
{
    TTextPicture picture;
    if (size.isValid()) {
        picture.needed = size;
        picture.image = drawCells(lines, glyphs, fg, bg, size);
        return picture;
    }
    qint64 cells = 1; // an empty document still makes a (blank) picture
    for (QByteArrayView line : lines)
        cells = std::max(cells, artCellCount(line));
    const qint64 width = cells * TGlyphSet::kWidth;
    const qint64 height = qint64(lines.size()) * TGlyphSet::kHeight;
    picture.needed
        = QSize(int(std::min<qint64>(width, INT_MAX)), int(std::min<qint64>(height, INT_MAX)));
    // Whole cells only: a glyph cut in half would look like a different one.
    constexpr int maxWidth = kMaxPictureSide / TGlyphSet::kWidth * TGlyphSet::kWidth;
    constexpr int maxHeight = kMaxPictureSide / TGlyphSet::kHeight * TGlyphSet::kHeight;
    picture.cut = width > maxWidth || height > maxHeight;
    picture.image = drawCells(
        lines, glyphs, fg, bg,
        QSize(int(std::min<qint64>(width, maxWidth)), int(std::min<qint64>(height, maxHeight))));
    return picture;
}

QImage drawThumbnail(QByteArrayView cells, const TGlyphSet &glyphs, QColor fg, QColor bg, int side)
{
    QList<QByteArrayView> lines = artLines(cells);
    const auto firstDrawn = std::find_if(
        lines.cbegin(), lines.cend(), [&glyphs](auto line) { return !isBlankLine(line, glyphs); });
    lines = lines.mid(firstDrawn - lines.cbegin(), kThumbnailLines);
    int columns = 1;
    for (QByteArrayView line : lines)
        columns = std::max(columns, int(std::min<qint64>(artCellCount(line), kThumbnailColumns)));
    const QSize size(columns * TGlyphSet::kWidth,
                     std::max(1, int(lines.size())) * TGlyphSet::kHeight);
    return fitInSquare(cropToInk(drawCells(lines, glyphs, fg, bg, size), bg), bg, side);
}
