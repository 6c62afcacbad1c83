// SPDX-License-Identifier: GPL-3.0-or-later
// Where printed art goes: the scale of its pixels and the lines of each page. The pixels of
// printed pages are checked through the main window (tests/app/tst_exportcommands.cpp).
#include "export/printlayout.h"

#include <QTest>

class TestPrintLayout : public QObject
{
    Q_OBJECT

private slots:
    void layOut_data()
    {
        QTest::addColumn<qint64>("artWidth"); // glyph pixels
        QTest::addColumn<int>("lines");
        QTest::addColumn<QSizeF>("page"); // device pixels
        QTest::addColumn<double>("header");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QList<int>>("pageLines"); // the lines of each page, in order

        // 80 columns are 640 glyph pixels.
        QTest::newRow("80 columns, a whole factor")
            << qint64(640) << 10 << QSizeF(2000, 1000) << 0.0 << 3.0 << QList<int> {10};
        QTest::newRow("narrow art no larger than 80 columns")
            << qint64(80) << 10 << QSizeF(1300, 1000) << 0.0 << 2.0 << QList<int> {10};
        QTest::newRow("exactly the page's width")
            << qint64(640) << 1 << QSizeF(640, 100) << 0.0 << 1.0 << QList<int> {1};
        QTest::newRow("too wide: scaled down to the width")
            << qint64(1000) << 250 << QSizeF(500, 600) << 0.0 << 0.5 << QList<int> {100, 100, 50};
        QTest::newRow("pages break between lines")
            << qint64(640) << 25 << QSizeF(640, 125) << 0.0 << 1.0 << QList<int> {10, 10, 5};
        QTest::newRow("the header takes room")
            << qint64(640) << 25 << QSizeF(640, 125) << 10.0 << 1.0 << QList<int> {9, 9, 7};
        QTest::newRow("a page lower than a line gets one")
            << qint64(640) << 3 << QSizeF(640, 5) << 0.0 << 1.0 << QList<int> {1, 1, 1};
        // Page sizes converted from other units: a hair's rounding loses no factor or line.
        QTest::newRow("rounded page size")
            << qint64(320) << 13 << QSizeF(1279.9999999, 143.99999999) << 0.0 << 2.0
            << QList<int> {6, 6, 1};
    }

    void layOut()
    {
        QFETCH(qint64, artWidth);
        QFETCH(int, lines);
        QFETCH(QSizeF, page);
        QFETCH(double, header);
        QFETCH(double, scale);
        QFETCH(QList<int>, pageLines);

        const TPrintLayout layout = layOutPrint(artWidth, lines, page, header);
        QCOMPARE(layout.scale, scale);
        QCOMPARE(layout.headerHeight, header);
        QList<int> got;
        qsizetype next = 0;
        for (const TPrintPage &printed : layout.pages) {
            QCOMPARE(printed.firstLine, next);
            next += printed.lineCount;
            got << int(printed.lineCount);
        }
        QCOMPARE(got, pageLines);
    }
};

QTEST_GUILESS_MAIN(TestPrintLayout)
#include "tst_printlayout.moc"
