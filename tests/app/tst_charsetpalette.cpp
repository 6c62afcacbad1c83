// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/palette/charsetpalette.h"
#include "displayfont/nfofont.h"
#include "font/glyphdata.h"
#include "platform/bytetext.h"
#include "platform/textencoding.h"

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

using P = TCharsetPalette;

// What screen readers were told: each event's type and the name of what it names.
struct TAccessibleNote
{
    // The kind of event: the start or end of a popup menu, or the focus moving to an item.
    QAccessible::Event type;
    // Stays empty when the event has no accessible interface to name.
    QString name;
};
// Shared by the whole test class: the event hook fills it, init() empties it before each test
// function or data row, and accessibleFocus() reads it.
QList<TAccessibleNote> accessibleNotes;

// Stands in for the palette's event sender, so events can be checked with no screen reader
// running. The name is read while the event is being sent, as the interface belongs to a palette
// that does not outlive its test.
void noteAccessibleEvent(QAccessibleEvent *event)
{
    QAccessibleInterface *target = event->accessibleInterface();
    accessibleNotes.append({event->type(), target ? target->text(QAccessible::Name) : QString()});
}

// Four colors that all differ, so a pixel alone tells plain ground, plain ink, highlighted ground
// and highlighted ink apart, whatever the desktop's theme is.
const QColor kFace(212, 208, 200);
const QColor kText(0, 0, 0);
const QColor kHighlight(10, 36, 106);
const QColor kHighlightText(255, 255, 255);

// Changes a copy of the widget's palette and sets it back, so the roles not named here keep their
// values. Call it before grabbing an image that is compared with the colors above.
void useKnownColors(QWidget &widget)
{
    QPalette colors = widget.palette();
    colors.setColor(QPalette::Window, kFace);
    colors.setColor(QPalette::WindowText, kText);
    colors.setColor(QPalette::Highlight, kHighlight);
    colors.setColor(QPalette::HighlightedText, kHighlightText);
    widget.setPalette(colors);
}

} // namespace

// Lets QTest::addColumn and QFETCH carry the encoding through a QVariant.
Q_DECLARE_METATYPE(TTextEncoding)

