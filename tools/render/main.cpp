// SPDX-License-Identifier: GPL-3.0-or-later
// Reference raster: draws a document's bytes through the glyph source into a PNG, one 8 x 12
// cell per byte, with nothing of Qt's text layout or fonts in between, so that what the text
// area shows can be compared with it pixel for pixel. It also draws the small pictures file
// managers show for .nfo and .diz files (--thumbnail, run through kelvane.thumbnailer).
#include "font/glyphsource.h"
#include "platform/errors.h"

#include <QColor>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kTabCells = 8;
constexpr int kMaxSide = 32767;

// A thumbnail shows the art at the top of a file, so it reads no more than the start of it,
// however large the file is, and draws at most a screenful and a half of the usual 80 columns.
constexpr qint64 kThumbnailReadLimit = 64 * 1024;
constexpr int kThumbnailLines = 100;
constexpr int kThumbnailColumns = 80;
constexpr int kMaxThumbnailSide = 4096;

// The document's lines as the text area makes them: CR LF, a lone CR and a lone LF each end a
// line, so "a\r\n" is two lines, the second one empty.
QList<QByteArrayView> splitLines(QByteArrayView bytes)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(bytes.sliced(start, i - start));
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    lines.append(bytes.sliced(start));
    return lines;
}

int cellCount(QByteArrayView line)
{
    int cells = 0;
    for (char c : line)
        cells = c == '\t' ? (cells / kTabCells + 1) * kTabCells : cells + 1;
    return cells;
}

QColor parseColor(const QString &text)
{
    static const QRegularExpression rgb(QStringLiteral("^(\\d{1,3}),(\\d{1,3}),(\\d{1,3})$"));
    const QRegularExpressionMatch match = rgb.match(text.simplified().remove(QLatin1Char(' ')));
    if (match.hasMatch()) {
        const int r = match.captured(1).toInt();
        const int g = match.captured(2).toInt();
        const int b = match.captured(3).toInt();
        if (r <= 255 && g <= 255 && b <= 255)
            return QColor(r, g, b);
    }
    if (text.startsWith(QLatin1Char('#')) && text.size() == 7) {
        const QColor color = QColor::fromString(text);
        if (color.isValid())
            return color;
    }
    throw TKelvaneError(
        QStringLiteral("\"%1\" is no color: give R,G,B (0-255 each) or #rrggbb.").arg(text));
}

