// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/colorstyle.h"
#include "styles/styleitem.h"

#include <QTest>

// Checks the small pure functions behind a style list's items: the framed text, the centring
// arithmetic and the conversion between stored color values and QColor. Qt Test runs a slot once
// per row of the _data slot with the same name, and QFETCH hands it that row's columns. The rows
// share no state, so their order does not matter. Text is compared as bytes, since the frames and
// the names are code page 437 and not Unicode.
class TestStyleItem : public QObject
{
    Q_OBJECT

private slots:
    void itemText_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QByteArray>("expected");

        // Frames in code page 437: B0 light, B1 medium, B2 dark shade, DB full block.
        QTest::newRow("abc") << QByteArray("abc           ") << false
                             << QByteArray("\xB0\xB1\xB2\xDB"
                                           " abc            "
                                           "\xDB\xB2\xB1\xB0");
        // Selection swaps the two frames, so the full blocks move from beside the name to the
        // outer ends.
        QTest::newRow("abc selected") << QByteArray("abc           ") << true
                                      << QByteArray("\xDB\xB2\xB1\xB0"
                                                    " abc            "
                                                    "\xB0\xB1\xB2\xDB");
        // 14 is the longest name that stays whole: 4 + 1 + 14 + 1 + 4 gives 24 bytes.
        QTest::newRow("name of 14") << QByteArray("exactly14chars") << false
                                    << QByteArray("\xB0\xB1\xB2\xDB"
                                                  " exactly14chars "
                                                  "\xDB\xB2\xB1\xB0");
        QTest::newRow("name bytes kept")
            << QByteArray("\xC9\xCD\xBB box \xB0\xB1 \xDB\xDB\xDB") << true
            << QByteArray("\xDB\xB2\xB1\xB0"
                          " \xC9\xCD\xBB box \xB0\xB1 \xDB\xDB\xDB "
                          "\xB0\xB1\xB2\xDB");
        QTest::newRow("longer name cut to 24") << QByteArray("twenty characters!!!") << false
                                               << QByteArray("\xB0\xB1\xB2\xDB"
                                                             " twenty charact "
                                                             "\xDB\xB2\xB1\xB0");
        // Filling up is left to the caller: a name of 2 bytes gives 12 bytes, not 24.
        QTest::newRow("short name not filled up") << QByteArray("ab") << false
                                                  << QByteArray("\xB0\xB1\xB2\xDB"
                                                                " ab "
                                                                "\xDB\xB2\xB1\xB0");
        // Both spaces around the name stay even when nothing stands between them.
        QTest::newRow("empty name") << QByteArray() << true
                                    << QByteArray("\xDB\xB2\xB1\xB0"
                                                  "  "
                                                  "\xB0\xB1\xB2\xDB");
    }

    void itemText()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, selected);
        QFETCH(QByteArray, expected);
        QCOMPARE(styleItemText(name, selected), expected);
    }

    void centredStart_data()
    {
        QTest::addColumn<int>("outerStart");
        QTest::addColumn<int>("outerLength");
        QTest::addColumn<int>("innerLength");
        QTest::addColumn<int>("expected");
        // The excess of 221 - 192 = 29 is halved to 14, leaving 14 cells before and 15 after.
        QTest::newRow("24 cells of 8 in a list 221 wide") << 0 << 221 << 192 << 14;
        QTest::newRow("even excess") << 10 << 100 << 40 << 40;
        QTest::newRow("odd excess") << 3 << 16 << 11 << 5;
        QTest::newRow("exact fit") << 7 << 24 << 24 << 7;
        // Halving rounds toward zero: -3 / 2 is -1. Rounding down would give -2 and move the item
        // one further out.
        QTest::newRow("3 wider starts 1 before, not 2") << 0 << 10 << 13 << -1;
        QTest::newRow("5 wider starts 2 before, not 3") << 20 << 10 << 15 << 18;
        QTest::newRow("negative start") << -4 << 10 << 4 << -1;
    }

    void centredStart()
    {
        QFETCH(int, outerStart);
        QFETCH(int, outerLength);
        QFETCH(int, innerLength);
        QFETCH(int, expected);
        // The leading :: is needed because the slot of the same name hides the free function
        // inside this class.
        QCOMPARE(::centredStart(outerStart, outerLength, innerLength), expected);
    }

    // Stored colors are 0x00BBGGRR: red is the low byte, and the high byte shows nothing.
    void colorFromValue_data()
    {
        QTest::addColumn<qint32>("value");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("silver") << qint32(12632256) << QColor(192, 192, 192);
        QTest::newRow("red is the low byte") << qint32(0x0000FF) << QColor(255, 0, 0);
        QTest::newRow("blue is the third byte") << qint32(0xFF0000) << QColor(0, 0, 255);
        QTest::newRow("every byte in its place") << qint32(0x123456) << QColor(0x56, 0x34, 0x12);
        // 0xFF00FF00 has 00 as its low byte, FF as the second and 00 as the third, so pure green
        // remains.
        QTest::newRow("high byte ignored") << qint32(0xFF00FF00) << QColor(0, 255, 0);
        QTest::newRow("-1 is white") << qint32(-1) << QColor(255, 255, 255);
    }

    void colorFromValue()
    {
        QFETCH(qint32, value);
        QFETCH(QColor, expected);
        const QColor color = ::colorFromValue(value);
        QCOMPARE(color, expected);
        QCOMPARE(color.alpha(), 255);
        // The way back loses the high byte: -1 returns as 0xFFFFFF, not as -1.
        QCOMPARE(colorValue(color), value & 0xFFFFFF);
        // An alpha of 10 must not leak into the value's high byte.
        QCOMPARE(colorValue(QColor(color.red(), color.green(), color.blue(), 10)),
                 value & 0xFFFFFF);
    }
};

QTEST_GUILESS_MAIN(TestStyleItem)
#include "tst_styleitem.moc"
