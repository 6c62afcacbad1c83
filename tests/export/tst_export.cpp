// SPDX-License-Identifier: GPL-3.0-or-later
// PNG, SVG and PDF exports of text art, each turned back into pixels by a reader this program
// does not contain (Qt's PNG reader, rsvg-convert, pdftoppm without smoothing) and compared
// pixel for pixel with the reference raster that kelvane-render draws of the same bytes.
#include "base/errors.h"
#include "common/artfixtures.h"
#include "common/scratch.h"
#include "document/utf8art.h"
#include "export/artexport.h"

#include <QBuffer>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QtEndian>

#include <cstring>

Q_DECLARE_METATYPE(TExportFormat)
Q_DECLARE_METATYPE(TExportOptions)

namespace {

const QRgb kSilver = qRgb(192, 192, 192);
const QRgb kBlack = qRgb(0, 0, 0);

// The lines [first, first + count) of the document's bytes as a document of their own (count
// -1: to the last line).
QByteArray someLines(const QByteArray &document, qsizetype first, qsizetype count)
{
    QList<QByteArray> lines;
    for (QByteArrayView line : artLines(document))
        lines.append(line.toByteArray());
    return lines.mid(first, count).join("\r\n");
}

// What kelvane-render draws of the bytes, white on black; a document taller than the
// pictures it draws is drawn in blocks of lines, stacked.
QImage renderedDocument(const QByteArray &document)
{
    static QHash<QByteArray, QImage> made;
    if (made.contains(document))
        return made.value(document);
    constexpr int kBlockLines = 2000;
    QList<QByteArray> lines;
    for (QByteArrayView line : artLines(document))
        lines.append(line.toByteArray());
    QList<QImage> blocks;
    for (qsizetype first = 0; first < lines.size(); first += kBlockLines) {
        const QString dir = TScratch::folder(QStringLiteral("reference"));
        TScratch::writeFile(dir + QStringLiteral("doc.nfo"),
                            lines.mid(first, kBlockLines).join("\r\n"));
        QProcess process;
        process.start(QStringLiteral(KELVANE_RENDER),
                      {QStringLiteral("--fg"), QStringLiteral("255,255,255"),
                       QStringLiteral("--bg"), QStringLiteral("0,0,0"),
                       dir + QStringLiteral("doc.nfo"), dir + QStringLiteral("doc.png")});
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            qFatal("kelvane-render failed: %s", process.readAllStandardError().constData());
        blocks.append(
            QImage(dir + QStringLiteral("doc.png")).convertToFormat(QImage::Format_RGB32));
    }
    QImage raster = blocks.first();
    if (blocks.size() > 1) {
        raster = QImage(blocks.first().width(), int(lines.size()) * 12, QImage::Format_RGB32);
        int top = 0;
        for (const QImage &block : std::as_const(blocks)) {
            if (block.width() != raster.width())
                qFatal("the blocks of a tall document must be equally wide");
            for (int y = 0; y < block.height(); ++y)
                std::memcpy(raster.scanLine(top + y), block.constScanLine(y),
                            std::size_t(block.bytesPerLine()));
            top += block.height();
        }
    }
    made.insert(document, raster);
    return raster;
}

// The reference raster of the lines [firstLine, firstLine + lineCount) of a rendered
// document in the two colors, each pixel made a zoom x zoom square.
QImage referenceRaster(const QImage &rendered, QRgb fg, QRgb bg, int zoom, int firstLine = 0,
                       int lineCount = -1)
{
    if (lineCount < 0)
        lineCount = rendered.height() / 12 - firstLine;
    QImage raster = rendered.copy(0, firstLine * 12, rendered.width(), lineCount * 12);
    for (int y = 0; y < raster.height(); ++y) {
        auto *scan = reinterpret_cast<QRgb *>(raster.scanLine(y));
        for (int x = 0; x < raster.width(); ++x)
            scan[x] = (scan[x] & 0xFFFFFF) == 0xFFFFFF ? fg : bg;
    }
    return raster.scaled(raster.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Runs a converter; an empty string when it ran well, else what went wrong.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return program + QStringLiteral(" failed: ")
            + QString::fromLocal8Bit(process.readAllStandardError());
    return QString();
}

QString missingConverter(TExportFormat format)
{
    if (format == TExportFormat::Svg
        && QStandardPaths::findExecutable(QStringLiteral("rsvg-convert")).isEmpty())
        return QStringLiteral("rsvg-convert (librsvg2-bin) is not installed");
    if (format == TExportFormat::Pdf
        && QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        return QStringLiteral("pdftoppm (poppler-utils) is not installed");
    return QString();
}

// The pictures of an exported file, read back by a reader of its format: one picture, or one
// per page of a PDF. Fails the test when the reader fails.
QList<QImage> readBack(TExportFormat format, const QString &path)
{
    const QString dir = TScratch::folder(QStringLiteral("readback"));
    QString error;
    QStringList pictures;
    switch (format) {
    case TExportFormat::Png:
        pictures = {path};
        break;
    case TExportFormat::Svg:
        // At the size the file asks for: its width and height attributes.
        error = run(QStringLiteral("rsvg-convert"),
                    {QStringLiteral("-f"), QStringLiteral("png"), QStringLiteral("-o"),
                     dir + QStringLiteral("svg.png"), path});
        pictures = {dir + QStringLiteral("svg.png")};
        break;
    case TExportFormat::Pdf: {
        // 72 dots per inch: a unit of the page is a pixel.
        error = run(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-aa"),
                     QStringLiteral("no"), QStringLiteral("-aaVector"), QStringLiteral("no"),
                     QStringLiteral("-png"), path, dir + QStringLiteral("page")});
        const QStringList pages = QDir(dir).entryList({QStringLiteral("page-*.png")}, QDir::Files);
        // page-1.png ... page-N.png, numbered with as many digits as the last page needs.
        for (int page = 1; page <= pages.size(); ++page) {
            for (const QString &name : pages) {
                if (name.mid(5).chopped(4).toInt() == page)
                    pictures.append(dir + name);
            }
        }
        break;
    }
    }
    if (!error.isEmpty())
        qFatal("%s", qPrintable(error));
    QList<QImage> images;
    for (const QString &picture : std::as_const(pictures)) {
        QImage image(picture);
        if (image.isNull())
            qFatal("%s cannot be read back", qPrintable(picture));
        images.append(image.convertToFormat(QImage::Format_RGB32));
    }
    return images;
}

// Empty when the pictures are equal, else where and how they differ; both are kept in the
// scratch folder then.
QString difference(const QImage &actual, const QImage &expected)
{
    QString found;
    if (actual.size() != expected.size()) {
        found = QStringLiteral("the picture is %1 x %2 pixels, the reference %3 x %4")
                    .arg(actual.width())
                    .arg(actual.height())
                    .arg(expected.width())
                    .arg(expected.height());
    } else {
        for (int y = 0; y < actual.height() && found.isEmpty(); ++y) {
            for (int x = 0; x < actual.width(); ++x) {
                const QRgb a = actual.pixel(x, y) & 0xFFFFFF;
                const QRgb e = expected.pixel(x, y) & 0xFFFFFF;
                if (a != e) {
                    found = QStringLiteral("pixel %1,%2 is #%3, the reference has #%4")
                                .arg(x)
                                .arg(y)
                                .arg(a, 6, 16, QLatin1Char('0'))
                                .arg(e, 6, 16, QLatin1Char('0'));
                    break;
                }
            }
        }
    }
    if (!found.isEmpty()) {
        actual.save(QStringLiteral("actual.png"));
        expected.save(QStringLiteral("expected.png"));
    }
    return found;
}

struct TPngHeader
{
    int bitDepth = 0;
    int colorType = 0;
    QList<QRgb> palette;
};

// The header and palette of a PNG, read from its chunks.
TPngHeader pngHeader(const QByteArray &png)
{
    TPngHeader header;
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        const QByteArray data = png.mid(at + 8, length);
        if (type == "IHDR") {
            header.bitDepth = quint8(data[8]);
            header.colorType = quint8(data[9]);
        } else if (type == "PLTE") {
            for (qsizetype i = 0; i + 2 < data.size(); i += 3)
                header.palette.append(
                    qRgb(quint8(data[i]), quint8(data[i + 1]), quint8(data[i + 2])));
        }
        at += 12 + length;
    }
    return header;
}

using TArtFixtures::allBytesInRows;

// Tall art: lines of four cells, each line different, and a vertical line through all of
// them that the vector formats draw as long rectangles (which must end at a page's or
// picture's last line). Each line takes six bytes with its line break.
constexpr int kTallLines = 2731;
QByteArray tallArt(int lines)
{
    QByteArray bytes;
    for (int line = 0; line < lines; ++line) {
        if (line > 0)
            bytes += "\r\n";
        bytes += "\xB3";
        bytes += char(0x21 + line % 90);
        bytes += line % 3 == 0 ? "\xDB\xB1" : "\xDC ";
    }
    return bytes;
}

} // namespace

