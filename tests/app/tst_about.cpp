// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mNFOAbout.h"
#include "platform/appinfo.h"
#include "widgets/flatmemo.h"
#include "widgets/kelvanestyle.h"
#include "widgets/toolbarimages.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>

namespace {

// Tests the about dialog from outside: its geometry and window flags, the text and colors of its
// memo, the focus, the ways to close it and the see-through parts of its logo. Each test builds
// its own TNFOAbout and finds the controls by object name, so no state passes from one test to the
// next. Tests of colors read pixels through grabbed(), whose RGB32 format makes them comparable
// with qRgb() values and with the logo's drawing. layout() and closing() run once per row of their
// _data() functions.
QImage grabbed(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// How the dialog is closed.
enum class TClosing { Click, Return, Space, Escape, CloseBox };
// Lets the enum travel in a test data column from closing_data() to QFETCH in closing().
Q_DECLARE_METATYPE(TClosing)

class TestAbout : public QObject
{
    Q_OBJECT

private slots:
    // The rectangles are in the dialog's coordinates. The button spans both columns: it ends at 8
    // + 289 = 297, as the memo does at 160 + 137. Logo and memo end at 16 + 145 = 161, 15 pixels
    // above the button.
    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("imNFOAbout") << QStringLiteral("imNFOAbout") << QRect(8, 16, 137, 145);
        QTest::newRow("btOK") << QStringLiteral("btOK") << QRect(8, 176, 289, 25);
        QTest::newRow("fmeNFOAbout") << QStringLiteral("fmeNFOAbout") << QRect(160, 16, 137, 145);
    }

    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        TNFOAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        auto *control = about.findChild<QWidget *>(name);
        // Stops the row here when no child has that name, before the pointer is used.
        QVERIFY(control);
        QCOMPARE(control->geometry(), geometry);
        QVERIFY(about.rect().contains(control->geometry()));
    }

    void window()
    {
        TNFOAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(about.size(), QSize(312, 213));
        // Minimum and maximum equal to the size mean that the user cannot resize the dialog.
        QCOMPARE(about.minimumSize(), QSize(312, 213));
        QCOMPARE(about.maximumSize(), QSize(312, 213));
        const Qt::WindowFlags flags = about.windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
        QCOMPARE(about.font().family(), msSansSerifFont().family());
        QCOMPARE(about.font().pixelSize(), 11);
        // findChildren() searches all levels, so widgets inside the memo must have the 11-pixel
        // font too.
        for (QWidget *control : about.findChildren<QWidget *>())
            QCOMPARE(control->font().pixelSize(), 11);
    }

    // Centred on the desktop each time it is shown, also after it was moved.
    void centred()
    {
        QWidget owner;
        // The owner's centre is near (99, 49), so a dialog centred on its owner instead of the
        // desktop would be found out on a larger screen.
        owner.setGeometry(0, 0, 200, 100);
        owner.show();
        TNFOAbout about(&owner);
        const QPoint middle = about.screen()->availableGeometry().center();
        for (int turn = 0; turn < 2; ++turn) {
            about.show();
            QVERIFY(QTest::qWaitForWindowExposed(&about));
            // One pixel is allowed for halving odd sizes, counted over both axes together.
            QVERIFY((about.frameGeometry().center() - middle).manhattanLength() <= 1);
            about.hide();
            // Moved while hidden, so the second turn passes only if showing the dialog centres it
            // again.
            about.move(3, 4);
        }
    }

    void memo()
    {
        TNFOAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        auto *memo = about.findChild<TFlatMemo *>(QStringLiteral("fmeNFOAbout"));
        QVERIFY(memo);
        const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines.at(0), QStringLiteral("Ostreva Kelvane"));
        QVERIFY(lines.at(2).startsWith(QChar(0x00A9)));
        // Takes a year from 2000 to 2099, so the test does not depend on the current one.
        QVERIFY(lines.at(2).contains(QRegularExpression(QStringLiteral("\\b20\\d\\d\\b"))));
        QVERIFY(lines.at(4).contains(QStringLiteral("Ostreva")));
        // The memo shows the host alone, without the scheme or a path.
        QCOMPARE(lines.at(6), QUrl(webSiteAddress()).host());
        QCOMPARE(lines.at(8), supportMailAddress());
        for (const int empty : {1, 3, 5, 7})
            QVERIFY(lines.at(empty).isEmpty());
        QCOMPARE(lines, TNFOAbout::memoLines());
        // Every line fits: none is wrapped and nothing needs scrolling.
        for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
            QCOMPARE(block.layout()->lineCount(), 1);
        QVERIFY(!memo->verticalScrollBar()->isVisible());
        QVERIFY(!memo->horizontalScrollBar()->isVisible());

