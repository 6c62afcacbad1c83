// SPDX-License-Identifier: GPL-3.0-or-later
// Reference raster: draws a document's bytes through the glyph source into a PNG, one 8 x 12
// cell per byte, with nothing of Qt's text layout or fonts in between, so that what the text
// area shows can be compared with it pixel for pixel.
#include "font/glyphsource.h"
#include "platform/errors.h"

#include <QColor>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kTabCells = 8;
constexpr int kMaxSide = 32767;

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

QImage render(QByteArrayView bytes, const TGlyphSet &glyphs, QColor fg, QColor bg, QSize size)
{
    const QList<QByteArrayView> lines = splitLines(bytes);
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
        "pixels high per line, unless --size is given."));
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
    parser.addOptions({fgOption, bgOption, sizeOption, glyphsOption});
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
        const TGlyphSet glyphs = parser.isSet(glyphsOption)
            ? parseGlyphSourceFiles(parser.values(glyphsOption))
            : builtInGlyphs();

        QFile document(positional.at(0));
        if (!document.open(QIODevice::ReadOnly))
            throw TFileError(fileErrorMessage(QStringLiteral("read"), document.fileName(),
                                              document.errorString()));
        const QByteArray bytes = document.readAll();
        const QImage image = render(bytes, glyphs, fg, bg, size);
        QImageWriter writer(positional.at(1), "png");
        if (!writer.write(image))
            throw TFileError(fileErrorMessage(QStringLiteral("write"), positional.at(1),
                                              writer.errorString()));
    } catch (const TKelvaneError &error) {
        std::fprintf(stderr, "kelvane-render: %s\n", error.what());
        return 1;
    }
    return 0;
}
