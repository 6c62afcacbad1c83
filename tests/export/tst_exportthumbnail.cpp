// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail of a document's cells: always exactly `side` on its longest side, the art's
// shape kept, crisp when it grows, and its PNG the very pixels it holds.
#include "export/artraster.h"
#include "export/thumbnail.h"

#include <QImage>
#include <QTest>

namespace {

const QRgb kInk = qRgb(192, 192, 192);
const QRgb kPaper = qRgb(0, 0, 64);

// lines x columns full blocks.
QByteArray blocks(int columns, int lines)
{
    return QByteArray(columns, '\xDB').append("\r\n").repeated(lines);
}

} // namespace

class TestThumbnailCore : public QObject
{
    Q_OBJECT

private slots:
    // drawn: the art in pixels once its blank margins are left out. Every way of fitting is
    // here: growing, shrinking by a whole factor, and the exact fit when no whole factor fills
    // four fifths of the square.
    void longestSideIsExactlySide_data()
    {
        QTest::addColumn<QByteArray>("cells");
        QTest::addColumn<int>("side");
        QTest::addColumn<QSize>("drawn");
        QTest::newRow("one letter grows") << QByteArray("A") << 128 << QSize(8, 12);
        QTest::newRow("one pixel square") << blocks(80, 25) << 1 << QSize(640, 300);
        QTest::newRow("largest square") << QByteArray("\xB1") << kMaxThumbnailSide << QSize(8, 12);
        QTest::newRow("wide, whole factor") << blocks(80, 5) << 128 << QSize(640, 60);
        QTest::newRow("tall, whole factor") << blocks(10, 100) << 256 << QSize(80, 1200);
        QTest::newRow("wide, exact fit") << blocks(80, 25) << 400 << QSize(640, 300);
        QTest::newRow("tall, exact fit") << blocks(3, 100) << 700 << QSize(24, 1200);
        QTest::newRow("a thin column at a small side") << blocks(1, 100) << 100 << QSize(8, 1200);
        QTest::newRow("margins, 100 lines and 80 columns")
            << QByteArray("\r\n\r\n") + QByteArray(5, ' ') + blocks(200, 150) << 256
            << QSize(600, 1200);
        QTest::newRow("nothing drawn: one blank cell")
            << QByteArray(" \t\r\n") << 48 << QSize(8, 12);
    }
    void longestSideIsExactlySide()
    {
        QFETCH(QByteArray, cells);
        QFETCH(int, side);
        QFETCH(QSize, drawn);
        const TThumbnail thumbnail = drawThumbnail(cells, displayFontGlyphs(), kInk, kPaper, side);
        const QSize size(thumbnail.width(), thumbnail.height());
        QCOMPARE(std::max(size.width(), size.height()), side);
        QVERIFY(size.width() >= 1 && size.height() >= 1);
        // The short side is the art's, scaled as the long side was (whole factors may leave
        // background beside the art on the long side only).
        const bool wide = drawn.width() >= drawn.height();
        const double scale = std::min(1.0 * side / std::max(drawn.width(), drawn.height()), 1.0);
        const double shortSide = (wide ? drawn.height() : drawn.width()) * scale;
        const int got = wide ? size.height() : size.width();
        if (std::max(drawn.width(), drawn.height()) <= side)
            QCOMPARE(got,
                     (wide ? drawn.height() : drawn.width())
                         * (side / std::max(drawn.width(), drawn.height())));
        else
            QVERIFY2(got <= shortSide + 1 && 5 * got >= 4 * shortSide - 5,
                     qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    }

    // Art that grows shows each glyph pixel as a square of exactly the two colors, the art at
    // the top, centred across; the PNG holds the same pixels.
    void growsCrispAndWritesItsPixels()
    {
        const QByteArray cells("\xB1\xDC");
        const TGlyphSet &glyphs = displayFontGlyphs();
        const TThumbnail thumbnail = drawThumbnail(cells, glyphs, kInk, kPaper, 100);
        QCOMPARE(QSize(thumbnail.width(), thumbnail.height()), QSize(100, 72));
        const int factor = 6;
        const int left = (100 - 16 * factor) / 2;
        QImage png;
        QVERIFY(png.loadFromData(thumbnail.png(), "png"));
        QCOMPARE(png.size(), QSize(100, 72));
        for (int y = 0; y < 72; ++y) {
            for (int x = 0; x < 100; ++x) {
                const int ax = (x - left) / factor;
                const bool inside = x >= left && ax < 16;
                const bool ink
                    = inside && glyphs.pixel(quint8(cells.at(ax / 8)), y / factor, ax % 8);
                QCOMPARE(thumbnail.color(x, y), ink ? kInk : kPaper);
                QCOMPARE(png.pixel(x, y), thumbnail.color(x, y));
            }
        }
    }

    // A shrunk half-shaded area averages its pixels: every pixel lies between the colors, the
    // PNG holds them all.
    void shrinksToAverages()
    {
        const TThumbnail thumbnail
            = drawThumbnail(QByteArray(80, '\xB1').append("\r\n").repeated(100),
                            displayFontGlyphs(), kInk, kPaper, 64);
        QImage png;
        QVERIFY(png.loadFromData(thumbnail.png(), "png"));
        QCOMPARE(png.size(), QSize(thumbnail.width(), thumbnail.height()));
        for (int y = 0; y < png.height(); ++y) {
            for (int x = 0; x < png.width(); ++x) {
                QCOMPARE(png.pixel(x, y), thumbnail.color(x, y));
                QVERIFY(thumbnail.level(x, y) > 50 && thumbnail.level(x, y) < 205);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestThumbnailCore)
#include "tst_exportthumbnail.moc"
