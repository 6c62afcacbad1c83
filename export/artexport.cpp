// SPDX-License-Identifier: GPL-3.0-or-later
#include "artexport.h"

#include "inkrectangles.h"
#include "pngwriter.h"

#include "base/errors.h"
#include "platform/atomicwrite.h"

#include <QFileInfo>

#include <charconv>
#include <vector>

namespace {

// A PNG too tall for one picture is split into at most this many.
constexpr qint64 kMaxPngParts = 1000;

// Each encoder calls this before it computes with the zoom, because page and part heights are
// found by dividing by it: a zoom of 0 would divide by zero. Both ends of the range are allowed.
void checkZoom(int zoom)
{
    if (zoom < 1 || zoom > kMaxExportZoom)
        throw TKelvaneError(QStringLiteral("the zoom must be a whole number from 1 to %1, not %2")
                                .arg(kMaxExportZoom)
                                .arg(zoom));
}

// Forces the alpha byte to 255, so that two colors that differ in alpha alone compare as equal and
// the palette holds opaque entries.
QRgb opaque(QRgb color)
{
    return color | 0xFF000000u;
}

// Whether the picture shows the text color anywhere: the background is always there.
bool showsInk(const TArtRaster &raster, const TExportStyle &style)
{
    // With equal colors the ink could not be told from the background, so the art counts as blank
    // and hasInk() does not have to search the lines.
    return opaque(style.foreground) != opaque(style.background) && raster.hasInk();
}

// std::to_chars writes no terminating zero and ignores the locale, so the digits are appended by
// length. 24 characters hold any qint64: the longest, the lowest negative one, takes 20 with its
// sign.
void appendNumber(QByteArray &out, qint64 value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end - digits);
}

QByteArray svgColor(QRgb color)
{
    // The mask drops the alpha, and the padding keeps leading zeros: pure blue is "ff" in base 16
    // and becomes "#0000ff".
    return QByteArrayLiteral("#") + QByteArray::number(color & 0xFFFFFF, 16).rightJustified(6, '0');
}

// A color component as a PDF number from 0 to 1, with digits enough that a reader turning it
// back into eight bits gets the same value.
QByteArray pdfComponent(int value)
{
    // The two ends are written whole as 0 and 1. Through the trimming below they would end in a
    // bare point.
    if (value == 0 || value == 255)
        return QByteArray::number(value / 255);
    QByteArray number = QByteArray::number(value / 255.0, 'f', 6);
    // 51 gives 0.200000 and is cut to 0.2. The loop stops before the point, since 1 to 254 give
    // 0.003922 to 0.996078, which have a digit other than zero after it.
    while (number.endsWith('0'))
        number.chop(1);
    return number;
}

QByteArray pdfFillColor(QRgb color)
{
    return pdfComponent(qRed(color)) + ' ' + pdfComponent(qGreen(color)) + ' '
        + pdfComponent(qBlue(color)) + " rg\n";
}

// NAME.png becomes NAME-<number>.png.
QString numberedName(const QString &path, qint64 number)
{
    // Without a slash lastIndexOf() gives -1, so the name starts at 0.
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // This covers a name without a dot, a dot that belongs to a directory and a name whose only
    // dot comes first. The number then goes at the end: "art.d/picture" becomes "art.d/picture-1",
    // and ".png" becomes ".png-1".
    if (dot <= nameStart)
        dot = path.size();
    return path.left(dot) + QLatin1Char('-') + QString::number(number) + path.mid(dot);
}

