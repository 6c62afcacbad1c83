// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windowfit.h"

#include <QTest>

// Runs fittedWindowGeometry on one frame and one wanted inside size per row, and compares the
// rectangle it returns for the inside of the window. Whatever the row, that rectangle with the
// margins added back must also lie within the available area.
class TestWindowFit : public QObject
{
    Q_OBJECT

private slots:
    // On a screen of 1000 x 700 available from (0, 20), with a frame of 4 pixels around and a
    // title of 20 above the inside, and a smallest inside of 600 x 150.
    void fitted_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QRect>("inside");
        QTest::newRow("fits where it stands")
            << QRect(100, 100, 648, 484) << QSize(700, 400) << QRect(104, 124, 700, 400);
        QTest::newRow("small: the smallest inside")
            << QRect(100, 100, 648, 484) << QSize(100, 50) << QRect(104, 124, 600, 150);
        // The frame needs 800 + 8 by 500 + 28, that is 808 x 528. Its right edge stops at 1000 and
        // its bottom at 720, so it starts at (192, 192) and the inside at (196, 216).
        QTest::newRow("past the right and bottom edges: moved back")
            << QRect(500, 400, 648, 484) << QSize(800, 500) << QRect(196, 216, 800, 500);
        QTest::newRow("larger than the screen: cut, at its top-left")
            << QRect(300, 300, 648, 484) << QSize(5000, 9000) << QRect(4, 44, 992, 672);
        QTest::newRow("above and left of the area: brought in")
            << QRect(-50, 0, 648, 484) << QSize(700, 400) << QRect(4, 44, 700, 400);
    }
    void fitted()
    {
        QFETCH(QRect, frame);
        QFETCH(QSize, wanted);
        QFETCH(QRect, inside);
        const QRect available(0, 20, 1000, 700);
        const QMargins margins(4, 24, 4, 4);
        const QRect got = fittedWindowGeometry(frame, margins, wanted, QSize(600, 150), available);
        QCOMPARE(got, inside);
        QVERIFY(available.contains(got.marginsAdded(margins)));
    }
};

QTEST_GUILESS_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
