// SPDX-License-Identifier: GPL-3.0-or-later
#include "textpicture.h"

#include "base/errors.h"
#include "document/textloader.h"
#include "export/artraster.h"
#include "export/documentcells.h"
#include "export/pngwriter.h"
#include "export/thumbnail.h"
#include "platform/filename.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// Sets the alpha byte to 255 and leaves red, green and blue as they are.
QRgb opaque(QRgb color)
{
    return color | 0xFF000000u;
}

// The art in a PNG of exactly size pixels: text beyond it is cut off, room left over is
// background.
QByteArray fixedSizePng(const QByteArray &cells, const TRenderSettings &settings)
{
    const int zoom = settings.style.zoom;
    const int width = settings.size.width();
    const int height = settings.size.height();
    // Rounded up, so that a line only partly inside is drawn too: with lines of 12 pixels, a
    // height of 100 at zoom 1 gives (100 + 11) / 12 = 9, of which the last shows 4 pixel rows.
    // Lines further down are not rastered.
    const int linesShown = (height + TGlyphSet::kHeight * zoom - 1) / (TGlyphSet::kHeight * zoom);
    const TArtRaster raster(artLines(cells).mid(0, linesShown), settings.glyphs);
    const qint64 rowBytes = pngRowBytes(width, 1);
    // Each row starts with PNG's filter byte, where 0 means no filter. The zeros after it are
    // palette index 0, so whatever the loop below does not reach is already background.
    QByteArray rows((1 + rowBytes) * height, '\0');
    std::vector<std::uint8_t> bits(std::size_t(raster.rowBytes()));
    const qint64 inkWidth = std::min<qint64>(width, raster.width() * zoom);
    for (qint64 y = 0; y < std::min<qint64>(height, raster.height() * zoom); ++y) {
        // A raster row is fetched once and then used for zoom picture rows in turn.
        if (y % zoom == 0)
            raster.inkRow(y / zoom, bits.data());
        auto *out = reinterpret_cast<std::uint8_t *>(rows.data()) + y * (1 + rowBytes) + 1;
        for (qint64 x = 0; x < inkWidth; ++x) {
            const qint64 column = x / zoom;
            // The leftmost pixel is the highest bit, in the raster and in the PNG: column 10 is in
            // byte 1, shifted down by 5, and x = 10 sets 0x20 in byte 1.
            if ((bits[std::size_t(column / 8)] >> (7 - column % 8)) & 1)
                out[x / 8] |= std::uint8_t(0x80 >> (x % 8));
        }
    }
    // The order counts: index 0 is the background, and index 1, the bits set above, is the text.
    return encodeIndexedPng(width, height,
                            {opaque(settings.style.background), opaque(settings.style.foreground)},
                            1, rows, kPngQuickCompression);
}

QString plural(qint64 count, const char *one, const char *many)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

// The cells cut to the whole cells a PNG at the zoom holds; warning says what was cut.
QByteArray cutToPng(const QByteArray &cells, int zoom, QString &warning)
{
    const QList<QByteArrayView> lines = artLines(cells);
    // The division drops a cell that would not fit whole: with a limit of 32767 pixels and cells
    // of 8 x 12, zoom 1 allows 4095 columns and 2730 lines.
    const qint64 maxCells = kMaxPngSide / (TGlyphSet::kWidth * zoom);
    const qint64 maxLines = kMaxPngSide / (TGlyphSet::kHeight * zoom);
    qint64 widest = 1;
    for (QByteArrayView line : lines)
        widest = std::max(widest, artCellCount(line));
    if (widest <= maxCells && lines.size() <= maxLines)
        return cells;
    QByteArray cut;
    for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), maxLines); ++i) {
        const QByteArrayView line = lines.at(i);
        qint64 cell = 0;
        qsizetype end = 0;
        for (; end < line.size(); ++end) {
            // A tab counts up to the next tab stop: with stops every 8 cells, from cell 3 it leads
            // to (3 / 8 + 1) * 8 = 8. One that would pass the limit is left out whole.
            const qint64 next
                = line[end] == '\t' ? (cell / kArtTabCells + 1) * kArtTabCells : cell + 1;
            if (next > maxCells)
                break;
            cell = next;
        }
        if (i > 0)
            cut += '\n';
        cut += line.first(end);
    }
    warning = QStringLiteral("the document needs a picture of %1 x %2 pixels, more than the %3 x "
                             "%3 that can be drawn: lines were cut, the picture shows the %4 and "
                             "%5 that fit.")
                  .arg(widest * TGlyphSet::kWidth * zoom)
                  .arg(qint64(lines.size()) * TGlyphSet::kHeight * zoom)
                  .arg(kMaxPngSide)
                  .arg(plural(std::min(widest, maxCells), "column", "columns"),
                       plural(std::min<qint64>(lines.size(), maxLines), "line", "lines"));
    return cut;
}

} // namespace

QByteArray readFileStart(const QString &path, qsizetype max)
{
    const int file = ::open(fileNameBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (file < 0)
        throw TFileError(fileErrorMessage(QStringLiteral("read"), path, errno), errno);
    QByteArray bytes;
    qsizetype got = 0;
    while (got < max) {
        // Starts at 64 KiB and doubles with what has been read, up to max. The buffer is always
        // longer than got, so a read of 0 bytes can only mean the end of the file.
        bytes.resize(std::min(max, std::max<qsizetype>(got * 2, 64 * 1024)));
        const ssize_t n = ::read(file, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved first, because close may change errno.
            const int error = errno;
            ::close(file);
            throw TFileError(fileErrorMessage(QStringLiteral("read"), path, error), error);
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(file);
    bytes.truncate(got);
    return bytes;
}

TRendered renderDocument(const QString &document, const QString &picture,
                         const TRenderSettings &settings)
{
    TRendered rendered;
    if (settings.thumbnailSide > 0) {
        const QByteArray start = readFileStart(document, kThumbnailReadLimit);
        // Fewer bytes than the limit means the document was read to its end; the second argument
        // passes this on.
        const QByteArray cells = documentCells(start, start.size() < kThumbnailReadLimit);
        rendered.files.append({picture,
                               drawThumbnail(cells, settings.glyphs, settings.style.foreground,
                                             settings.style.background, settings.thumbnailSide)
                                   .png()});
        return rendered;
    }
    const QByteArray bytes = readFileStart(document, TTextLoader::kMaxFileSize + 1);
    // The one extra byte asked for above shows that the document is too large.
    if (bytes.size() > TTextLoader::kMaxFileSize)
        throw TFileError(TTextLoader::tooLargeMessage(document, TTextLoader::kMaxFileSize));
    QByteArray cells = documentCells(bytes);
    if (settings.size.isValid()) {
        rendered.files.append({picture, fixedSizePng(cells, settings)});
        return rendered;
    }
    // Only a PNG is cut; SVG and PDF get all cells.
    if (settings.format == TExportFormat::Png)
        cells = cutToPng(cells, settings.style.zoom, rendered.warning);
    TExportOptions options;
    options.style = settings.style;
    options.pngCompression = kPngQuickCompression;
    rendered.files = encodeExport(cells, settings.format, options, picture, settings.glyphs);
    return rendered;
}