QList<TExportFile> encodePngParts(const TArtRaster &raster, const TExportStyle &style,
                                  int compression, const QString &path)
{
    checkZoom(style.zoom);
    // A picture that fits keeps the path as given, without a number. Only the height is tested
    // here; encodeArtPng() refuses art that is too wide, in one part or many.
    if (raster.height() * style.zoom <= kMaxPngSide)
        return {{path, encodeArtPng(raster, style, 0, -1, compression)}};
    // Whole lines to a part, as many as fit.
    const qint64 partRows = kMaxPngSide / (TGlyphSet::kHeight * style.zoom) * TGlyphSet::kHeight;
    // Rounded up, so that a shorter last part counts too. With glyphs 16 rows high at zoom 1, a
    // part holds 32752 rows, and art of 40000 rows makes (40000 + 32751) / 32752 = 2 parts.
    const qint64 parts = (raster.height() + partRows - 1) / partRows;
    // Tested before a part is encoded, as all parts are held in memory together.
    if (parts > kMaxPngParts)
        throw TKelvaneError(
            QStringLiteral("the art is %1 pixels high and would make %2 PNG pictures of at most "
                           "%3 pixels each; export it as SVG or PDF, or fewer lines")
                .arg(raster.height() * style.zoom)
                .arg(parts)
                .arg(kMaxPngSide));
    QList<TExportFile> files;
    for (qint64 part = 0; part < parts; ++part) {
        // Parts follow each other without gap or overlap, and the last takes what is left: of
        // 40000 rows in parts of 32752, the second starts at row 32752 and has 7248.
        const qint64 first = part * partRows;
        files.append({numberedName(path, part + 1),
                      encodeArtPng(raster, style, first,
                                   std::min(partRows, raster.height() - first), compression)});
    }
    return files;
}

} // namespace

std::optional<TExportFormat> exportFormatOfFile(const QString &path)
{
    // Only what follows the last dot counts, so "notes.svg.png" is a PNG. A name without a suffix
    // matches nothing and gives nullopt.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return TExportFormat::Png;
    if (suffix == QLatin1String("svg"))
        return TExportFormat::Svg;
    if (suffix == QLatin1String("pdf"))
        return TExportFormat::Pdf;
    return std::nullopt;
}

QByteArray encodeArtPng(const TArtRaster &raster, const TExportStyle &style, qint64 firstRow,
                        qint64 rows, int compression)
{
    checkZoom(style.zoom);
    // Any negative count means all rows from firstRow on, not just -1.
    if (rows < 0)
        rows = raster.height() - firstRow;
    // Q_ASSERT checks this in debug builds alone, so callers have to pass a range within the
    // raster.
    Q_ASSERT(firstRow >= 0 && rows >= 1 && firstRow + rows <= raster.height());
    const int zoom = style.zoom;
    const qint64 width = raster.width() * zoom;
    const qint64 height = rows * zoom;
    // The sides are measured after the zoom and before the pixel buffer is allocated, so oversized
    // art fails without claiming its memory.
    if (width > kMaxPngSide || height > kMaxPngSide)
        throw TKelvaneError(QStringLiteral("the art is %1 x %2 pixels at %3x, and a PNG picture "
                                           "may be at most %4 pixels on a side; export it as "
                                           "SVG or at a smaller zoom")
                                .arg(width)
                                .arg(height)
                                .arg(zoom)
                                .arg(kMaxPngSide));
    // Index 0 the background, 1 the text color: a row of ink bits is then a row of indexes.
    const bool ink = showsInk(raster, style);
    QList<QRgb> palette = {opaque(style.background)};
    if (ink)
        palette.append(opaque(style.foreground));
    const int bitDepth = pngBitDepthFor(palette.size());
    // The bytes of packed pixels alone. In the buffer each row has its filter byte in front, so
    // rows lie 1 + rowBytes apart.
    const qint64 rowBytes = pngRowBytes(width, bitDepth);
    // Every row filtered "none" and its zoom - 1 copies "up": the same row again is all
    // zeros then. A picture without ink is all zeros anyway.
    QByteArray filtered((1 + rowBytes) * height, '\0');
    if (ink) {
        // At a zoom of N, the eight pixels of a byte of ink become N bytes.
        std::vector<std::uint8_t> spread(std::size_t(256 * zoom), 0);
        for (int byte = 0; byte < 256; ++byte) {
            for (int bit = 0; bit < 8 * zoom; ++bit) {
                // Bit 7 is the leftmost pixel, and each bit is repeated zoom times from left to
                // right. At zoom 2 the byte 0x81 becomes 0xC0 0x03: its first and last pixels are
                // two wide.
                if ((byte >> (7 - bit / zoom)) & 1)
                    spread[std::size_t(byte * zoom + bit / 8)] |= std::uint8_t(0x80 >> (bit % 8));
            }
        }
        std::vector<std::uint8_t> bits(std::size_t(raster.rowBytes()));
        auto *out = reinterpret_cast<std::uint8_t *>(filtered.data());
        for (qint64 y = 0; y < rows; ++y) {
            raster.inkRow(firstRow + y, bits.data());
            // The first of the zoom output rows for this raster row. Its filter byte stays 0,
            // "none", and the ink goes in after it.
            std::uint8_t *row = out + y * zoom * (1 + rowBytes);
            if (zoom == 1) {
                std::copy(bits.begin(), bits.end(), row + 1);
                continue;
            }
            for (std::size_t i = 0; i < bits.size(); ++i)
                std::copy_n(spread.data() + bits[i] * zoom, zoom, row + 1 + i * std::size_t(zoom));
            // Only the filter byte of a copy is set, and its pixels stay zero. At zoom 3, raster
            // row 1 fills output row 3, and rows 4 and 5 say "up" and repeat it.
            for (int copy = 1; copy < zoom; ++copy)
                row[copy * (1 + rowBytes)] = 2;
        }
    }
    return encodeIndexedPng(width, height, palette, bitDepth, filtered, compression);
}