QSize parseSize(const QString &text)
{
    static const QRegularExpression size(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
    const QRegularExpressionMatch match = size.match(text);
    if (match.hasMatch()) {
        const int w = match.captured(1).toInt();
        const int h = match.captured(2).toInt();
        if (w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide)
            return QSize(w, h);
    }
    throw TKelvaneError(QStringLiteral("\"%1\" is no image size: give WIDTHxHEIGHT in pixels, "
                                       "1 to %2 each.")
                            .arg(text)
                            .arg(kMaxSide));
}

QImage render(const QList<QByteArrayView> &lines, const TGlyphSet &glyphs, QColor fg, QColor bg,
              QSize size)
{
    if (!size.isValid()) {
        int cells = 1; // an empty document still makes a (blank) picture
        for (QByteArrayView line : lines)
            cells = std::max(cells, cellCount(line));
        const qint64 width = qint64(cells) * TGlyphSet::kWidth;
        const qint64 height = qint64(lines.size()) * TGlyphSet::kHeight;
        if (width > kMaxSide || height > kMaxSide)
            throw TKelvaneError(QStringLiteral("The document needs a picture of %1 x %2 pixels; "
                                               "at most %3 x %3 can be drawn.")
                                    .arg(width)
                                    .arg(height)
                                    .arg(kMaxSide));
        size = QSize(int(width), int(height));
    }
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        throw TKelvaneError(QStringLiteral("Not enough memory for the picture."));
    image.fill(bg);
    const QRgb ink = fg.rgb();
    for (qsizetype lineIndex = 0; lineIndex < lines.size(); ++lineIndex) {
        const int top = int(lineIndex) * TGlyphSet::kHeight;
        if (top >= image.height())
            break;
        int cell = 0;
        for (char c : lines.at(lineIndex)) {
            const int code = quint8(c);
            if (code == '\t') {
                cell = (cell / kTabCells + 1) * kTabCells;
                continue;
            }
            const int left = cell++ * TGlyphSet::kWidth;
            if (left >= image.width())
                break;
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

int parseThumbnailSide(const QString &text)
{
    bool ok = false;
    const int side = text.toInt(&ok);
    if (!ok || side < 1 || side > kMaxThumbnailSide)
        throw TKelvaneError(QStringLiteral("\"%1\" is no thumbnail size: give the longest side in "
                                           "pixels, 1 to %2.")
                                .arg(text)
                                .arg(kMaxThumbnailSide));
    return side;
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

// The first lines that draw anything (blank lines at the top are left out), each cut at 80
// columns, without their blank margins, fitted into a side x side square.
QImage thumbnail(QByteArrayView head, const TGlyphSet &glyphs, QColor fg, QColor bg, int side)
{
    QList<QByteArrayView> lines = splitLines(head);
    const auto firstDrawn = std::find_if(
        lines.cbegin(), lines.cend(), [&glyphs](auto line) { return !isBlankLine(line, glyphs); });
    lines = lines.mid(firstDrawn - lines.cbegin(), kThumbnailLines);
    int cells = 1;
    for (QByteArrayView line : lines)
        cells = std::max(cells, std::min(cellCount(line), kThumbnailColumns));
    const QSize size(cells * TGlyphSet::kWidth,
                     std::max(1, int(lines.size())) * TGlyphSet::kHeight);
    return fitInSquare(cropToInk(render(lines, glyphs, fg, bg, size), bg), bg, side);
}

TGlyphSet builtInGlyphs()
{
    QList<TGlyphSource> sources;
    for (const char *name : {"ascii.glyphs", "extended.glyphs"}) {
        QFile file(QStringLiteral(":/glyphs/") + QLatin1String(name));
        if (file.open(QIODevice::ReadOnly))
            sources.append({QLatin1String(name), file.readAll()});
    }
    return parseGlyphSource(sources);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvane-render"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KELVANE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Draws a document's bytes in the display font's glyphs into a PNG picture: one\n"
        "8 x 12 cell per byte, lines 12 pixels apart, tabs to the next multiple of 8\n"
        "cells, NUL and 0xFF blank. The picture is as wide as the widest line and 12\n"
        "pixels high per line, unless --size is given.\n"
        "With --thumbnail, draws only the start of the document: its first 100 lines that\n"
        "are not blank at the top (read from the first 64 KiB), 80 columns wide, without\n"
        "blank margins, scaled to fit a square of the size given (its longest side is\n"
        "that size)."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption fgOption(
        QStringLiteral("fg"), QStringLiteral("Text color, R,G,B or #rrggbb (default 192,192,192)."),
        QStringLiteral("R,G,B"), QStringLiteral("192,192,192"));
    const QCommandLineOption bgOption(
        QStringLiteral("bg"), QStringLiteral("Background color, R,G,B or #rrggbb (default 0,0,0)."),
        QStringLiteral("R,G,B"), QStringLiteral("0,0,0"));
    const QCommandLineOption sizeOption(
        QStringLiteral("size"),
        QStringLiteral("Fixed picture size; text beyond it is cut off, room left over is "
                       "background."),
        QStringLiteral("WIDTHxHEIGHT"));
    const QCommandLineOption glyphsOption(
        QStringLiteral("glyphs"),
        QStringLiteral("Glyph source file to draw with instead of the built-in glyphs "
                       "(may be repeated)."),
        QStringLiteral("FILE"));
    const QCommandLineOption thumbnailOption(
        QStringLiteral("thumbnail"),
        QStringLiteral("Draw a thumbnail of the document's start, SIZE pixels on its "
                       "longest side."),
        QStringLiteral("SIZE"));
    parser.addOptions({fgOption, bgOption, sizeOption, glyphsOption, thumbnailOption});
    parser.addPositionalArgument(QStringLiteral("document"), QStringLiteral("The file to draw."));
    parser.addPositionalArgument(QStringLiteral("picture"), QStringLiteral("The PNG to write."));
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2) {
        std::fputs("kelvane-render: give one document and one picture file (see --help)\n", stderr);
        return 2;
    }
    try {
        const QColor fg = parseColor(parser.value(fgOption));
        const QColor bg = parseColor(parser.value(bgOption));
        const QSize size = parser.isSet(sizeOption) ? parseSize(parser.value(sizeOption)) : QSize();
        const int thumbnailSide
            = parser.isSet(thumbnailOption) ? parseThumbnailSide(parser.value(thumbnailOption)) : 0;
        if (thumbnailSide > 0 && size.isValid())
            throw TKelvaneError(QStringLiteral("Give either --size or --thumbnail."));
        const TGlyphSet glyphs = parser.isSet(glyphsOption)
            ? parseGlyphSourceFiles(parser.values(glyphsOption))
            : builtInGlyphs();

        QFile document(positional.at(0));
        if (!document.open(QIODevice::ReadOnly))
            throw TFileError(fileErrorMessage(QStringLiteral("read"), document.fileName(),
                                              document.errorString()));
        const QByteArray bytes
            = thumbnailSide > 0 ? document.read(kThumbnailReadLimit) : document.readAll();
        const QImage image = thumbnailSide > 0 ? thumbnail(bytes, glyphs, fg, bg, thumbnailSide)
                                               : render(splitLines(bytes), glyphs, fg, bg, size);
        QImageWriter writer(positional.at(1), "png");
        if (!writer.write(image))
            throw TFileError(
                fileErrorMessage(QStringLiteral("write"), positional.at(1), writer.errorString()));
    } catch (const TKelvaneError &error) {
        std::fprintf(stderr, "kelvane-render: %s\n", error.what());
        return 1;
    }
    return 0;
}
