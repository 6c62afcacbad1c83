// SPDX-License-Identifier: GPL-3.0-or-later
// What the text area shows in the registered display font, compared pixel for pixel with the
// reference raster of the same bytes at every zoom: a gap between cells, a shifted line, a
// pixel enlarged more than its neighbours or a glyph from another font all show up as pixels
// that differ.
#include "app/textarea/textarea.h"
#include "common/artfixtures.h"
#include "common/scratch.h"
#include "displayfont/nfofont.h"
#include "export/artraster.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QScrollBar>
#include <QTest>

#include <cmath>

namespace {

const QRgb kBackground = qRgb(0, 0, 0);

using TArtFixtures::allBytesInRows;

// The reference raster of the document through another table than code page 437, drawn here
// (the render tool draws code page 437) in the text area's colors.
QImage referenceRaster(const QByteArray &document, TTextEncoding table)
{
    const TArtRaster raster(artLines(document), displayFontGlyphs(table));
    return raster.image(qRgb(192, 192, 192), kBackground);
}

QImage referenceRaster(const QByteArray &document)
{
    static QHash<QByteArray, QImage> made;
    if (made.contains(document))
        return made.value(document);
    const QString dir = TScratch::folder(QStringLiteral("reference"));
    TScratch::writeFile(dir + QStringLiteral("doc.nfo"), document);
    QProcess process;
    process.start(QStringLiteral(KELVANE_RENDER),
                  {dir + QStringLiteral("doc.nfo"), dir + QStringLiteral("doc.png")});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        qFatal("kelvane-render failed: %s", process.readAllStandardError().constData());
    const QImage raster
        = QImage(dir + QStringLiteral("doc.png")).convertToFormat(QImage::Format_RGB32);
    made.insert(document, raster);
    return raster;
}

// The top left corner of everything drawn in the rectangle that is not background, or
// (-1, -1).
QPoint inkOrigin(const QImage &image, const QRect &rect)
{
    QPoint origin(-1, -1);
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (image.pixel(x, y) == kBackground)
                continue;
            origin.setX(origin.x() < 0 ? x : std::min(origin.x(), x));
            if (origin.y() < 0)
                origin.setY(y);
        }
    }
    return origin;
}

// Device pixels per font pixel on this screen at the zoom: every font pixel is a square of
// whole device pixels, the largest that the zoom times the screen's scale holds.
int pixelFactor(int zoom, qreal scale)
{
    return std::max(1, int(std::floor(zoom * scale + 1e-6)));
}

// A text area with the display font and the document, shown with room around the text at
// the zoom, its viewport at an odd place in its window (on a screen scaled by 1.5 that place
// lies inside a device pixel).
struct TShownArea
{
    QWidget window;
    TTextArea *area = new TTextArea(&window);

    TShownArea(const QByteArray &document, int zoom, QSize rasterSize,
               TTextEncoding table = TTextEncoding::Cp437)
    {
        QFont font(nfoFontFaceName());
        font.setPixelSize(12);
        area->setFont(font);
        area->document()->setText(document);
        area->document()->setTable(table);
        area->setZoom(zoom);
        const qreal scale = window.devicePixelRatioF();
        const QSize text = (QSizeF(rasterSize) * pixelFactor(zoom, scale) / scale).toSize();
        // Room around the text, so that anything drawn beside or below it shows too.
        area->resize(text + QSize(120, 120));
        if (area->viewport()->mapTo(&window, QPoint()).x() % 2 == 0)
            area->move(1, 1);
        window.resize(area->geometry().bottomRight().x() + 1, area->geometry().bottom() + 1);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("the text area's window was not shown");
        area->clearFocus(); // no caret over the text
        area->horizontalScrollBar()->setValue(0);
        area->verticalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
    }