        // Right-aligned: every line ends at the same x, near the right edge.
        for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
            QVERIFY(block.blockFormat().alignment() & Qt::AlignRight);
        const QImage image = grabbed(memo->viewport());
        // The background is sampled in the top left corner, which right-aligned text leaves free;
        // the check of titleLeft below confirms this for the title.
        const QColor face(image.pixel(2, 2));
        // Finds the leftmost and rightmost pixels of a line that differ from the background. A
        // line without ink gives {width, -1}, so a title that was not drawn fails the check of its
        // right end.
        auto inkRange = [&](int line) {
            // The block's rectangle is in document coordinates. They serve as viewport coordinates
            // here because nothing is scrolled.
            const QRect box = memo->document()
                                  ->documentLayout()
                                  ->blockBoundingRect(memo->document()->findBlockByNumber(line))
                                  .toRect();
            int left = image.width(), right = -1;
            for (int y = box.top(); y <= box.bottom(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (QColor(image.pixel(x, y)) != face) {
                        left = qMin(left, x);
                        right = qMax(right, x);
                    }
                }
            }
            return std::pair {left, right};
        };
        const auto [titleLeft, titleRight] = inkRange(0);
        const auto [mailLeft, mailRight] = inkRange(8);
        // In a viewport 135 pixels wide, for example, the title's last ink must be at x 125 or
        // further right.
        QVERIFY2(titleRight >= image.width() - 10, qPrintable(QString::number(titleRight)));
        // The title must leave room on its left, else it would reach the right edge by its length
        // alone and prove nothing about alignment.
        QVERIFY(titleLeft > 10);
        // Last letters differ in the blank space to their right, so the two ends may be 2 pixels
        // apart.
        QVERIFY(qAbs(titleRight - mailRight) <= 2);
    }

    void memoReadOnly()
    {
        TNFOAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        auto *memo = about.findChild<TFlatMemo *>(QStringLiteral("fmeNFOAbout"));
        const QString before = memo->toPlainText();
        // The keys are sent with the focus in the memo, where an editable one would take them.
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("typed"));
        // Backspace, Delete and Return would each edit the text in another way than typing letters
        // does, so they are tried as well.
        QTest::keyClick(memo, Qt::Key_Backspace);
        QTest::keyClick(memo, Qt::Key_Delete);
        QTest::keyClick(memo, Qt::Key_Return);
        QCOMPARE(memo->toPlainText(), before);
    }

    // The memo's face: the button face, the warm light color while it has the focus or the
    // mouse; a frame of one pixel around it.
    void memoFace()
    {
        TNFOAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        auto *memo = about.findChild<TFlatMemo *>(QStringLiteral("fmeNFOAbout"));
        auto *ok = about.findChild<QPushButton *>(QStringLiteral("btOK"));
        const QColor buttonFace = about.palette().color(QPalette::Button);
        const QColor focused(239, 233, 224);
        // The frame: the outermost pixels, the face right inside them.
        const int middle = memo->height() / 2;
        QImage image = grabbed(memo);
        QCOMPARE(QColor(image.pixel(1, middle)), buttonFace);
        QCOMPARE(QColor(image.pixel(memo->width() - 2, 4)), buttonFace);
        QVERIFY(QColor(image.pixel(0, middle)) != buttonFace);
        QCOMPARE(QColor(image.pixel(0, middle)), QColor(image.pixel(memo->width() - 1, middle)));
        // With a height of 145, middle is 72, which also lies within the width of 137; the pixel
        // is therefore on the top edge, away from the corners.
        QCOMPARE(QColor(image.pixel(0, middle)), QColor(image.pixel(middle, 0)));

        memo->setFocus();
        // Focus changes may arrive through the event loop, so the test waits for them before it
        // grabs the picture.
        QTRY_VERIFY(memo->hasFocus());
        QCOMPARE(QColor(grabbed(memo).pixel(1, middle)), focused);
        ok->setFocus();
        QTRY_VERIFY(ok->hasFocus());
        QCOMPARE(QColor(grabbed(memo).pixel(1, middle)), buttonFace);

        // The focus is on the button by now, so the light color can come only from the mouse.
        QTest::mouseMove(memo->viewport(), QPoint(20, 20));
        QTRY_COMPARE(QColor(grabbed(memo).pixel(1, middle)), focused);
        QTest::mouseMove(ok, QPoint(5, 5));
        QTRY_COMPARE(QColor(grabbed(memo).pixel(1, middle)), buttonFace);
    }

    void focusOnOk()
    {
        TNFOAbout about;
        auto *ok = about.findChild<QPushButton *>(QStringLiteral("btOK"));
        auto *memo = about.findChild<QWidget *>(QStringLiteral("fmeNFOAbout"));
        about.show();
        // Exposed is not enough here: QApplication::focusWidget() is null until one of the
        // application's windows is active.
        QVERIFY(QTest::qWaitForWindowActive(&about));
        QTRY_COMPARE(QApplication::focusWidget(), ok);
        // Tab order: the button, then the memo.
        QCOMPARE(ok->nextInFocusChain(), memo);
        QTest::keyClick(ok, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), memo);
        // Shown again, the button is the dialog's focus again. (The offscreen platform does
        // not activate a window that is shown again, so the application has no focus widget.)
        about.hide();
        // The memo had the focus when the dialog was hidden, so finding the button here shows that
        // the focus was set anew.
        about.show();
        QCOMPARE(about.focusWidget(), ok);
    }

    // The three ways that press the button accept the dialog; Escape and the close box reject it.
    void closing_data()
    {
        QTest::addColumn<TClosing>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("OK clicked") << TClosing::Click << int(QDialog::Accepted);
        QTest::newRow("Return on OK") << TClosing::Return << int(QDialog::Accepted);
        QTest::newRow("Space on OK") << TClosing::Space << int(QDialog::Accepted);
        QTest::newRow("Escape") << TClosing::Escape << int(QDialog::Rejected);
        QTest::newRow("close box") << TClosing::CloseBox << int(QDialog::Rejected);
    }

    // Shown modally, as the Help menu shows it, and answered from a timer.
    void closing()
    {
        QFETCH(TClosing, how);
        QFETCH(int, result);
        TNFOAbout about;
        auto *ok = about.findChild<QPushButton *>(QStringLiteral("btOK"));
        bool answered = false;
        // exec() blocks until the dialog closes, so the answer is queued beforehand and runs
        // inside exec()'s own event loop.
        QTimer::singleShot(0, &about, [&] {
            // A wait that fails returns from the lambda alone. No input is sent then, and exec()
            // goes on until the timer below rejects the dialog.
            QTRY_VERIFY(about.isVisible());
            QTRY_COMPARE(QApplication::focusWidget(), ok);
            answered = true;
            switch (how) {
            case TClosing::Click:
                QTest::mouseClick(ok, Qt::LeftButton);
                break;
            case TClosing::Return:
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                break;
            case TClosing::Space:
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
                break;
            case TClosing::Escape:
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                break;
            case TClosing::CloseBox:
                about.close();
                break;
            }
        });
        QTimer::singleShot(10000, &about, &QDialog::reject); // never hang
        QCOMPARE(about.exec(), result);
        // Still false when a wait in the lambda gave up before the input was sent.
        QVERIFY(answered);
        QVERIFY(!about.isVisible());
    }

    // Silver is the logo's transparent color: there the dialog's face shows.
    void logoTransparency()
    {
        const QRgb silver = qRgb(0xC0, 0xC0, 0xC0);
        const QImage drawing = builtPicture(QStringLiteral("nfoabout"), QSize(137, 145))
                                   .convertToFormat(QImage::Format_RGB32);
        QVERIFY(!drawing.isNull());
        // The bottom left pixel, in row 144 of 145, must be silver; otherwise the drawing has
        // another ground than the loop below expects.
        QCOMPARE(drawing.pixel(0, 144), silver);
        TNFOAbout about;
        QPalette colors = about.palette();
        // A color unlike silver, so that ground left unpainted by the logo can be told from silver
        // that was drawn.
        const QColor face(30, 160, 90);
        colors.setColor(QPalette::Window, face);
        about.setPalette(colors);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        const QImage image = grabbed(&about);
        int ground = 0, picture = 0;
        for (int y = 0; y < 145; ++y) {
            for (int x = 0; x < 137; ++x) {
                // 8 and 16 are the logo's position in the dialog, as in layout_data(), so (x, y)
                // of the drawing and this pixel are the same spot.
                const QRgb shown = image.pixel(8 + x, 16 + y);
                if (drawing.pixel(x, y) == silver) {
                    ++ground;
                    QCOMPARE(QColor(shown), face);
                } else {
                    ++picture;
                    QCOMPARE(QColor(shown), QColor(drawing.pixel(x, y)));
                }
            }
        }
        // The loop sorts 137 * 145 = 19865 pixels into the two counts. Requiring over 1000 of each
        // keeps the test from passing on a drawing that is nearly all ground or has hardly any.
        QVERIFY(ground > 1000);
        QVERIFY(picture > 1000);
    }
};

// Makes the main() that creates the QApplication and runs the slots. The moc file is included
// below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