// The zoom goes into the outer width and height only. The viewBox and the path stay in glyph
// pixels, so the drawing is the same at every zoom. There is no limit on the size here, unlike in
// the PNG and the PDF.
QByteArray encodeArtSvg(const TArtRaster &raster, const TExportStyle &style)
{
    checkZoom(style.zoom);
    QByteArray out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
    appendNumber(out, raster.width() * style.zoom);
    out += "\" height=\"";
    appendNumber(out, raster.height() * style.zoom);
    out += "\" viewBox=\"0 0 ";
    appendNumber(out, raster.width());
    out += ' ';
    appendNumber(out, raster.height());
    out += "\" shape-rendering=\"crispEdges\">\n<rect width=\"";
    appendNumber(out, raster.width());
    out += "\" height=\"";
    appendNumber(out, raster.height());
    out += "\" fill=\"" + svgColor(style.background) + "\"/>\n";
    if (showsInk(raster, style)) {
        out += "<path fill=\"" + svgColor(style.foreground) + "\" d=\"";
        // Each rectangle moves from the corner of the one before (where "z" leaves the pen;
        // the first move of a path is taken from the origin), so its numbers stay short.
        qint64 penX = 0, penY = 0;
        forEachInkRectangle(raster, 0, raster.height(),
                            [&](qint64 x, qint64 y, qint64 width, qint64 height) {
                                // Three sides are drawn and "z" closes the fourth. A first
                                // rectangle of 8 x 2 at 16,3 is "m16 3h8v2h-8z"; a next one at 8,5
                                // starts with "m-8 2".
                                out += 'm';
                                appendNumber(out, x - penX);
                                out += ' ';
                                appendNumber(out, y - penY);
                                out += 'h';
                                appendNumber(out, width);
                                out += 'v';
                                appendNumber(out, height);
                                out += "h-";
                                appendNumber(out, width);
                                out += 'z';
                                penX = x;
                                penY = y;
                            });
        out += "\"/>\n";
    }
    out += "</svg>\n";
    return out;
}