    // The window's device pixels and, in them, those wholly inside the viewport.
    QImage grab(QRect *viewport)
    {
        const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal scale = window.devicePixelRatioF();
        const QRectF inside(QPointF(area->viewport()->mapTo(&window, QPoint())) * scale,
                            QSizeF(area->viewport()->size()) * scale);
        *viewport = QRect(
            QPoint(int(std::ceil(inside.left() - 1e-6)), int(std::ceil(inside.top() - 1e-6))),
            QPoint(int(std::floor(inside.right() + 1e-6)) - 1,
                   int(std::floor(inside.bottom() + 1e-6)) - 1));
        return shown;
    }
};

} // namespace

class TestTextRaster : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // No font file has been extracted here, so the face comes from the embedded bytes.
        QVERIFY(registerNfoFont(TScratch::folder(QStringLiteral("font"))
                                + QStringLiteral("nfofont.tmp")));
    }

    void textAreaShowsTheReferenceRaster_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<TTextEncoding>("table");
        const QList<std::pair<const char *, QByteArray>> documents = {
            {"box frames",
             QByteArray("\xC9\xCD\xCD\xD1\xCD\xCD\xBB \xDA\xC4\xC4\xC2\xC4\xC4\xBF\r\n"
                        "\xBA  \xB3  \xBA \xB3  \xBA  \xB3\r\n"
                        "\xC7\xC4\xC4\xC5\xC4\xC4\xB6 \xC6\xCD\xCD\xCE\xCD\xCD\xB5\r\n"
                        "\xBA  \xB3  \xBA \xB3  \xBA  \xB3\r\n"
                        "\xC8\xCD\xCD\xCF\xCD\xCD\xBC \xC0\xC4\xC4\xD0\xC4\xC4\xD9")},
            {"shades and blocks",
             QByteArray("\xB0\xB0\xB0\xB1\xB1\xB1\xB2\xB2\xB2\xDB\xDB\xDB\xDC\xDF\xDD\xDE\r\n"
                        "\xB0\xB0\xB0\xB1\xB1\xB1\xB2\xB2\xB2\xDB\xDB\xDB\xDF\xDC\xDE\xDD\r\n"
                        "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB")},
            {"all 256 bytes in rows", allBytesInRows()},
            {"tabs",
             QByteArray("\xDB\tA\tB\r\n"
                        "1234567\t\xDB\r\n"
                        "12345678\t\xDB\r\n"
                        "\t\t\xB3")},
            {"lone CR and LF", QByteArray("\xB3\r\xB3\n\xB3\r\n\xC1")},
        };
        for (int zoom = 1; zoom <= TTextArea::kMaxZoom; ++zoom) {
            for (const auto &[name, document] : documents)
                QTest::addRow("%s at %dx", name, zoom) << document << zoom << TTextEncoding::Cp437;
        }
        // The other tables draw the glyphs of their characters: the display font's where code
        // page 437 has the character, the program's character glyphs where it has not.
        for (int zoom = 1; zoom <= 2; ++zoom) {
            QTest::addRow("all 256 bytes in rows, Windows-1252, at %dx", zoom)
                << allBytesInRows() << zoom << TTextEncoding::Windows1252;
            QTest::addRow("all 256 bytes in rows, ISO-8859-1, at %dx", zoom)
                << allBytesInRows() << zoom << TTextEncoding::Latin1;
        }
    }
    void textAreaShowsTheReferenceRaster()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, zoom);
        QFETCH(TTextEncoding, table);
        const QImage reference = table == TTextEncoding::Cp437 ? referenceRaster(document)
                                                               : referenceRaster(document, table);

        TShownArea shown(document, zoom, reference.size(), table);
        QRect viewport;
        const QImage image = shown.grab(&viewport);
        // Each pixel of the raster must cover factor x factor device pixels, counted from the
        // viewport's first whole device pixel.
        const int factor = pixelFactor(zoom, shown.window.devicePixelRatioF());
        QVERIFY2(viewport.width() >= reference.width() * factor
                     && viewport.height() >= reference.height() * factor,
                 "the text area is smaller than the text");
        const QPoint ink = inkOrigin(image, viewport) - viewport.topLeft();
        QVERIFY2(ink.x() >= 0, "the text area shows nothing");
        QVERIFY2(ink.x() % factor == 0 && ink.y() % factor == 0,
                 qPrintable(QStringLiteral("text drawn from device pixel %1,%2 of the viewport")
                                .arg(ink.x())
                                .arg(ink.y())));
        // QPoint's own division rounds; a device pixel belongs to the font pixel it is in.
        const auto rasterPixel
            = [&](QPoint device) { return QPoint(device.x() / factor, device.y() / factor); };
        const QPoint offset = rasterPixel(ink) - inkOrigin(reference, reference.rect());
        QVERIFY2(offset.x() >= 0 && offset.y() >= 0,
                 qPrintable(QStringLiteral("text drawn at %1,%2").arg(offset.x()).arg(offset.y())));

        for (int y = viewport.top(); y <= viewport.bottom(); ++y) {
            for (int x = viewport.left(); x <= viewport.right(); ++x) {
                const QPoint at = rasterPixel(QPoint(x, y) - viewport.topLeft()) - offset;
                const QRgb expected
                    = reference.rect().contains(at) ? reference.pixel(at) : kBackground;
                if (image.pixel(x, y) != expected) {
                    image.save(QStringLiteral("shown.png"));
                    reference.save(QStringLiteral("reference.png"));
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 (cell %3, line %4 of the text) "
                                                    "is #%5, the reference has #%6")
                                         .arg(x)
                                         .arg(y)
                                         .arg(at.x() / 8)
                                         .arg(at.y() / 12)
                                         .arg(image.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                         .arg(expected & 0xFFFFFF, 6, 16, QLatin1Char('0'))));
                }
            }
        }
    }

    // What a reader sees of the lines: a single line is as thick as a font pixel is wide, and
    // the two strokes of a double line are equally thick.
    void strokesAreEvenAtEveryZoom_data()
    {
        QTest::addColumn<int>("zoom");
        for (int zoom = 1; zoom <= TTextArea::kMaxZoom; ++zoom)
            QTest::addRow("%dx", zoom) << zoom;
    }
    void strokesAreEvenAtEveryZoom()
    {
        QFETCH(int, zoom);
        // A single and a double horizontal line, and a single and a double vertical one.
        const QByteArray document("\xC4\xC4\r\n\xCD\xCD\r\n\xB3\xBA");
        TShownArea shown(document, zoom, QSize(16, 36));
        QRect viewport;
        const QImage image = shown.grab(&viewport);
        const int factor = pixelFactor(zoom, shown.window.devicePixelRatioF());
        // The runs of ink along a line of device pixels: where each starts and how long it is.
        const auto runs = [&](QPoint from, QPoint step, int length) {
            QList<std::pair<int, int>> found;
            for (int i = 0; i < length; ++i) {
                const bool ink = image.pixel(from + step * i) != kBackground;
                if (ink && (found.isEmpty() || found.last().first + found.last().second != i))
                    found.append({i, 0});
                if (ink)
                    ++found.last().second;
            }
            return found;
        };
        const QPoint origin = viewport.topLeft();
        const int cellWidth = 8 * factor;
        const int lineHeight = 12 * factor;
        using TRuns = QList<std::pair<int, int>>;
        // Down through the middle of the first cell of the two horizontal lines.
        QCOMPARE(runs(origin + QPoint(cellWidth / 2, 0), QPoint(0, 1), lineHeight),
                 TRuns({{5 * factor, factor}}));
        QCOMPARE(runs(origin + QPoint(cellWidth / 2, lineHeight), QPoint(0, 1), lineHeight),
                 TRuns({{4 * factor, factor}, {7 * factor, factor}}));
        // Across the two vertical lines, and along both horizontal lines without a gap.
        QCOMPARE(
            runs(origin + QPoint(0, 2 * lineHeight + lineHeight / 2), QPoint(1, 0), 2 * cellWidth),
            TRuns({{3 * factor, 2 * factor},
                   {cellWidth + factor, 2 * factor},
                   {cellWidth + 5 * factor, 2 * factor}}));
        QCOMPARE(runs(origin + QPoint(0, 5 * factor), QPoint(1, 0), 2 * cellWidth),
                 TRuns({{0, 2 * cellWidth}}));
        QCOMPARE(runs(origin + QPoint(0, lineHeight + 7 * factor), QPoint(1, 0), 2 * cellWidth),
                 TRuns({{0, 2 * cellWidth}}));
    }

    // The mouse, the rectangles given to input methods and assistive technology and a page
    // of scrolling take the cells where they are painted, on this screen at every zoom.
    void cellsAreFoundWhereTheyArePainted_data()
    {
        QTest::addColumn<int>("zoom");
        for (int zoom = 1; zoom <= TTextArea::kMaxZoom; ++zoom)
            QTest::addRow("%dx", zoom) << zoom;
    }
    void cellsAreFoundWhereTheyArePainted()
    {
        QFETCH(int, zoom);
        const QList<QByteArray> lines = {QByteArray("\xDB \xDB\t\xDB"), QByteArray(" \xDB\xDB")};
        const QByteArray document = lines.join("\r\n");
        TShownArea shown(document, zoom, QSize(80, 24));
        QRect viewport;
        const QImage image = shown.grab(&viewport);
        const qreal scale = shown.window.devicePixelRatioF();
        const int factor = pixelFactor(zoom, scale);
        TTextArea *area = shown.area;
        QWidget *view = area->viewport();
        const QPoint viewOffset = view->mapTo(&shown.window, QPoint());
        // A device pixel of the window as a point of the viewport.
        const auto toView = [&](QPoint device) {
            return QPoint(int(std::floor(device.x() / scale)), int(std::floor(device.y() / scale)))
                - viewOffset;
        };

        qsizetype pos = 0;
        for (int line = 0; line < lines.size(); ++line, pos += 2) {
            int column = 0;
            for (char byte : lines[line]) {
                const int cells = byte == '\t' ? 8 - column % 8 : 1;
                // The cell as painted, in device pixels of the window.
                const QRect painted(viewport.topLeft()
                                        + QPoint(column * 8 * factor, line * 12 * factor),
                                    QSize(cells * 8 * factor, 12 * factor));
                const QString where = QStringLiteral("line %1 column %2").arg(line).arg(column);
                QVERIFY2((image.pixel(painted.center()) != kBackground) == (byte == '\xDB'),
                         qPrintable(where));
                QVERIFY2(area->positionUnder(toView(painted.center())) == pos,
                         qPrintable(where
                                    + QStringLiteral(": under the mouse is %1")
                                          .arg(area->positionUnder(toView(painted.center())))));
                // Reported in whole pixels of the viewport: within one of the painted cell.
                const QRect reported = area->cellRect(pos).translated(viewOffset);
                const QRectF device(QPointF(reported.topLeft()) * scale,
                                    QSizeF(reported.size()) * scale);
                const auto near = [&](qreal a, int b) { return std::abs(a - b) <= scale; };
                QVERIFY2(near(device.left(), painted.left()) && near(device.top(), painted.top())
                             && near(device.right(), painted.right() + 1)
                             && near(device.bottom(), painted.bottom() + 1),
                         qPrintable(where
                                    + QStringLiteral(": cell reported at %1,%2 %3x%4")
                                          .arg(reported.x())
                                          .arg(reported.y())
                                          .arg(reported.width())
                                          .arg(reported.height())));
                // A click in the left quarter of a cell puts the caret before it.
                QTest::mouseClick(view, Qt::LeftButton, {},
                                  toView(painted.topLeft() + QPoint(2 * factor, 6 * factor)));
                QVERIFY2(area->cursorPosition() == pos,
                         qPrintable(where
                                    + QStringLiteral(": the click put the caret at %1")
                                          .arg(area->cursorPosition())));
                column += cells;
                ++pos;
            }
        }
        // A page is the lines painted whole.
        QCOMPARE(area->verticalScrollBar()->pageStep(), viewport.height() / (12 * factor));
        QCOMPARE(area->horizontalScrollBar()->pageStep(), viewport.width() / (8 * factor));
    }
};

// Also run on screens scaled by QT_SCALE_FACTOR (tst_textraster_scaled, _scaled15).
QTEST_MAIN(TestTextRaster)
#include "tst_textraster.moc"
