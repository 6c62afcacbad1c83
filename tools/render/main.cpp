// SPDX-License-Identifier: GPL-3.0-or-later
// Reference raster: draws a document's cells through the glyph source into a PNG, so that what
// the text area shows can be compared with it pixel for pixel. It also draws the small
// pictures file managers show for .nfo and .diz files (--thumbnail, run through
// kelvane.thumbnailer).
#include "textpicture.h"

#include "document/textloader.h"
#include "export/artraster.h"
#include "font/glyphsource.h"
#include "platform/atomicwrite.h"
#include "base/errors.h"
#include "platform/filename.h"

#include <QBuffer>
#include <QColor>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QImageWriter>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A thumbnail shows the art at the top of a file, so it reads no more than the start of it,
// however large the file is.
constexpr qsizetype kThumbnailReadLimit = 64 * 1024;
// Glyph source files are a few hundred KiB.
constexpr qsizetype kMaxGlyphFileSize = 16 * 1024 * 1024;

// The arguments by their bytes, so that a name that is not UTF-8 still reaches its file.
QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << fileNameFromBytes(QByteArray(argv[i]));
    return arguments;
}

// Up to max bytes from the start of the file, opened by its name's bytes. A FIFO is waited
// for and read as it comes, as a shell's pipe is.
QByteArray readFile(const QString &path, qsizetype max)
{
    const int file = ::open(fileNameBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (file < 0)
        throw TFileError(fileErrorMessage(QStringLiteral("read"), path, errno), errno);
    QByteArray bytes;
    qsizetype got = 0;
    while (got < max) {
        bytes.resize(std::min(max, std::max<qsizetype>(got * 2, 64 * 1024)));
        const ssize_t n = ::read(file, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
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
        if (w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide)
            return QSize(w, h);
    }
    throw TKelvaneError(QStringLiteral("\"%1\" is no image size: give WIDTHxHEIGHT in pixels, "
                                       "1 to %2 each.")
                            .arg(text)
                            .arg(kMaxPictureSide));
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

TGlyphSet readGlyphs(const QStringList &paths)
{
    QList<TGlyphSource> sources;
    if (paths.isEmpty()) {
        for (const char *name : {"ascii.glyphs", "extended.glyphs"}) {
            QFile file(QStringLiteral(":/glyphs/") + QLatin1String(name));
            if (file.open(QIODevice::ReadOnly))
                sources.append({QLatin1String(name), file.readAll()});
        }
    }
    for (const QString &path : paths) {
        const QByteArray bytes = readFile(path, kMaxGlyphFileSize + 1);
        if (bytes.size() > kMaxGlyphFileSize)
            throw TFileError(TFileReader::tooLargeMessage(path, kMaxGlyphFileSize,
                                                          QStringLiteral("a glyph source")));
        sources.append({path, bytes});
    }
    return parseGlyphSource(sources);
}

void writePng(const QImage &image, const QString &path)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        throw TFileError(fileErrorMessage(QStringLiteral("write"), path, writer.errorString()));
    writeFileAtomically(path, png);
}

// The message for a document larger than the largest picture, with what was drawn of it.
QString cutMessage(const TTextPicture &picture)
{
    const int columns = picture.image.width() / TGlyphSet::kWidth;
    const int lines = picture.image.height() / TGlyphSet::kHeight;
    return QStringLiteral("the document needs a picture of %1 x %2 pixels, more than the %3 x %3 "
                          "that can be drawn: lines were cut, the picture shows the %4 %5 and %6 "
                          "%7 that fit.")
        .arg(picture.needed.width())
        .arg(picture.needed.height())
        .arg(kMaxPictureSide)
        .arg(columns)
        .arg(columns == 1 ? QStringLiteral("column") : QStringLiteral("columns"))
        .arg(lines)
        .arg(lines == 1 ? QStringLiteral("line") : QStringLiteral("lines"));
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
        "cells, NUL and 0xFF blank. UTF-8 text art is drawn as the code page 437 bytes\n"
        "it stands for, as the program shows it. The picture is as wide as the widest\n"
        "line and 12 pixels high per line, unless --size is given; a document larger than\n"
        "32767 x 32767 pixels is cut to the whole cells that fit, with a warning.\n"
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
    parser.process(argumentsOf(argc, argv));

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
        const TGlyphSet glyphs = readGlyphs(parser.values(glyphsOption));

        const QString &document = positional.at(0);
        if (thumbnailSide > 0) {
            const QByteArray start = readFile(document, kThumbnailReadLimit);
            const QByteArray cells = documentCells(start, start.size() < kThumbnailReadLimit);
            writePng(drawThumbnail(cells, glyphs, fg, bg, thumbnailSide), positional.at(1));
            return 0;
        }
        const QByteArray bytes = readFile(document, TTextLoader::kMaxFileSize + 1);
        if (bytes.size() > TTextLoader::kMaxFileSize)
            throw TFileError(TTextLoader::tooLargeMessage(document, TTextLoader::kMaxFileSize));
        const QByteArray cells = documentCells(bytes);
        const TTextPicture picture = drawText(artLines(cells), glyphs, fg, bg, size);
        writePng(picture.image, positional.at(1));
        if (picture.cut)
            std::fprintf(stderr, "kelvane-render: %s\n", cutMessage(picture).toUtf8().constData());
    } catch (const TKelvaneError &error) {
        // A name that is not UTF-8 is shown by its bytes, as it was typed.
        std::fprintf(stderr, "kelvane-render: %s\n", fileNameBytes(error.message()).constData());
        return 1;
    }
    return 0;
}