class TestCharsetPalette : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. If the font cannot be registered, Qt Test runs none of them, as
    // the drawing checks would have no display face to compare.
    void initTestCase()
    {
        QVERIFY(registerNfoFont(QString()));
        // A static hook: it stays set for each palette the tests create later.
        P::sendAccessibleEvent = noteAccessibleEvent;
    }

    void init() { accessibleNotes.clear(); }

    // Captions are the decimal code padded with a zero to four digits, as in 160 to "0160".
    void captions()
    {
        QCOMPARE(P::caption(160), QStringLiteral("0160"));
        QCOMPARE(P::caption(255), QStringLiteral("0255"));
        QCOMPARE(
            P::hint(),
            QStringLiteral("Click on a character to insert it. Only possible if not read only."));
    }

    // Seven columns: the codes each one holds, top to bottom.
    void columns_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // Holds the first code of each column, then 256 as an end mark, so that a column's last
        // code is the next entry less one. Column 0 runs from 160 to 175 - 1 = 174, column 6 from
        // 250 to 256 - 1 = 255. Six columns thus have 15 items and the last one has 6.
        const int firsts[] = {160, 175, 190, 205, 220, 235, 250, 256};
        for (int column = 0; column < 7; ++column) {
            QTest::addRow("column %d, %d-%d", column + 1, firsts[column], firsts[column + 1] - 1)
                << column << firsts[column] << firsts[column + 1] - 1;
        }
    }

    // Checks the geometry both ways: itemRect() from code to place and codeAt() from place to code
    // must agree, and the points between and beside the items must give -1.
    void columns()
    {
        QFETCH(int, column);
        QFETCH(int, first);
        QFETCH(int, last);
        P palette;
        // The height at which each column has to start, taken from the very first item.
        const QRect top = P::itemRect(160);
        for (int code = first; code <= last; ++code) {
            const QRect item = P::itemRect(code);
            QCOMPARE(item.size(), QSize(50, 18));
            QCOMPARE(item.left(), P::itemRect(first).left());
            // QRect::bottom() is the last row inside the rectangle, so bottom() + 1 means the
            // items touch without a gap. An item whose top is at y ends at y + 17 and the next
            // begins at y + 18.
            QCOMPARE(item.top(), code == first ? top.top() : P::itemRect(code - 1).bottom() + 1);
            QVERIFY(palette.rect().contains(item));
            QCOMPARE(P::codeAt(item.center()), code);
            // The corners catch an error of one pixel at the edges that the center would miss.
            // Both belong to the item.
            QCOMPARE(P::codeAt(item.topLeft()), code);
            QCOMPARE(P::codeAt(item.bottomRight()), code);
        }
        if (column == 0) {
            // Bars are numbered by the column on their right, so there is none for column 0.
            QVERIFY(P::separatorRect(0).isNull());
            QCOMPARE(P::codeAt(P::itemRect(160).topLeft() - QPoint(1, 0)), -1);
        } else {
            // A bar stands between this column and the one before, and holds no item.
            const QRect bar = P::separatorRect(column);
            QVERIFY(bar.width() > 0);
            // The bar fills the whole gap: it starts one pixel right of the column before and ends
            // one pixel left of this one. For column 1 that is between items 174 and 175.
            QCOMPARE(bar.left(), P::itemRect(first - 1).right() + 1);
            QCOMPARE(bar.right(), P::itemRect(first).left() - 1);
            QCOMPARE(P::codeAt(bar.center()), -1);
        }
        if (column == 6) {
            QVERIFY(P::separatorRect(7).isNull());
            // The last column ends after six items, so the room below 255 is still inside the
            // palette but belongs to no item.
            QCOMPARE(P::codeAt(P::itemRect(255).bottomLeft() + QPoint(0, 1)), -1);
            QCOMPARE(P::codeAt(P::itemRect(255).topRight() + QPoint(1, 0)), -1);
        }
    }

    // What is drawn: each item's character in the palette's table through the display face,
    // its cell of 8 x 12 pixels at (5, 3) in the item, the code 10 pixels behind it; the
    // highlighted item on the highlight color, the others on the menu color; bars between the
    // columns.
    void drawing_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<TTextEncoding>("table");
        const TTextEncoding cp437 = TTextEncoding::Cp437;
        const TTextEncoding w1252 = TTextEncoding::Windows1252;
        // Each character is drawn in both states, which makes 18 rows out of nine characters.
        for (const bool selected : {false, true}) {
            const char *state = selected ? "highlighted" : "plain";
            QTest::addRow("0160 a acute, %s", state) << 160 << selected << cp437;
            QTest::addRow("0176 light shade, %s", state) << 176 << selected << cp437;
            QTest::addRow("0219 full block, %s", state) << 219 << selected << cp437;
            QTest::addRow("0250 middle dot, %s", state) << 250 << selected << cp437;
            QTest::addRow("0255 blank, %s", state) << 255 << selected << cp437;
            // Windows-1252: characters that code page 437 has elsewhere, and one it lacks.
            QTest::addRow("1252: 0164 currency sign, %s", state) << 164 << selected << w1252;
            QTest::addRow("1252: 0176 degree sign, %s", state) << 176 << selected << w1252;
            QTest::addRow("1252: 0201 E acute, %s", state) << 201 << selected << w1252;
            QTest::addRow("1252: 0255 y diaeresis, %s", state) << 255 << selected << w1252;
        }
    }

    void drawing()
    {
        QFETCH(int, code);
        QFETCH(bool, selected);
        QFETCH(TTextEncoding, table);
        // Static, so the glyphs are built once and serve every data row.
        static const TGlyphSet glyphs = TGlyphData::sourceGlyphs();
        // The glyph of the item's character: the display font's where code page 437 has the
        // character (none for its blank 255), else the table's own.
        const char16_t ch = TEncodingText::toChar(table, uchar(code));
        // Negative when code page 437 lacks the character. In Windows-1252, 176 is the degree
        // sign, which code page 437 has at 248, so glyph 248 is expected; 164 is the currency
        // sign, which it lacks, so the glyph comes from characterGlyphs().
        const int cp437Code = TByteText::toByte(ch);
        // Tells whether the glyph has ink at a row and column of the cell of 8 x 12.
        const auto set = [&](int row, int column) {
            if (cp437Code >= 0)
                return cp437Code != 255 && glyphs.pixel(cp437Code, row, column);
            // One byte holds one row, with the leftmost pixel in the highest bit: column 0 shifts
            // by 7, column 7 by 0.
            return bool((characterGlyphs().at(ch)[row] >> (7 - column)) & 1);
        };
        P palette;
        palette.setTable(table);
        useKnownColors(palette);
        // The palette is never shown in this test, so it gets its full size here, before the grab.
        palette.resize(palette.sizeHint());
        // In the plain case another item is highlighted instead, 161 for item 160 and 160 for the
        // others. This shows that a highlight elsewhere leaves the checked item alone.
        if (selected)
            palette.setHighlightedCode(code);
        else
            palette.setHighlightedCode(code == 160 ? 161 : 160);
        // Pixels are read below at the widget's own coordinates, so the image must have one pixel
        // for each of them, as at a device pixel ratio of 1.
        const QImage image = palette.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor back = selected ? kHighlight : kFace;
        const QColor ink = selected ? kHighlightText : kText;
        const QRect item = P::itemRect(code);
        auto at
            = [&](int x, int y) { return QColor(image.pixel(item.left() + x, item.top() + y)); };

        // The character's cell, pixel for pixel as the glyph source draws it.
        for (int row = 0; row < 12; ++row) {
            for (int column = 0; column < 8; ++column) {
                // The match is exact, so a smoothed edge or a glyph shifted by one pixel fails.
                QVERIFY2(at(5 + column, 3 + row) == (set(row, column) ? ink : back),
                         qPrintable(QStringLiteral("pixel %1,%2").arg(column).arg(row)));
            }
        }
        // Nothing else left of the code, nor above or below the line of text.
        for (int y = 0; y < 18; ++y) {
            // 23 is where the code may start: 5 pixels of margin, 8 of the character and 10 of
            // space. The cell itself, x from 5 to 12 and y from 3 to 14, was checked above and is
            // skipped.
            for (int x = 0; x < 23; ++x) {
                if (x >= 5 && x < 13 && y >= 3 && y < 15)
                    continue;
                QVERIFY2(at(x, y) == back, qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
            }
        }
        // The top and bottom rows stay empty over the item's full width, also above and below the
        // code.
        for (int x = 0; x < 50; ++x) {
            QCOMPARE(at(x, 0), back);
            QCOMPARE(at(x, 17), back);
        }
        // The code, starting 10 pixels behind the character's 8.
        int firstInk = -1;
        // Looks for the leftmost column with any ink, going right from 23. It stays -1 if no code
        // was drawn, and the check after the loop then fails.
        for (int x = 23; x < 50 && firstInk < 0; ++x) {
            for (int y = 3; y < 17; ++y) {
                if (at(x, y) != back) {
                    firstInk = x;
                    break;
                }
            }
        }
        // Up to two pixels are allowed for the blank that a font may leave at the left of its
        // first digit.
        QVERIFY2(firstInk >= 23 && firstInk <= 25, qPrintable(QString::number(firstInk)));
        // and ends inside the item: right of it the bar (or the edge) begins untouched.
        for (int y = 0; y < 18; ++y) {
            // Plain menu color is expected here even when the item is highlighted, so the
            // highlight must not spill over its right edge.
            QCOMPARE(QColor(image.pixel(item.right() + 1, item.top() + y)), kFace);
            QCOMPARE(QColor(image.pixel(item.right() + 2, item.top() + y)), kFace);
        }
    }

    // The items name the characters of the palette's table for assistive technology, and a
    // new table draws them anew.
    void itemsFollowTheTable_data()
    {
        QTest::addColumn<TTextEncoding>("table");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        // A name is the character, a space and the caption. Code 201 appears under two tables to
        // show that the character comes from the table and not from the code alone.
        QTest::newRow("code page 437, 0201")
            << TTextEncoding::Cp437 << 201 << QStringLiteral(u"╔ 0201");
        QTest::newRow("code page 437, 0176")
            << TTextEncoding::Cp437 << 176 << QStringLiteral(u"░ 0176");
        QTest::newRow("Windows-1252, 0201")
            << TTextEncoding::Windows1252 << 201 << QStringLiteral(u"É 0201");
        QTest::newRow("Windows-1252, 0164")
            << TTextEncoding::Windows1252 << 164 << QStringLiteral(u"¤ 0164");
        QTest::newRow("ISO-8859-1, 0255")
            << TTextEncoding::Latin1 << 255 << QStringLiteral(u"ÿ 0255");
    }
    void itemsFollowTheTable()
    {
        QFETCH(TTextEncoding, table);
        QFETCH(int, code);
        QFETCH(QString, name);
        P palette;
        useKnownColors(palette);
        palette.popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(&palette));
        // Taken before a table is set, so it shows the palette's initial one. The last check
        // relies on that being code page 437.
        const QImage before = palette.grab(P::itemRect(code)).toImage();
        palette.setTable(table);
        QCOMPARE(palette.table(), table);
        // Children are numbered from 0 in code order, so item 201 is child 201 - 160 = 41.
        QAccessibleInterface *item
            = QAccessible::queryAccessibleInterface(&palette)->child(code - P::kFirstCode);
        QCOMPARE(item->text(QAccessible::Name), name);
        // Another table shows another glyph, at once.
        const QImage after = palette.grab(P::itemRect(code)).toImage();
        // Setting code page 437 again must leave the picture as it was. The codes in the other
        // rows were picked so that their characters differ from those of code page 437: 201 is É
        // instead of ╔, for example.
        QCOMPARE(after != before, table != TTextEncoding::Cp437);
    }

    void bars()
    {
        P palette;
        useKnownColors(palette);
        const QImage image = palette.grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int column = 1; column < 7; ++column) {
            const QRect bar = P::separatorRect(column);
            bool drawn = false;
            // Searches the bar's middle row for any pixel that is not the menu color. Neither the
            // line's color nor its place within the bar is fixed by this test.
            for (int x = bar.left(); x <= bar.right(); ++x)
                drawn = drawn || QColor(image.pixel(x, bar.center().y())) != kFace;
            QVERIFY2(drawn, qPrintable(QStringLiteral("bar %1").arg(column)));
        }
    }

    void keys_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        // -1 stands for no highlighted item. Down and Right then begin at the first item, Up at
        // the last.
        QTest::newRow("Down with none highlighted") << -1 << int(Qt::Key_Down) << 160;
        QTest::newRow("Up with none highlighted") << -1 << int(Qt::Key_Up) << 255;
        QTest::newRow("Right with none highlighted") << -1 << int(Qt::Key_Right) << 160;
        QTest::newRow("Down") << 160 << int(Qt::Key_Down) << 161;
        // Down and Up follow the codes and ignore columns: 174 ends the first column and 175 tops
        // the second.
        QTest::newRow("Down across a column break") << 174 << int(Qt::Key_Down) << 175;
        QTest::newRow("Down wraps from the last") << 255 << int(Qt::Key_Down) << 160;
        QTest::newRow("Up") << 200 << int(Qt::Key_Up) << 199;
        QTest::newRow("Up across a column break") << 250 << int(Qt::Key_Up) << 249;
        QTest::newRow("Up wraps from the first") << 160 << int(Qt::Key_Up) << 255;
        QTest::newRow("Right") << 160 << int(Qt::Key_Right) << 175;
        // Left and Right move by 15 codes within the full columns: 183 is the ninth item of its
        // column, and 183 + 15 = 198 is the ninth of the next.
        QTest::newRow("Right keeps the row") << 183 << int(Qt::Key_Right) << 198;
        QTest::newRow("Right into the short column") << 235 << int(Qt::Key_Right) << 250;
        // 245 is the eleventh item of its column, but the last column has only six, so the
        // highlight stops at its last item, 255.
        QTest::newRow("Right below the short column") << 245 << int(Qt::Key_Right) << 255;
        // 253 is the fourth item of the last column and wraps to the fourth of the first, 163.
        QTest::newRow("Right wraps to the first column") << 253 << int(Qt::Key_Right) << 163;
        QTest::newRow("Left") << 176 << int(Qt::Key_Left) << 161;
        QTest::newRow("Left from the short column") << 255 << int(Qt::Key_Left) << 240;
        QTest::newRow("Left wraps to the last column") << 161 << int(Qt::Key_Left) << 251;
        // 174 is the fifteenth item, a row the last column does not have, so wrapping to the left
        // also ends on 255.
        QTest::newRow("Left wraps below the short column") << 174 << int(Qt::Key_Left) << 255;
        QTest::newRow("Home") << 200 << int(Qt::Key_Home) << 160;
        QTest::newRow("End") << 200 << int(Qt::Key_End) << 255;
        QTest::newRow("a letter changes nothing") << 200 << int(Qt::Key_A) << 200;
    }

    void keys()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        P palette;
        QSignalSpy chosen(&palette, &P::characterChosen);
        palette.popup(QPoint(10, 10));
        QVERIFY(palette.isVisible());
        palette.setHighlightedCode(from);
        QTest::keyClick(&palette, Qt::Key(key));
        QCOMPARE(palette.highlightedCode(), to);
        // Moving the highlight neither closes the palette nor chooses a character.
        QVERIFY(palette.isVisible());
        QCOMPARE(chosen.count(), 0);
    }

    void walkAround()
    {
        // Down 96 times visits every item once in code order and comes back to the first.
        P palette;
        palette.popup(QPoint(0, 0));
        QList<int> visited;
        // The palette opens with nothing highlighted, so the first press lands on 160, the 96th on
        // 255, and the 97th shows the wrap.
        for (int i = 0; i < 97; ++i) {
            QTest::keyClick(&palette, Qt::Key_Down);
            visited << palette.highlightedCode();
        }
        for (int i = 0; i < 96; ++i)
            QCOMPARE(visited.at(i), 160 + i);
        QCOMPARE(visited.last(), 160);
    }

    void chooseByKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }

    void chooseByKey()
    {
        QFETCH(int, key);
        P palette;
        QSignalSpy chosen(&palette, &P::characterChosen);
        palette.popup(QPoint(0, 0));
        palette.setHighlightedCode(175);
        // Moves from 175 to 190 first, so that the key is seen to choose the item highlighted at
        // that moment and not the one set at the start.
        QTest::keyClick(&palette, Qt::Key_Right);
        QTest::keyClick(&palette, Qt::Key(key));
        QCOMPARE(chosen.count(), 1);
        // The signal carries the code as an unsigned char, so codes above 127 arrive as they are.
        QCOMPARE(chosen.first().first().value<uchar>(), uchar(190));
        QVERIFY(!palette.isVisible());
    }

    void nothingChosen_data()
    {
        QTest::addColumn<int>("highlighted");
        QTest::addColumn<int>("key");
        QTest::newRow("Escape") << 200 << int(Qt::Key_Escape);
        QTest::newRow("Return with none highlighted") << -1 << int(Qt::Key_Return);
    }

    void nothingChosen()
    {
        QFETCH(int, highlighted);
        QFETCH(int, key);
        P palette;
        QSignalSpy chosen(&palette, &P::characterChosen);
        palette.popup(QPoint(0, 0));
        palette.setHighlightedCode(highlighted);
        QTest::keyClick(&palette, Qt::Key(key));
        QCOMPARE(chosen.count(), 0);
        // Escape closes the palette, while Return with nothing highlighted does nothing and leaves
        // it open.
        QCOMPARE(palette.isVisible(), key != Qt::Key_Escape);
    }

    void mouse()
    {
        P palette;
        QSignalSpy chosen(&palette, &P::characterChosen);
        QSignalSpy status(&palette, &P::highlighted);
        palette.popup(QPoint(0, 0));

        QTest::mouseMove(&palette, P::itemRect(200).center());
        // Waits, as the move may reach the palette only once the event loop has run.
        QTRY_COMPARE(palette.highlightedCode(), 200);
        QVERIFY(!status.isEmpty());
        // Highlighting an item sends the hint as the text for the status bar.
        QCOMPARE(status.last().first().toString(), P::hint());

        // A bar is no item: nothing is highlighted or chosen there.
        QTest::mouseMove(&palette, P::separatorRect(3).center());
        QTRY_COMPARE(palette.highlightedCode(), -1);
        // A click on a bar counts as inside the palette: it stays open, unlike after a press
        // outside.
        QTest::mouseClick(&palette, Qt::LeftButton, {}, P::separatorRect(3).center());
        QVERIFY(palette.isVisible());
        QCOMPARE(chosen.count(), 0);

        // Nothing is highlighted at this point, so the click has to find its item from its own
        // position.
        QTest::mouseClick(&palette, Qt::LeftButton, {}, P::itemRect(219).center());
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().first().value<uchar>(), uchar(219));
        QVERIFY(!palette.isVisible());
    }

    void pressOutsideCloses()
    {
        P palette;
        QSignalSpy chosen(&palette, &P::characterChosen);
        palette.popup(QPoint(0, 0));
        // The position is relative to the palette: left of it and below its lower edge. An open
        // popup receives presses outside itself too, which is how it learns that it must close.
        QTest::mousePress(&palette, Qt::LeftButton, {}, QPoint(-5, palette.height() + 5));
        QVERIFY(!palette.isVisible());
        QCOMPARE(chosen.count(), 0);
    }

    // The tool button drops the palette below itself, by mouse and by keyboard, and shows
    // pressed while it is open.
    void toolButton_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("mouse") << false;
        QTest::newRow("keyboard") << true;
    }

    void toolButton()
    {
        QFETCH(bool, byKeyboard);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *button = new QToolButton(&window);
        button->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(button);
        layout->addStretch();
        // Away from the screen's origin, so that a palette placed by window coordinates instead of
        // screen coordinates would not match below.
        window.move(40, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Declared after the window, so it is destroyed first and leaves its parent before the
        // window deletes its children.
        P palette(&window);
        palette.attachTo(button);
        QSignalSpy clicked(button, &QToolButton::clicked);

        // Presses go through the window, as the window system delivers them, so that an
        // open popup sees them first.
        QWindow *screenWindow = window.windowHandle();
        // The events are sent to the window, so the button's center is given in the window's
        // coordinates.
        const QPoint onButton = button->mapTo(&window, button->rect().center());
        if (byKeyboard) {
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Down);
        } else {
            QTest::mousePress(screenWindow, Qt::LeftButton, {}, onButton);
            QTest::mouseRelease(screenWindow, Qt::LeftButton, {}, onButton);
        }
        QTRY_VERIFY(palette.isVisible());
        // The palette's top left corner lies at the button's left edge, right under its last row.
        QCOMPARE(palette.pos(), button->mapToGlobal(QPoint(0, button->height())));
        QVERIFY(button->isDown());
        // Opened by the keyboard, the first item is highlighted so the arrows start there.
        QCOMPARE(palette.highlightedCode(), byKeyboard ? 160 : -1);

        // Each way of opening is paired with its own way of closing. In both cases the button must
        // come up again.
        if (byKeyboard) {
            QTest::keyClick(&palette, Qt::Key_Escape);
        } else {
            // A press on the button closes the palette; it does not open it again.
            QTest::mousePress(screenWindow, Qt::LeftButton, {}, onButton);
            QTest::mouseRelease(screenWindow, Qt::LeftButton, {}, onButton);
        }
        QTRY_VERIFY(!palette.isVisible());
        QVERIFY(!button->isDown());
        // Opening and closing the palette must not count as clicks, or an action tied to the
        // button would run as well.
        QCOMPARE(clicked.count(), 0);
    }

    void accessibleItems()
    {
        P palette;
        palette.popup(QPoint(20, 20));
        QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(&palette);
        QVERIFY(menu);
        QCOMPARE(menu->role(), QAccessible::PopupMenu);
        QCOMPARE(menu->childCount(), 96);
        for (int i = 0; i < 96; ++i) {
            QAccessibleInterface *item = menu->child(i);
            QVERIFY(item);
            QCOMPARE(item->role(), QAccessible::MenuItem);
            // Only the end of the name is compared, as the character before it differs from item
            // to item.
            QVERIFY(item->text(QAccessible::Name).endsWith(QLatin1Char(' ') + P::caption(160 + i)));
            QCOMPARE(item->parent(), menu);
            QCOMPARE(menu->indexOfChild(item), i);
            // Asking twice must give the same object, so that a client can compare items and keep
            // hold of them.
            QCOMPARE(menu->child(i), item);
            // Accessible rectangles are in screen coordinates, so the item's place is mapped from
            // the palette. childAt() takes the same coordinates.
            const QRect onScreen(palette.mapToGlobal(P::itemRect(160 + i).topLeft()),
                                 QSize(50, 18));
            QCOMPARE(item->rect(), onScreen);
            QCOMPARE(menu->childAt(onScreen.center().x(), onScreen.center().y()), item);
        }
        // With nothing highlighted no item has the focus, although the palette is open.
        QCOMPARE(menu->focusChild(), nullptr);
    }

    // Each highlighted item takes the accessible focus, as a menu's items do.
    void accessibleFocus()
    {
        P palette;
        palette.popup(QPoint(0, 0));
        QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(&palette);
        QVERIFY(!accessibleNotes.isEmpty());
        // init() emptied the list, so the first note comes from this palette's opening.
        QCOMPARE(accessibleNotes.first().type, QAccessible::PopupMenuStart);

        // Drops the notes of the opening, so that only the three moves below are collected.
        accessibleNotes.clear();
        QTest::keyClick(&palette, Qt::Key_Down);
        QTest::keyClick(&palette, Qt::Key_Right);
        QTest::mouseMove(&palette, P::itemRect(219).center());
        QTRY_COMPARE(palette.highlightedCode(), 219);
        QList<QString> focused;
        // Other events may come in between; only those for the focus are kept, in the order they
        // were sent.
        for (const TAccessibleNote &note : std::as_const(accessibleNotes)) {
            if (note.type == QAccessible::Focus)
                focused << note.name;
        }
        // Down starts at 160, Right goes on to 175 and the mouse jumps to 219. The list must match
        // exactly, so a focus event that is missing, doubled or for another item fails.
        QCOMPARE(focused,
                 (QList<QString> {QStringLiteral(u"á 0160"), QStringLiteral(u"» 0175"),
                                  QStringLiteral(u"█ 0219")}));
        QAccessibleInterface *item = menu->child(219 - 160);
        QCOMPARE(menu->focusChild(), item);
        QVERIFY(item->state().focused);
        // Only the highlighted item reports the focus, not the first one that had it before.
        QVERIFY(!menu->child(0)->state().focused);

        // The press action chooses the item.
        QSignalSpy chosen(&palette, &P::characterChosen);
        // Child 16 is item 176, while 219 is highlighted: the action has to choose the item it
        // belongs to, not the highlighted one.
        QAccessibleActionInterface *actions = menu->child(16)->actionInterface();
        QVERIFY(actions);
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().first().value<uchar>(), uchar(176));
        QVERIFY(!palette.isVisible());
        // Closing is announced last, after any event that choosing the item sends.
        QCOMPARE(accessibleNotes.last().type, QAccessible::PopupMenuEnd);
    }
};

// Creates the QApplication that widgets need and runs the private slots as tests, each one once
// for every row of its _data slot. The moc file is included after it because the class with
// Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestCharsetPalette)
#include "tst_charsetpalette.moc"