// Objects are numbered in the order they are begun: 1 the catalog, 2 the page tree, then a page
// and its content stream for each page. References are written ahead of the objects they name, so
// that order must not change without the numbers computed from it.
QByteArray encodeArtPdf(const TArtRaster &raster, const TExportStyle &style)
{
    checkZoom(style.zoom);
    const int zoom = style.zoom;
    if (raster.width() * zoom > kMaxPdfSide)
        throw TKelvaneError(QStringLiteral("the art is %1 units wide at %2x, and a PDF page may "
                                           "be at most %3 units wide; export it at a smaller "
                                           "zoom or as SVG")
                                .arg(raster.width() * zoom)
                                .arg(zoom)
                                .arg(kMaxPdfSide));
    // Rounded down to whole text lines, so a page break never cuts through a glyph.
    const qint64 pageRows = kMaxPdfSide / (TGlyphSet::kHeight * zoom) * TGlyphSet::kHeight;
    const qint64 pages = (raster.height() + pageRows - 1) / pageRows;
    const bool ink = showsInk(raster, style);

    // The second line is a comment of bytes above 127, which tells programs that move the file to
    // treat it as binary.
    QByteArray out("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    QList<qsizetype> offsets; // of objects 1, 2, ...
    const auto beginObject = [&] {
        // The cross-reference table needs the byte where the object's number starts, so the offset
        // is taken before anything of the object is written. The list's new size is then that
        // number.
        offsets.append(out.size());
        appendNumber(out, offsets.size());
        out += " 0 obj\n";
    };
    beginObject();
    out += "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    beginObject();
    out += "<< /Type /Pages /Count ";
    appendNumber(out, pages);
    out += " /Kids [";
    for (qint64 page = 0; page < pages; ++page) {
        // Pages take every second number from 3 on: the first is object 3, the second object 5,
        // with the content streams 4 and 6 between them.
        appendNumber(out, 3 + 2 * page);
        out += page + 1 < pages ? " 0 R " : " 0 R";
    }
    out += "] >>\nendobj\n";

    QByteArray content;
    for (qint64 page = 0; page < pages; ++page) {
        const qint64 first = page * pageRows;
        const qint64 rows = std::min(pageRows, raster.height() - first);
        beginObject();
        out += "<< /Type /Page /Parent 2 0 R /Resources << >> /MediaBox [0 0 ";
        appendNumber(out, raster.width() * zoom);
        out += ' ';
        appendNumber(out, rows * zoom);
        out += "] /Contents ";
        // offsets.size() is the number of the page object just begun, so its content must be the
        // very next object begun.
        appendNumber(out, offsets.size() + 1);
        out += " 0 R >>\nendobj\n";

        // Drawn from the top left corner down, in units of the page.
        content.clear();
        // PDF counts y upward from the bottom. The matrix turns y into rows * zoom - y, so y = 0
        // is the top edge and raster rows run downward.
        content += "1 0 0 -1 0 ";
        appendNumber(content, rows * zoom);
        content += " cm\n" + pdfFillColor(style.background) + "0 0 ";
        appendNumber(content, raster.width() * zoom);
        content += ' ';
        appendNumber(content, rows * zoom);
        content += " re f\n";
        if (ink) {
            // All rectangles of a color in one path, so that a smoothing reader sees no seam
            // where two of them meet. Their right and bottom edges stop a ten-thousandth of a
            // unit short: a reader that draws without smoothing fills every pixel an edge
            // touches, and would fill the pixels beyond a rectangle's whole-unit edge too.
            content += pdfFillColor(style.foreground);
            const auto appendShort = [&content](qint64 length) {
                // A length of 8 is written as 7.9999 and 1 as 0.9999, in integers without
                // rounding. It holds for lengths from 1 up; 0 would come out as -1.9999.
                appendNumber(content, length - 1);
                content += ".9999";
            };
            forEachInkRectangle(raster, first, first + rows,
                                [&](qint64 x, qint64 y, qint64 width, qint64 height) {
                                    appendNumber(content, x * zoom);
                                    content += ' ';
                                    // Rows are counted from the top of the raster, and each page
                                    // has its own origin, so the page's first row is taken off.
                                    appendNumber(content, (y - first) * zoom);
                                    content += ' ';
                                    appendShort(width * zoom);
                                    content += ' ';
                                    appendShort(height * zoom);
                                    content += " re\n";
                                });
            content += "f\n";
        }
        // qCompress makes a zlib stream, what the Flate filter reads, after four bytes of
        // length of its own.
        const QByteArray compressed = qCompress(content, 6);
        // qCompress() returns an empty array when it fails. The std::bad_alloc is not a
        // TKelvaneError, so it passes the handler in encodeExport() and goes out without the path.
        if (compressed.size() <= 4)
            throw std::bad_alloc();
        beginObject();
        out += "<< /Length ";
        // The length counts the zlib stream alone, without the four bytes skipped and the line
        // break before "endstream".
        appendNumber(out, compressed.size() - 4);
        out += " /Filter /FlateDecode >>\nstream\n";
        out += QByteArrayView(compressed).sliced(4);
        out += "\nendstream\nendobj\n";
    }

    const qsizetype xref = out.size();
    out += "xref\n0 ";
    // One more than the objects written, because the table starts with entry 0, the head of the
    // free list.
    appendNumber(out, offsets.size() + 1);
    out += "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, as readers reach one by multiplying: ten digits of
    // offset, then ten characters that include the space before the line feed.
    for (qsizetype offset : std::as_const(offsets))
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size ";
    appendNumber(out, offsets.size() + 1);
    out += " /Root 1 0 R >>\nstartxref\n";
    appendNumber(out, xref);
    out += "\n%%EOF\n";
    return out;
}

QList<TExportFile> encodeExport(QByteArrayView document, TExportFormat format,
                                const TExportOptions &options, const QString &path,
                                const TGlyphSet &glyphs)
{
    try {
        QList<QByteArrayView> lines = artLines(document);
        // At least 1: artLines() gives one empty line for an empty document.
        const qsizetype all = lines.size();
        if (options.lineCount == 0 || options.lineCount < -1)
            throw TKelvaneError(QStringLiteral("no lines were chosen"));
        // firstLine counts from 0, while the message counts from 1 as a reader does.
        if (options.firstLine < 0 || options.firstLine >= all)
            throw TKelvaneError(QStringLiteral("line %1 is not in the document, which has %2")
                                    .arg(options.firstLine + 1)
                                    .arg(all));
        // A count of -1 takes everything to the end, and one that reaches past the last line is
        // cut there.
        lines = lines.mid(options.firstLine, options.lineCount);
        // The lines are views into the document, so its bytes must stay unchanged until the
        // pictures are encoded. The files returned hold bytes of their own.
        const TArtRaster raster(std::move(lines), glyphs);
        switch (format) {
        case TExportFormat::Png:
            return encodePngParts(raster, options.style, options.pngCompression, path);
        case TExportFormat::Svg:
            return {{path, encodeArtSvg(raster, options.style)}};
        case TExportFormat::Pdf:
            return {{path, encodeArtPdf(raster, options.style)}};
        }
        Q_UNREACHABLE();
    } catch (const TKelvaneError &error) {
        // The encoders' messages give only the reason. Here they get the path the caller asked
        // for, also when a numbered part failed.
        throw TKelvaneError(fileErrorMessage(QStringLiteral("export"), path, error.message()));
    }
}

QStringList exportArt(QByteArrayView document, TExportFormat format, const TExportOptions &options,
                      const QString &path, const TGlyphSet &glyphs)
{
    // Every part is encoded before the first is written, so art that cannot be exported touches no
    // file.
    const QList<TExportFile> files = encodeExport(document, format, options, path, glyphs);
    QStringList written;
    for (const TExportFile &file : files) {
        // A failed write throws and ends the loop: parts already written stay, later ones are not
        // tried, and the caller gets no list of names.
        writeFileAtomically(file.path, file.bytes);
        written.append(file.path);
    }
    return written;
}
