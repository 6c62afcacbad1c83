// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/scratch.h"
#include "displayfont/nfofont.h"
#include "font/fonfile.h"
#include "platform/bytetext.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <functional>

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 12;
constexpr int kAscent = 10;
constexpr uchar kTab = 0x09;

QFont displayFont()
{
    QFont font(nfoFontFaceName());
    font.setPixelSize(12);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// A glyph set unlike the program's: every code its own pattern (the first row is the code
// itself), so a character that lands on the wrong glyph shows.
TGlyphSet patternGlyphs()
{
    TGlyphSet set;
    for (int code = TFonLayout::kFirstChar; code <= TFonLayout::kLastChar; ++code) {
        set.present.set(code);
        for (int row = 0; row < TGlyphSet::kHeight; ++row)
            set.glyphs[code][row] = std::uint8_t(code ^ (row * 0x1D) ^ (row << 5));
    }
    return set;
}

// All 256 bytes, 16 to a line, drawn the way a text area draws a line: one string per run.
// Qt lays a tab out as a tab stop, not as its glyph (the text area places tabs itself), so
// its cell is left out.
QImage drawAllBytes()
{
    QImage image(16 * kCellWidth, 16 * kCellHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setFont(displayFont());
    painter.setPen(Qt::white);
    for (int line = 0; line < 16; ++line) {
        int runStart = 0;
        for (int column = 0; column <= 16; ++column) {
            const int code = line * 16 + column;
            if (column < 16 && code != kTab)
                continue;
            QString run;
            for (int c = runStart; c < column; ++c)
                run += QChar(TByteText::toChar(uchar(line * 16 + c)));
            painter.drawText(runStart * kCellWidth, line * kCellHeight + kAscent, run);
            runStart = column + 1;
        }
    }
    return image;
}

// What the screen must show: each glyph's bitmap in its cell; 0x00 and 0xFF blank.
QImage expectedImage(const TGlyphSet &glyphs)
{
    QImage image(16 * kCellWidth, 16 * kCellHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (int code = 0; code < 256; ++code) {
        if (code == kTab || !glyphs.present[code])
            continue;
        for (int row = 0; row < kCellHeight; ++row)
            for (int column = 0; column < kCellWidth; ++column)
                if (glyphs.pixel(code, row, column))
                    image.setPixel((code % 16) * kCellWidth + column,
                                   (code / 16) * kCellHeight + row, qRgb(255, 255, 255));
    }
    return image;
}

// The first pixel where the two differ, for the failure message.
QString firstDifference(const QImage &actual, const QImage &expected)
{
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("byte 0x%1, row %2, column %3")
                    .arg((y / kCellHeight) * 16 + x / kCellWidth, 2, 16, QLatin1Char('0'))
                    .arg(y % kCellHeight)
                    .arg(x % kCellWidth);
    return QString();
}

// Puts what a row asks for at the font file's name (in dir), given a sound font file's bytes.
using TFontFileSetup
    = std::function<void(const QString &dir, const QString &path, const QByteArray &ownFile)>;

} // namespace

Q_DECLARE_METATYPE(TFontFileSetup)

class TestFontRegistry : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { unregisterNfoFont(); }

    void faceDrawsTheGlyphsOfItsSource_data()
    {
        QTest::addColumn<TFontFileSetup>("fontFile"); // what stands at the font file's name
        QTest::addColumn<bool>("fromFile"); // else from the program's own bytes

        QTest::newRow("extracted font file")
            << TFontFileSetup([](const QString &, const QString &path, const QByteArray &own) {
                   TScratch::writeFile(path, own);
               })
            << true;
        QTest::newRow("file missing")
            << TFontFileSetup([](const QString &, const QString &, const QByteArray &) {}) << false;
        QTest::newRow("file empty")
            << TFontFileSetup([](const QString &, const QString &path, const QByteArray &) {
                   TScratch::writeFile(path, QByteArray());
               })
            << false;
        QTest::newRow("file damaged")
            << TFontFileSetup([](const QString &, const QString &path, const QByteArray &own) {
                   TScratch::writeFile(path, own.first(own.size() / 2));
               })
            << false;
        QTest::newRow("not a font file")
            << TFontFileSetup([](const QString &, const QString &path, const QByteArray &) {
                   TScratch::writeFile(path, "[InstanceCount]\r\nInstances=1\r\n");
               })
            << false;
        QTest::newRow("a folder") << TFontFileSetup(
            [](const QString &, const QString &path, const QByteArray &) { QDir().mkdir(path); })
                                  << false;
        QTest::newRow("a link to a sound font")
            << TFontFileSetup([](const QString &dir, const QString &path, const QByteArray &own) {
                   TScratch::writeFile(dir + QStringLiteral("elsewhere.fon"), own);
                   QFile::link(dir + QStringLiteral("elsewhere.fon"), path);
               })
            << false;
    }
    void faceDrawsTheGlyphsOfItsSource()
    {
        QFETCH(TFontFileSetup, fontFile);
        QFETCH(bool, fromFile);

        const QString dir = TScratch::folder(QStringLiteral("registry"));
        const QString path = dir + QStringLiteral("nfofont.tmp");
        const TGlyphSet own = patternGlyphs();
        const QByteArray ownFile = buildFonFile(own);
        fontFile(dir, path, ownFile);

        QVERIFY(registerNfoFont(path));

        const QFont font = displayFont();
        QCOMPARE(QFontInfo(font).family(), nfoFontFaceName());
        const QFontMetrics metrics(font);
        QCOMPARE(metrics.height(), kCellHeight);
        QCOMPARE(metrics.ascent(), kAscent);
        QCOMPARE(metrics.descent(), kCellHeight - kAscent);
        for (int code = 0; code < 256; ++code) {
            if (code != kTab)
                QCOMPARE(metrics.horizontalAdvance(QChar(TByteText::toChar(uchar(code)))),
                         kCellWidth);
        }

        const TGlyphSet expected
            = fromFile ? own : readFonFile(nfoFontResource(QStringLiteral("NFOFONT")));
        const QImage drawn = drawAllBytes();
        const QImage wanted = expectedImage(expected);
        QVERIFY2(drawn == wanted, qPrintable(firstDifference(drawn, wanted)));
    }

    void withdrawnFaceIsGoneAndCanComeBack()
    {
        const QString missing
            = TScratch::folder(QStringLiteral("withdrawn")) + QStringLiteral("nfofont.tmp");
        QVERIFY(registerNfoFont(missing));
        QVERIFY(registerNfoFont(missing)); // a second registration changes nothing
        QCOMPARE(QFontInfo(displayFont()).family(), nfoFontFaceName());

        unregisterNfoFont();
        QVERIFY(QFontInfo(displayFont()).family() != nfoFontFaceName());

        QVERIFY(registerNfoFont(missing));
        QCOMPARE(QFontInfo(displayFont()).family(), nfoFontFaceName());
    }

    void noSoundFontAnywhere()
    {
        // A damaged file and no resource of that name: the substitute font serves, no crash.
        const QString path
            = TScratch::folder(QStringLiteral("nothing")) + QStringLiteral("nfofont.tmp");
        TScratch::writeFile(path, "MZ");
        QVERIFY(!registerNfoFont(path, QStringLiteral("NOSUCHFONT")));
        QVERIFY(QFontInfo(displayFont()).family() != nfoFontFaceName());
    }
};

QTEST_MAIN(TestFontRegistry)
#include "tst_fontregistry.moc"
