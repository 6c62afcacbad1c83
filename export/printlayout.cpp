// SPDX-License-Identifier: GPL-3.0-or-later
#include "printlayout.h"

#include "inkrectangles.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The header's text size, and the gap under it as a part of its line.
constexpr double kHeaderPoints = 9;
constexpr double kHeaderGap = 0.5;

// A rectangle whose right and bottom edges stop a ten-thousandth of a device pixel short: a
// printer or reader that draws without smoothing fills every pixel an edge touches, and would
// fill the pixels beyond an edge that lies on a pixel's border too.
QRectF shortRect(double x, double y, double width, double height)
{
    constexpr double kShort = 1e-4;
    return QRectF(x, y, width - kShort, height - kShort);
}

} // namespace

TPrintLayout layOutPrint(qint64 artWidth, qsizetype lineCount, QSizeF pageSize, double headerHeight)
{
    TPrintLayout layout;
    layout.headerHeight = headerHeight;
    artWidth = std::max<qint64>(artWidth, 1);
    lineCount = std::max<qsizetype>(lineCount, 1);
    // A little room for the rounding of page sizes given in other units.
    constexpr double kSlack = 1e-6;
    const double width = std::max(pageSize.width(), 1.0);
    const qint64 whole = qint64(std::floor(width / double(artWidth) + kSlack));
    if (whole >= 1) {
        const qint64 columnsWidth = kPrintColumns * TGlyphSet::kWidth;
        const qint64 limit
            = std::max<qint64>(1, qint64(std::floor(width / double(columnsWidth) + kSlack)));
        layout.scale = double(std::min(whole, limit));
    } else {
        layout.scale = width / double(artWidth);
    }
    const double lineHeight = TGlyphSet::kHeight * layout.scale;
    const qsizetype perPage = std::max<qsizetype>(
        1, qsizetype(std::floor((pageSize.height() - headerHeight) / lineHeight + kSlack)));
    for (qsizetype first = 0; first < lineCount; first += perPage)
        layout.pages.append({first, std::min(perPage, lineCount - first)});
    return layout;
}

TPrintLayout printArt(QPainter &painter, QPagedPaintDevice &device, const TPrintJob &job,
                      const TGlyphSet &glyphs)
{
    const TArtRaster raster(artLines(job.document), glyphs);
    const QRgb ink = job.options.styleColors ? job.foreground : qRgb(0, 0, 0);
    const QRgb paper = job.options.styleColors ? job.background : qRgb(255, 255, 255);

    QFont headerFont = painter.font();
    headerFont.setPointSizeF(kHeaderPoints);
    const QFontMetricsF metrics(headerFont, &device);
    const double headerLine = metrics.lineSpacing();
    const QSizeF pageSize(device.width(), device.height());
    const TPrintLayout layout
        = layOutPrint(raster.width(), raster.lineCount(), pageSize,
                      job.options.header ? std::ceil(headerLine * (1 + kHeaderGap)) : 0);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const double scale = layout.scale;
    const qsizetype first = job.fromPage > 0 ? job.fromPage - 1 : 0;
    const qsizetype last = job.toPage > 0 ? std::min<qsizetype>(job.toPage, layout.pages.size())
                                          : layout.pages.size();
    for (qsizetype page = first; page < last; ++page) {
        if (page > first)
            device.newPage();
        const TPrintPage &lines = layout.pages.at(page);
        if (job.options.header) {
            const QString number
                = QStringLiteral("Page %1 of %2").arg(page + 1).arg(layout.pages.size());
            const double numberWidth = metrics.horizontalAdvance(number);
            painter.setFont(headerFont);
            painter.setPen(Qt::black);
            const QRectF line(0, 0, pageSize.width(), headerLine);
            painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, number);
            const double room = pageSize.width() - numberWidth - metrics.averageCharWidth() * 4;
            if (room > 0)
                painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                                 metrics.elidedText(job.title, Qt::ElideMiddle, room));
        }
        const qint64 firstRow = lines.firstLine * TGlyphSet::kHeight;
        const qint64 rows = lines.lineCount * TGlyphSet::kHeight;
        const double top = layout.headerHeight;
        painter.fillRect(shortRect(0, top, raster.width() * scale, rows * scale), QColor(paper));
        // The ink of a page as one shape, so that a smoothing reader sees no seam where two
        // of its rectangles meet.
        QPainterPath shape;
        forEachInkRectangle(raster, firstRow, firstRow + rows,
                            [&](qint64 x, qint64 y, qint64 width, qint64 height) {
                                shape.addRect(shortRect(x * scale, top + (y - firstRow) * scale,
                                                        width * scale, height * scale));
                            });
        painter.fillPath(shape, QColor(ink));
    }
    painter.restore();
    return layout;
}