class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void exportsDrawTheReferenceRaster_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<qsizetype>("firstLine");
        QTest::addColumn<qsizetype>("lineCount");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QRgb>("fg");
        QTest::addColumn<QRgb>("bg");
        QTest::addColumn<TExportFormat>("format");

        const std::optional<TUtf8Art> utf8
            = asCp437Art("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 \xE2\x96\x84\xE2\x96\x80\n"
                         "\xE2\x95\x91\xE2\x96\x93\xE2\x95\x91 \xE2\x96\x92\xE2\x96\x91\n"
                         "\xE2\x95\x9A\xE2\x95\x90\xE2\x95\x9D \xE2\x98\xBA\xE2\x99\xA6\n");
        QVERIFY(utf8.has_value());
        QByteArray wide;
        for (int cell = 0; cell < 300; ++cell)
            wide += "\xDB\xB0\xC4\xB2 xX\xCD"[cell % 8];
        wide += "\r\n\xDF\xDC";
        QByteArray controls;
        for (int code = 1; code < 32; ++code) {
            if (code != '\t' && code != '\n' && code != '\r')
                controls += char(code);
        }
        controls += QByteArray("\x7F\r\n\x00\xFF\x01", 6);
        struct TDocument
        {
            const char *name;
            QByteArray bytes;
            qsizetype firstLine = 0;
            qsizetype lineCount = -1;
        };
        const QByteArray boxes("\xC9\xCD\xCD\xD1\xCD\xCD\xBB \xDA\xC4\xC4\xC2\xC4\xC4\xBF\r\n"
                               "\xBA  \xB3  \xBA \xB3  \xBA  \xB3\r\n"
                               "\xC7\xC4\xC4\xC5\xC4\xC4\xB6 \xC6\xCD\xCD\xCE\xCD\xCD\xB5\r\n"
                               "\xBA  \xB3  \xBA \xB3  \xBA  \xB3\r\n"
                               "\xC8\xCD\xCD\xCF\xCD\xCD\xBC \xC0\xC4\xC4\xD0\xC4\xC4\xD9");
        const QList<TDocument> documents = {
            {"box joins", boxes},
            {"box joins, lines 2-4 on screen", boxes, 1, 3},
            {"box joins, the last line on screen", boxes, 4, 1},
            {"shades and blocks",
             "\xB0\xB0\xB0\xB1\xB1\xB1\xB2\xB2\xB2\xDB\xDB\xDB\xDC\xDF\xDD\xDE\r\n"
             "\xB0\xB0\xB0\xB1\xB1\xB1\xB2\xB2\xB2\xDB\xDB\xDB\xDF\xDC\xDE\xDD\r\n"
             "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB"},
            {"a tab", "\xDB\tA\tB\r\n1234567\t\xDB\r\n\t\t\xB3"},
            {"control pictures, NUL and 0xFF", controls},
            {"all 256 bytes", allBytesInRows()},
            {"a wide line", wide},
            {"UTF-8 art", utf8->cp437},
            {"empty", QByteArray()},
        };
        struct TStyle
        {
            const char *name;
            QRgb fg, bg;
        };
        const QList<TStyle> styles = {
            {"plain", kSilver, kBlack},
            {"inverted", kBlack, kSilver},
            {"odd colors", qRgb(1, 128, 254), qRgb(37, 200, 3)},
        };
        const QList<std::pair<const char *, TExportFormat>> formats = {
            {"PNG", TExportFormat::Png}, {"SVG", TExportFormat::Svg}, {"PDF", TExportFormat::Pdf}};
        for (const auto &[formatName, format] : formats) {
            for (const TDocument &document : documents) {
                for (int zoom = 1; zoom <= 2; ++zoom) {
                    for (const TStyle &style : styles) {
                        QTest::addRow("%s, %s, %dx, %s", formatName, document.name, zoom,
                                      style.name)
                            << document.bytes << document.firstLine << document.lineCount << zoom
                            << style.fg << style.bg << format;
                    }
                }
            }
        }
    }
    void exportsDrawTheReferenceRaster()
    {
        QFETCH(QByteArray, document);
        QFETCH(qsizetype, firstLine);
        QFETCH(qsizetype, lineCount);
        QFETCH(int, zoom);
        QFETCH(QRgb, fg);
        QFETCH(QRgb, bg);
        QFETCH(TExportFormat, format);
        if (const QString missing = missingConverter(format); !missing.isEmpty())
            QSKIP(qPrintable(missing));

        // The lines exported are drawn as a document of their own: the picture is as wide as
        // the widest of them.
        const QImage reference = referenceRaster(
            renderedDocument(someLines(document, firstLine, lineCount)), fg, bg, zoom);
        const QString path = TScratch::folder(QStringLiteral("export")) + QStringLiteral("art.x");
        const TExportOptions options {{fg, bg, zoom}, firstLine, lineCount};
        const QList<TExportFile> files = encodeExport(document, format, options, path);
        QCOMPARE(files.size(), 1);
        QCOMPARE(files[0].path, path);
        TScratch::writeFile(path, files[0].bytes);
        const QList<QImage> pictures = readBack(format, path);
        QCOMPARE(pictures.size(), 1);
        const QString differs = difference(pictures[0], reference);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));

        // Art that draws nothing has one color.
        bool ink = false;
        for (int y = 0; y < reference.height() && !ink; ++y) {
            for (int x = 0; x < reference.width() && !ink; ++x)
                ink = (reference.pixel(x, y) & 0xFFFFFF) != (bg & 0xFFFFFF);
        }
        const QByteArray &bytes = files[0].bytes;
        if (format == TExportFormat::Png) {
            // The raster as a picture in memory is the same.
            const QList<QByteArrayView> lines = artLines(document).mid(firstLine, lineCount);
            const QImage inMemory = TArtRaster(lines, displayFontGlyphs()).image(fg, bg, zoom);
            const QString differsInMemory = difference(inMemory, reference);
            QVERIFY2(differsInMemory.isEmpty(), qPrintable(differsInMemory));
            // Just the colors used, at the smallest bit depth, and fewer bytes than the same
            // picture written by Qt as an indexed picture (8 bits a pixel).
            const TPngHeader header = pngHeader(bytes);
            QCOMPARE(header.colorType, 3);
            QCOMPARE(header.bitDepth, 1);
            QCOMPARE(header.palette, ink ? QList<QRgb>({bg, fg}) : QList<QRgb>({bg}));
            QByteArray qtPng;
            QBuffer buffer(&qtPng);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QImageWriter writer(&buffer, "png");
            QVERIFY(writer.write(reference.convertToFormat(QImage::Format_Indexed8)));
            QVERIFY2(bytes.size() < qtPng.size(),
                     qPrintable(QStringLiteral("%1 bytes, Qt's 8-bit picture %2")
                                    .arg(bytes.size())
                                    .arg(qtPng.size())));
        } else if (format == TExportFormat::Svg) {
            // Rectangles in one path per color over the background: no text, no fonts.
            QVERIFY(bytes.contains("shape-rendering=\"crispEdges\""));
            QVERIFY(bytes.contains(QByteArray("viewBox=\"0 0 ")
                                   + QByteArray::number(reference.width() / zoom) + ' '
                                   + QByteArray::number(reference.height() / zoom) + '"'));
            QCOMPARE(bytes.count("<path "), ink ? 1 : 0);
            QCOMPARE(bytes.count("<rect "), 1);
            QVERIFY(!bytes.contains("<text") && !bytes.contains("font"));
        }
    }

    // Art taller than a PNG may be goes into numbered pictures, and taller than a PDF page
    // may be onto several pages, each broken at a line boundary and as tall as it may be.
    void tallArtIsSplitAtLines_data()
    {
        QTest::addColumn<TExportFormat>("format");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QList<int>>("linesPerPart");
        // A PNG takes 32767 / 12 = 2730 lines at 1x, 1365 at 2x; a PDF page 14400 / 12.
        QTest::newRow("PNG, 1x, one line too many")
            << TExportFormat::Png << 1 << 2731 << QList<int>({2730, 1});
        QTest::newRow("PNG, 1x, just fits")
            << TExportFormat::Png << 1 << 2730 << QList<int>({2730});
        QTest::newRow("PNG, 2x") << TExportFormat::Png << 2 << 2731 << QList<int>({1365, 1365, 1});
        QTest::newRow("PDF, 1x") << TExportFormat::Pdf << 1 << 2731
                                 << QList<int>({1200, 1200, 331});
        QTest::newRow("PDF, 1x, just fits")
            << TExportFormat::Pdf << 1 << 1200 << QList<int>({1200});
        QTest::newRow("PDF, 3x") << TExportFormat::Pdf << 3 << 900 << QList<int>({400, 400, 100});
    }
    void tallArtIsSplitAtLines()
    {
        QFETCH(TExportFormat, format);
        QFETCH(int, zoom);
        QFETCH(int, lines);
        QFETCH(QList<int>, linesPerPart);
        if (const QString missing = missingConverter(format); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        // Each a part of the same document, drawn once.
        const QByteArray all = tallArt(kTallLines);
        const QByteArray document = all.first(qsizetype(lines) * 6 - 2);
        const QString folder = TScratch::folder(QStringLiteral("tall"));
        const QString path = folder
            + (format == TExportFormat::Png ? QStringLiteral("tall.art.png")
                                            : QStringLiteral("tall.pdf"));
        const QStringList written = exportArt(document, format, {{kSilver, kBlack, zoom}}, path);

        QList<QImage> pictures;
        if (format == TExportFormat::Png && linesPerPart.size() > 1) {
            QStringList expected;
            for (int part = 1; part <= linesPerPart.size(); ++part) {
                expected.append(folder + QStringLiteral("tall.art-%1.png").arg(part));
                pictures += readBack(format, expected.last());
            }
            QCOMPARE(written, expected);
        } else {
            QCOMPARE(written, QStringList {path});
            pictures = readBack(format, path);
        }
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), written.size());
        QCOMPARE(pictures.size(), linesPerPart.size());
        int first = 0;
        for (qsizetype part = 0; part < pictures.size(); ++part) {
            const QImage reference = referenceRaster(renderedDocument(all), kSilver, kBlack, zoom,
                                                     first, linesPerPart[part]);
            const QString differs = difference(pictures[part], reference);
            QVERIFY2(differs.isEmpty(),
                     qPrintable(QStringLiteral("part %1: %2").arg(part + 1).arg(differs)));
            first += linesPerPart[part];
        }
    }

    // What cannot be exported so is refused before anything is written, saying which file
    // and why.
    void refusedBeforeWriting_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<TExportFormat>("format");
        QTest::addColumn<TExportOptions>("options");
        QTest::addColumn<QString>("reason");
        const QByteArray pngWide(32768 / 8, '\xDB');
        const QByteArray pdfWide(14408 / 8, '\xDB');
        QTest::newRow("a line wider than a PNG")
            << pngWide << TExportFormat::Png << TExportOptions() << "at most 32767 pixels";
        QTest::newRow("a line wider than a PNG at 2x")
            << QByteArray(2048, 'x') << TExportFormat::Png << TExportOptions {{kSilver, kBlack, 2}}
            << "32768 x 24 pixels at 2x";
        QTest::newRow("a line wider than a PDF page")
            << pdfWide << TExportFormat::Pdf << TExportOptions() << "at most 14400 units wide";
        QTest::newRow("zoom 0") << QByteArray("x") << TExportFormat::Svg
                                << TExportOptions {{kSilver, kBlack, 0}} << "from 1 to 64, not 0";
        QTest::newRow("zoom 65") << QByteArray("x") << TExportFormat::Pdf
                                 << TExportOptions {{kSilver, kBlack, 65}} << "not 65";
        QTest::newRow("lines beyond the document")
            << QByteArray("a\r\nb") << TExportFormat::Png
            << TExportOptions {{kSilver, kBlack, 1}, 2, 1} << "not in the document";
        QTest::newRow("no lines") << QByteArray("a\r\nb") << TExportFormat::Svg
                                  << TExportOptions {{kSilver, kBlack, 1}, 0, 0}
                                  << "no lines were chosen";
    }
    void refusedBeforeWriting()
    {
        QFETCH(QByteArray, document);
        QFETCH(TExportFormat, format);
        QFETCH(TExportOptions, options);
        QFETCH(QString, reason);
        const QString folder = TScratch::folder(QStringLiteral("refused"));
        const QString path = folder + QStringLiteral("art.out");
        try {
            exportArt(document, format, options, path);
            QFAIL("the export was not refused");
        } catch (const TKelvaneError &error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("Cannot export \"%1\": ").arg(path))
                         && error.message().contains(reason),
                     qPrintable(error.message()));
        }
        QVERIFY(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    // A write that fails names the file and the reason and leaves what stood at the name; the
    // parts of a split PNG written before it are whole pictures.
    void failedWriteBreaksNoFile()
    {
        const QString folder = TScratch::folder(QStringLiteral("failed"));
        QVERIFY(QDir().mkdir(folder + QStringLiteral("art-2.png")));
        TScratch::writeFile(folder + QStringLiteral("art-1.png"), "old");
        const QByteArray document = tallArt(kTallLines);
        try {
            exportArt(document, TExportFormat::Png, {}, folder + QStringLiteral("art.png"));
            QFAIL("the export did not fail");
        } catch (const TFileError &error) {
            QVERIFY2(error.message().startsWith(
                         QStringLiteral("Cannot write \"%1art-2.png\": ").arg(folder)),
                     qPrintable(error.message()));
        }
        QVERIFY(QFileInfo(folder + QStringLiteral("art-2.png")).isDir());
        const QString differs
            = difference(readBack(TExportFormat::Png, folder + QStringLiteral("art-1.png"))[0],
                         referenceRaster(renderedDocument(document), kSilver, kBlack, 1, 0, 2730));
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("art-1.png"), QStringLiteral("art-2.png")}));

        const QString missing = folder + QStringLiteral("no such folder/art.svg");
        try {
            exportArt("x", TExportFormat::Svg, {}, missing);
            QFAIL("the export did not fail");
        } catch (const TFileError &error) {
            QVERIFY2(
                error.message().startsWith(QStringLiteral("Cannot write \"%1\": ").arg(missing)),
                qPrintable(error.message()));
        }
    }

    void formatOfFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("format"); // -1: none
        QTest::newRow("png") << "a/b.c/art.png" << int(TExportFormat::Png);
        QTest::newRow("SVG") << "ART.SVG" << int(TExportFormat::Svg);
        QTest::newRow("Pdf") << "art.Pdf" << int(TExportFormat::Pdf);
        QTest::newRow("other") << "art.nfo" << -1;
        QTest::newRow("none") << "png" << -1;
    }
    void formatOfFileName()
    {
        QFETCH(QString, name);
        QFETCH(int, format);
        const std::optional<TExportFormat> found = exportFormatOfFile(name);
        QCOMPARE(found ? int(*found) : -1, format);
    }
};

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
