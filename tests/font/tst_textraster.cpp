// SPDX-License-Identifier: GPL-3.0-or-later
// What the text area shows in the registered display font, compared pixel for pixel with the
// reference raster of the same bytes: a gap between cells, a shifted line or a glyph from
// another font all show up as pixels that differ.
#include "app/textarea/textarea.h"
#include "common/scratch.h"
#include "font/nfofont.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QScrollBar>
#include <QTest>

namespace {

const QRgb kBackground = qRgb(0, 0, 0);

QByteArray allBytesInRows()
{
    // Sixteen rows of sixteen codes; TAB, LF and CR act in place as they do in any document.
    QByteArray bytes;
    for (int code = 0; code < 256; ++code) {
        bytes += char(code);
        if (code % 16 == 15 && code != 255)
            bytes += "\r\n";
    }
    return bytes;
}

QImage referenceRaster(const QByteArray &document)
{
    const QString dir = TScratch::folder(QStringLiteral("reference"));
    TScratch::writeFile(dir + QStringLiteral("doc.nfo"), document);
    QProcess process;
    process.start(QStringLiteral(KELVANE_RENDER),
                  {dir + QStringLiteral("doc.nfo"), dir + QStringLiteral("doc.png")});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        qFatal("kelvane-render failed: %s", process.readAllStandardError().constData());
    return QImage(dir + QStringLiteral("doc.png")).convertToFormat(QImage::Format_RGB32);
}

// The top left corner of everything drawn that is not background, or (-1, -1).
QPoint inkOrigin(const QImage &image)
{
    QPoint origin(-1, -1);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == kBackground)
                continue;
            origin.setX(origin.x() < 0 ? x : std::min(origin.x(), x));
            if (origin.y() < 0)
                origin.setY(y);
        }
    }
    return origin;
}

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
        QTest::newRow("box frames")
            << QByteArray("\xC9\xCD\xCD\xD1\xCD\xCD\xBB \xDA\xC4\xC4\xC2\xC4\xC4\xBF\r\n"
                          "\xBA  \xB3  \xBA \xB3  \xBA  \xB3\r\n"
                          "\xC7\xC4\xC4\xC5\xC4\xC4\xB6 \xC6\xCD\xCD\xCE\xCD\xCD\xB5\r\n"
                          "\xBA  \xB3  \xBA \xB3  \xBA  \xB3\r\n"
                          "\xC8\xCD\xCD\xCF\xCD\xCD\xBC \xC0\xC4\xC4\xD0\xC4\xC4\xD9");
        QTest::newRow("shades and blocks")
            << QByteArray("\xB0\xB0\xB0\xB1\xB1\xB1\xB2\xB2\xB2\xDB\xDB\xDB\xDC\xDF\xDD\xDE\r\n"
                          "\xB0\xB0\xB0\xB1\xB1\xB1\xB2\xB2\xB2\xDB\xDB\xDB\xDF\xDC\xDE\xDD\r\n"
                          "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB");
        QTest::newRow("all 256 bytes in rows") << allBytesInRows();
        QTest::newRow("tabs") << QByteArray("\xDB\tA\tB\r\n"
                                            "1234567\t\xDB\r\n"
                                            "12345678\t\xDB\r\n"
                                            "\t\t\xB3");
        QTest::newRow("lone CR and LF") << QByteArray("\xB3\r\xB3\n\xB3\r\n\xC1");
    }
    void textAreaShowsTheReferenceRaster()
    {
        QFETCH(QByteArray, document);
        const QImage reference = referenceRaster(document);

        TTextArea area;
        QFont font(nfoFontFaceName());
        font.setPixelSize(12);
        area.setFont(font);
        area.document()->setText(document);
        // Room around the text, so that anything drawn beside or below it shows too.
        area.resize(reference.size() + QSize(120, 120));
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        area.clearFocus(); // no caret over the text
        area.horizontalScrollBar()->setValue(0);
        area.verticalScrollBar()->setValue(0);
        QCoreApplication::processEvents();

        const QImage shown
            = area.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // On a scaled screen each pixel of the raster must cover scale x scale device pixels.
        const int scale = qRound(area.viewport()->devicePixelRatioF());
        QCOMPARE(shown.width(), area.viewport()->width() * scale);
        QVERIFY2(shown.width() >= reference.width() * scale
                         && shown.height() >= reference.height() * scale,
                 "the text area is smaller than the text");
        const QPoint offset = inkOrigin(shown) / scale - inkOrigin(reference);
        QVERIFY2(inkOrigin(shown).x() >= 0, "the text area shows nothing");
        QVERIFY2(offset.x() >= 0 && offset.y() >= 0,
                 qPrintable(QStringLiteral("text drawn at %1,%2").arg(offset.x()).arg(offset.y())));

        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QPoint at = QPoint(x / scale, y / scale) - offset;
                const QRgb expected = QRect(QPoint(), reference.size()).contains(at)
                    ? reference.pixel(at)
                    : kBackground;
                if (shown.pixel(x, y) != expected) {
                    shown.save(QStringLiteral("shown.png"));
                    reference.save(QStringLiteral("reference.png"));
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 (cell %3, line %4 of the text) "
                                                    "is #%5, the reference has #%6")
                                         .arg(x)
                                         .arg(y)
                                         .arg(at.x() / 8)
                                         .arg(at.y() / 12)
                                         .arg(shown.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                         .arg(expected & 0xFFFFFF, 6, 16, QLatin1Char('0'))));
                }
            }
        }
    }
};

#ifdef KELVANE_TEST_SCALE_FACTOR
// The same comparison on a screen scaled by a whole factor.
int main(int argc, char **argv)
{
    qputenv("QT_SCALE_FACTOR", KELVANE_TEST_SCALE_FACTOR);
    QApplication application(argc, argv);
    TestTextRaster test;
    return QTest::qExec(&test, argc, argv);
}
#else
QTEST_MAIN(TestTextRaster)
#endif
#include "tst_textraster.moc"
