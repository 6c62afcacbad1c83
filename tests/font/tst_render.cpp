// SPDX-License-Identifier: GPL-3.0-or-later
// The reference raster tool, run as a user runs it.
#include "common/scratch.h"
#include "glyphdata.h"

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QTest>

namespace {

struct TRun
{
    int exitCode = -1;
    QString errors;
    QImage image;
};

TRun render(const QByteArray &document, const QStringList &options)
{
    const QString dir = TScratch::folder(QStringLiteral("render"));
    TScratch::writeFile(dir + QStringLiteral("doc.nfo"), document);
    QProcess process;
    process.start(
        QStringLiteral(KELVANE_RENDER),
        options + QStringList {dir + QStringLiteral("doc.nfo"), dir + QStringLiteral("doc.png")});
    TRun run;
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    run.image.load(dir + QStringLiteral("doc.png"));
    return run;
}

} // namespace

class TestRender : public QObject
{
    Q_OBJECT

private:
    TGlyphSet FGlyphs;

private slots:
    void initTestCase() { FGlyphs = TGlyphData::sourceGlyphs(); }

    // Each case gives the cells it expects, line by line (a byte per cell, blank beyond a
    // line's end), and the picture must be exactly those glyphs, nothing else.
    void drawsEachByteInItsCell_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QList<QByteArray>>("cells");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("fg");
        QTest::addColumn<QColor>("bg");
        const QColor silver(192, 192, 192);
        const QColor black(0, 0, 0);
        using L = QList<QByteArray>;
        QTest::newRow("CR LF, lone CR and lone LF each end a line")
            << QByteArray("Ag\r\n\xDB\r\xC4\xC4\xC4\n\xB3") << QStringList()
            << L {"Ag", "\xDB", "\xC4\xC4\xC4", "\xB3"} << QSize(24, 48) << silver << black;
        QTest::newRow("a final line break adds an empty line")
            << QByteArray("\xC9\xCD\xBB\r\n") << QStringList() << L {"\xC9\xCD\xBB", ""}
            << QSize(24, 24) << silver << black;
        QTest::newRow("tabs to the next multiple of 8 cells")
            << QByteArray("\tA\r\nabc\tB\r\n12345678\tC") << QStringList()
            << L {"        A", "abc     B", "12345678        C"} << QSize(136, 36) << silver
            << black;
        QTest::newRow("NUL and 0xFF blank") << QByteArray("\x00\xFF\x01", 3) << QStringList()
                                            << L {"  \x01"} << QSize(24, 12) << silver << black;
        QTest::newRow("colors") << QByteArray("\xB1\xDB")
                                << QStringList {"--fg", "255,0,0", "--bg", "#0000ff"}
                                << L {"\xB1\xDB"} << QSize(16, 12) << QColor(255, 0, 0)
                                << QColor(0, 0, 255);
        QTest::newRow("fixed size cuts and fills")
            << QByteArray("\xDB\xDB\xDB\r\n\xB2") << QStringList {"--size", "20x30"}
            << L {"\xDB\xDB\xDB", "\xB2"} << QSize(20, 30) << silver << black;
        QTest::newRow("empty document")
            << QByteArray() << QStringList() << L {""} << QSize(8, 12) << silver << black;
    }
    void drawsEachByteInItsCell()
    {
        QFETCH(QByteArray, document);
        QFETCH(QStringList, options);
        QFETCH(QList<QByteArray>, cells);
        QFETCH(QSize, size);
        QFETCH(QColor, fg);
        QFETCH(QColor, bg);

        const TRun run = render(document, options);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(run.image.size(), size);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const int line = y / 12;
                const int cell = x / 8;
                int code = 0;
                if (line < cells.size() && cell < cells.at(line).size())
                    code = quint8(cells.at(line).at(cell));
                const bool ink = FGlyphs.present.test(code) && FGlyphs.pixel(code, y % 12, x % 8);
                QVERIFY2(run.image.pixelColor(x, y) == (ink ? fg : bg),
                         qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
        }
    }

    void badInputGivesAMessage_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        QTest::newRow("color") << QStringList {"--fg", "300,0,0"} << "\"300,0,0\" is no color";
        QTest::newRow("size") << QStringList {"--size", "0x12"} << "\"0x12\" is no image size";
        QTest::newRow("glyph file")
            << QStringList {"--glyphs", "missing.glyphs"} << "Cannot read \"missing.glyphs\"";
    }
    void badInputGivesAMessage()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        const TRun run = render("A", options);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
    }
};

QTEST_GUILESS_MAIN(TestRender)
#include "tst_render.moc"
