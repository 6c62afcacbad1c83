// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology gets from the text area: its role and state, the document's
// Unicode text in character offsets, the caret and the selection, pieces of text by
// boundary, geometry, edits, and the events that tell of every change.
#include "app/textarea/textarea.h"
#include "app/textarea/textareaaccessible.h"
#include "platform/bytetext.h"

#include "common/cellfont.h"
#include "common/scratch.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The events the text area sent, written out one per line, while a test listens.
QStringList gEvents;
// Only compared with an event's object, never dereferenced, so it may outlive the area a test made
// until cleanup() sets it back. While it is null, recordEvent() drops every event.
const QObject *gListenedTo = nullptr;

// Writes a line break as the two characters \n, so each recorded event stays on one line and can
// be compared as one list entry. eventsWhileABigFileLoads() turns this back, which works because
// its text holds no backslash of its own.
QString shown(const QString &text)
{
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('\n'), QLatin1String("\\n"))
        + QLatin1Char('"');
}

// Turns an event into one line of gEvents. It is a plain function reading globals because
// TTextAreaAccessible::setListener() takes it as it stands, with no test object to carry along.
void recordEvent(QAccessibleEvent *event)
{
    // Events of other objects are left out, and so is everything sent before listenTo() names an
    // area, such as what showing and focusing it may cause.
    if (!gListenedTo || event->object() != gListenedTo)
        return;
    // The type decides which event class the object really is, so each cast below holds only
    // inside its own case.
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto *e = static_cast<QAccessibleTextInsertEvent *>(event);
        gEvents << QStringLiteral("inserted %1 %2")
                       .arg(e->changePosition())
                       .arg(shown(e->textInserted()));
        break;
    }
    case QAccessible::TextRemoved: {
        const auto *e = static_cast<QAccessibleTextRemoveEvent *>(event);
        gEvents << QStringLiteral("removed %1 %2")
                       .arg(e->changePosition())
                       .arg(shown(e->textRemoved()));
        break;
    }
    case QAccessible::TextUpdated: {
        const auto *e = static_cast<QAccessibleTextUpdateEvent *>(event);
        // Both texts go into one arg() call, which fills %2 and %3 in a single pass. Chained calls
        // would look for the next place marker inside the removed text too, and a "%3" in the
        // document would be taken for one.
        gEvents << QStringLiteral("updated %1 %2 to %3")
                       .arg(e->changePosition())
                       .arg(shown(e->textRemoved()), shown(e->textInserted()));
        break;
    }
    case QAccessible::TextCaretMoved: {
        const auto *e = static_cast<QAccessibleTextCursorEvent *>(event);
        gEvents << QStringLiteral("caret %1").arg(e->cursorPosition());
        break;
    }
    case QAccessible::TextSelectionChanged: {
        const auto *e = static_cast<QAccessibleTextSelectionEvent *>(event);
        gEvents << QStringLiteral("selection %1-%2 caret %3")
                       .arg(e->selectionStart())
                       .arg(e->selectionEnd())
                       .arg(e->cursorPosition());
        break;
    }
    case QAccessible::StateChanged: {
        const auto *e = static_cast<QAccessibleStateChangeEvent *>(event);
        // changedStates() flags the states that flipped, not their new values. Switching to
        // read-only turns one on and the other off, yet both are written: "state read-only
        // editable".
        gEvents << QStringLiteral("state%1%2")
                       .arg(e->changedStates().readOnly ? QStringLiteral(" read-only") : QString(),
                            e->changedStates().editable ? QStringLiteral(" editable") : QString());
        break;
    }
    // Other kinds of events, focus for one, are not recorded, so the expected lists need not name
    // them.
    default:
        break;
    }
}

// A piece of text as the interface returns it: "start-end text".
using TPiece = QString;
// Puts offsets and text into one string, so a single QCOMPARE checks all three and a failure shows
// them together. No piece at all comes out as -1--1 "".
TPiece piece(int start, int end, const QString &text)
{
    return QStringLiteral("%1-%2 %3").arg(start).arg(end).arg(shown(text));
}

// Typing text as a keyboard gives it.
void typeText(QWidget *widget, const QString &text)
{
    // The text alone says what was typed; the key code is left unknown. That way é can be typed,
    // whatever keyboard layout the machine has.
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text, Qt::NoModifier);
}

using TAreaAction = std::function<void(TTextArea &)>;
using TEditAction = std::function<void(QAccessibleEditableTextInterface &)>;

} // namespace

// QTest keeps the columns of a data table in QVariant, so types used in addColumn() and QFETCH are
// declared as metatypes. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(QAccessible::TextBoundaryType)
Q_DECLARE_METATYPE(TAreaAction)
Q_DECLARE_METATYPE(TEditAction)

class TestTextAreaAccessible : public QObject
{
    Q_OBJECT

    static QAccessibleInterface *interfaceOf(TTextArea &area)
    {
        // Qt keeps the interface and hands out the same one for a widget while it lives, so
        // callers must not delete it or use it after the area is gone.
        return QAccessible::queryAccessibleInterface(&area);
    }

    // Gives an area with a real, active window, which tests of focus, key presses and screen
    // positions need. Tests that only read or edit text make a plain TTextArea and never show it.
    static std::unique_ptr<TTextArea> shownArea(const QByteArray &text)
    {
        auto area = std::make_unique<TTextArea>();
        area->resize(400, 200);
        area->document()->setText(text);
        area->show();
        area->activateWindow();
        area->setFocus();
        // A QVERIFY cannot stand here, since it returns without a value and this function returns
        // one. A window that stays inactive therefore only warns, and the test that needs the
        // focus fails at its own check.
        if (!QTest::qWaitForWindowActive(area.get()))
            qWarning("the text area's window did not become active");
        return area;
    }

    // Listens to the area's events as assistive technology would, from now on.
    static void listenTo(TTextArea &area)
    {
        // Call it after the area is set up: whatever was recorded before is thrown away, and the
        // list then holds only what the tested action causes. Accessibility is switched on because
        // the area sends nothing while it is off.
        gEvents.clear();
        gListenedTo = &area;
        QAccessible::setActive(true);
    }

private slots:
    void initTestCase() { TTextAreaAccessible::setListener(recordEvent); }

    void cleanupTestCase() { TTextAreaAccessible::setListener(nullptr); }

    // Runs after every data row, also when a failed check left the test early, so neither the
    // active state nor old events reach the next row.
    void cleanup()
    {
        QAccessible::setActive(false);
        gListenedTo = nullptr;
        gEvents.clear();
    }

    void roleNameAndState()
    {
        auto area = shownArea("text");
        area->setAccessibleName(QStringLiteral("Document"));
        area->setAccessibleDescription(QStringLiteral("The text art being read"));
        QAccessibleInterface *iface = interfaceOf(*area);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Document"));
        QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("The text art being read"));
        QVERIFY(iface->textInterface());
        QVERIFY(iface->editableTextInterface());
        // The viewport and the scroll bars are child widgets, but they are not offered as
        // children: the text area is a single object to assistive technology.
        QCOMPARE(iface->childCount(), 0);
        QAccessible::State state = iface->state();
        QVERIFY(state.editable);
        QVERIFY(!state.readOnly);
        QVERIFY(state.multiLine);
        QVERIFY(state.focusable);
        QVERIFY(state.focused);
        area->setReadOnly(true);
        // state() returns a copy of the moment, so it has to be asked again after the change.
        state = iface->state();
        QVERIFY(!state.editable);
        QVERIFY(state.readOnly);
        area->clearFocus();
        QVERIFY(!iface->state().focused);
    }

    // The text read is the text the document shows, in Unicode: box drawing stays box
    // drawing, a CR LF is one "\n".
    void textIsTheDocumentsUnicodeText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("box drawing, tab and CR LF")
            << QByteArray("\xC9\xCD\xBB\r\n\xBA\t\xBA\r\n\xC8\xCD\xBC");
        // CR and LF are kept out because they would form line breaks among the other bytes; the
        // pair is put in once, between the two copies. The counter is an int since an 8-bit one
        // could never reach 256 and the loop would not end.
        QByteArray all;
        for (int b = 0; b < 256; ++b) {
            if (b != '\r' && b != '\n')
                all += char(b);
        }
        QTest::newRow("every byte value") << all + "\r\n" + all;
        QTest::newRow("empty") << QByteArray();
        QByteArray manyLines;
        // Lengths run from 0 to 8, so every ninth line is empty, and each break takes two bytes
        // but one character. By the last line, byte and Unicode offsets are about 400 apart, which
        // shows up any slip in the conversion.
        for (int i = 0; i < 400; ++i)
            manyLines += QByteArray(i % 9, char(0xB0 + i % 3)) + "\r\n";
        QTest::newRow("hundreds of lines") << manyLines;
    }
    void textIsTheDocumentsUnicodeText()
    {
        QFETCH(QByteArray, bytes);
        TTextArea area;
        area.document()->setText(bytes);
        QAccessibleTextInterface *text = interfaceOf(area)->textInterface();
        const QString unicode = TByteText::toUnicode(bytes);
        QCOMPARE(text->characterCount(), unicode.size());
        QCOMPARE(text->text(0, text->characterCount()), unicode);
        // An end of -1 means up to the end of the text.
        QCOMPARE(text->text(0, -1), unicode);
        // Start goes up to the size itself and the end up to 3 past it, so empty ranges and ranges
        // running over the end are covered. mid() cuts those short, and text() has to do the same.
        for (int start = 0; start <= unicode.size(); ++start) {
            for (int end : {start, start + 1, start + 3}) {
                if (text->text(start, end) != unicode.mid(start, end - start))
                    QFAIL(qPrintable(QStringLiteral("text(%1, %2)").arg(start).arg(end)));
            }
        }
    }

    void caretAndSelectionFollow()
    {
        // Unicode "ab\n╔═\ncd": a CR LF is one character.
        TTextArea area;
        // Each break before a place makes its byte offset one larger than its Unicode offset: "c"
        // is byte 8 but character 6. The area's own methods count in bytes, the interface's in
        // characters.
        area.document()->setText("ab\r\n\xC9\xCD\r\ncd");
        QAccessibleTextInterface *text = interfaceOf(area)->textInterface();
        // Bytes 1 to 6 end just before the second CR. One break lies before that, so the interface
        // tells 1 to 5.
        area.setSelection(1, 6);
        QCOMPARE(text->selectionCount(), 1);
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(QPoint(start, end), QPoint(1, 5));
        QCOMPARE(text->cursorPosition(), 5);

        text->setCursorPosition(6);
        QCOMPARE(area.cursorPosition(), 8);
        QCOMPARE(text->selectionCount(), 0);
        // Characters 2 to 4 are the break and the first box character, bytes 2 to 5. The break is
        // selected whole, never just its CR or LF.
        text->setSelection(0, 2, 4);
        QCOMPARE(area.selectedText(), QStringLiteral("\n\u2554"));
        QCOMPARE(text->cursorPosition(), 4);
        // There is one selection at most, so adding one replaces the old. Start 4 and end 3 run
        // backwards: the caret goes to the end given, character 3, which is byte 4.
        text->addSelection(4, 3);
        QCOMPARE(area.selectedText(), QStringLiteral("\u2554"));
        QCOMPARE(area.cursorPosition(), 4);
        // Dropping the selection leaves the caret where it stood.
        text->removeSelection(0);
        QCOMPARE(text->selectionCount(), 0);
        QCOMPARE(area.cursorPosition(), 4);
    }

    void piecesByBoundary_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
        QTest::addColumn<TPiece>("at");
        QTest::addColumn<TPiece>("before");
        QTest::addColumn<TPiece>("after");
        // In "one two\n╔═╗ x\nlast": "\n" at 7 and 13, the end at 18.
        const TPiece none = piece(-1, -1, QString());
        const auto c = QAccessible::CharBoundary;
        const auto w = QAccessible::WordBoundary;
        const auto l = QAccessible::LineBoundary;
        QTest::newRow("character")
            << 5 << c << piece(5, 6, "w") << piece(4, 5, "t") << piece(6, 7, "o");
        // The end is a valid offset that holds no character, so the piece there is empty, 18-18.
        // Nothing follows it, and that is told as -1 for both offsets, not as another empty piece.
        QTest::newRow("character at the end")
            << 18 << c << piece(18, 18, "") << piece(17, 18, "t") << none;
        QTest::newRow("a line break is one character")
            << 7 << c << piece(7, 8, "\n") << piece(6, 7, "o") << piece(8, 9, "\u2554");
        // Words, spaces and breaks together cover the text without gaps, so the piece before "two"
        // is the space at 3 and not the word "one".
        QTest::newRow("word") << 5 << w << piece(4, 7, "two") << piece(3, 4, " ")
                              << piece(7, 8, "\n");
        QTest::newRow("word at the start")
            << 0 << w << piece(0, 3, "one") << none << piece(3, 4, " ");
        QTest::newRow("a line break is a word of its own")
            << 7 << w << piece(7, 8, "\n") << piece(4, 7, "two") << piece(8, 9, "\u2554");
        QTest::newRow("box drawing is no word")
            << 9 << w << piece(9, 10, "\u2550") << piece(8, 9, "\u2554") << piece(10, 11, "\u2557");
        // A line takes its closing break along, so 8-14 includes the "\n" at 13 and the next line
        // starts at 14.
        QTest::newRow("line") << 9 << l << piece(8, 14, "\u2554\u2550\u2557 x\n")
                              << piece(0, 8, "one two\n") << piece(14, 18, "last");
        // The break belongs to the line it ends, not to the one it begins.
        QTest::newRow("line at its break") << 13 << l << piece(8, 14, "\u2554\u2550\u2557 x\n")
                                           << piece(0, 8, "one two\n") << piece(14, 18, "last");
        QTest::newRow("last line at the end")
            << 18 << l << piece(14, 18, "last") << piece(8, 14, "\u2554\u2550\u2557 x\n") << none;
        QTest::newRow("first line")
            << 2 << l << piece(0, 8, "one two\n") << none << piece(8, 14, "\u2554\u2550\u2557 x\n");
        QTest::newRow("paragraph is a line")
            << 15 << QAccessible::ParagraphBoundary << piece(14, 18, "last")
            << piece(8, 14, "\u2554\u2550\u2557 x\n") << none;
        // Unlike a line, a sentence stops before the break: 0-7 here against 0-8 for the same
        // line. The break, 7-8, is then the piece after it.
        QTest::newRow("sentence stays in its line")
            << 2 << QAccessible::SentenceBoundary << piece(0, 7, "one two") << none
            << piece(7, 8, "\n");
        QTest::newRow("no boundary")
            << 4 << QAccessible::NoBoundary << piece(0, 18, "one two\n\u2554\u2550\u2557 x\nlast")
            << none << none;
        // 18, the end, still has a piece; 19 is the first offset that has none.
        QTest::newRow("offset beyond the end") << 19 << c << none << none << none;
        QTest::newRow("negative offset") << -1 << l << none << none << none;
    }
    void piecesByBoundary()
    {
        QFETCH(int, offset);
        QFETCH(QAccessible::TextBoundaryType, boundary);
        QFETCH(TPiece, at);
        QFETCH(TPiece, before);
        QFETCH(TPiece, after);
        TTextArea area;
        area.document()->setText("one two\r\n\xC9\xCD\xBB x\r\nlast");
        QAccessibleTextInterface *text = interfaceOf(area)->textInterface();
        // Neither a valid offset nor the -1 for "none", so a call that fails to write its results
        // cannot pass by luck.
        int start = -2;
        int end = -2;
        const QString atText = text->textAtOffset(offset, boundary, &start, &end);
        QCOMPARE(piece(start, end, atText), at);
        const QString beforeText = text->textBeforeOffset(offset, boundary, &start, &end);
        QCOMPARE(piece(start, end, beforeText), before);
        const QString afterText = text->textAfterOffset(offset, boundary, &start, &end);
        QCOMPARE(piece(start, end, afterText), after);
    }

    // Character rectangles are the cells on the screen; a point finds the character whose
    // cell holds it.
    void geometry()
    {
        const QString family = testCellFont();
        // The rectangles below count on cells 8 wide and 12 high, which only the test's cell font
        // gives.
        QVERIFY(!family.isEmpty());
        auto area = shownArea("ab\r\n\tc");
        area->setFont(cellFont(family));
        QAccessibleTextInterface *text = interfaceOf(*area)->textInterface();
        QWidget *viewport = area->viewport();
        // The interface speaks in screen coordinates, so expected places are given in the viewport
        // and mapped from there, wherever the window stands.
        const auto onScreen = [viewport](int x, int y, int width) {
            return QRect(viewport->mapToGlobal(QPoint(x, y)), QSize(width, 12));
        };
        QCOMPARE(text->characterRect(1), onScreen(8, 0, 8));
        QCOMPARE(text->characterRect(2), onScreen(16, 0, 8)); // the "\n"
        // A tab is one character that fills eight cells, hence 64 pixels, and the "c" behind it
        // starts at x 64.
        QCOMPARE(text->characterRect(3), onScreen(0, 12, 64)); // the tab
        QCOMPARE(text->characterRect(4), onScreen(64, 12, 8));
        // The text has five characters, so 9 is beyond it and gives a null rectangle.
        QCOMPARE(text->characterRect(9), QRect());
        // (15, 11) is the last pixel of the cell of "b". The cell that holds the point counts, not
        // the nearest edge as with a click that places the caret.
        QCOMPARE(text->offsetAtPoint(viewport->mapToGlobal(QPoint(8 + 7, 11))), 1);
        QCOMPARE(text->offsetAtPoint(viewport->mapToGlobal(QPoint(40, 14))), 3);
        QCOMPARE(text->offsetAtPoint(viewport->mapToGlobal(QPoint(64, 23))), 4);
        // "c" ends at x 72, so this point is right of the text, and the next one is below the
        // second line, which ends at y 24. Both find no character, not the closest one.
        QCOMPARE(text->offsetAtPoint(viewport->mapToGlobal(QPoint(80, 14))), -1);
        QCOMPARE(text->offsetAtPoint(viewport->mapToGlobal(QPoint(3, 30))), -1);

        // Scrolling a piece into view.
        QByteArray lines;
        for (int i = 0; i < 300; ++i)
            lines += QByteArray::number(i) + "\r\n";
        area->document()->setText(lines);
        const int offset = text->text(0, -1).indexOf(QStringLiteral("250\n"));
        text->scrollToSubstring(offset, offset + 3);
        QVERIFY(area->verticalScrollBar()->value() > 0);
        const QRect shownRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
        QVERIFY(shownRect.contains(text->characterRect(offset)));
        // Asks for the character at the middle of its own rectangle, so both directions must take
        // the scroll position into account alike.
        QCOMPARE(text->offsetAtPoint(text->characterRect(offset + 2).center()), offset + 2);
    }

    // Edits by assistive technology are the user's: undoable, refused while read-only,
    // characters without a byte left out as a paste leaves them.
    void editing_data()
    {
        QTest::addColumn<TEditAction>("edit");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<qsizetype>("refused");
        // In "ab\r\ncd", Unicode "ab\ncd".
        QTest::newRow("insert box drawing") << TEditAction([](QAccessibleEditableTextInterface &e) {
            // The expected bytes are written as two literals because a hex escape runs on over
            // following hex digits and would swallow the "b".
            e.insertText(1, QStringLiteral("\u256C"));
        }) << false
                                            << QByteArray("a\xCE"
                                                          "b\r\ncd")
                                            << qsizetype(0);
        QTest::newRow("insert a line break") << TEditAction(
            [](QAccessibleEditableTextInterface &e) { e.insertText(5, QStringLiteral("\n")); })
                                             << false << QByteArray("ab\r\ncd\r\n") << qsizetype(0);
        QTest::newRow("delete across a line break")
            << TEditAction([](QAccessibleEditableTextInterface &e) { e.deleteText(1, 4); }) << false
            << QByteArray("ad") << qsizetype(0);
        QTest::newRow("replace, leaving out a euro sign")
            << TEditAction([](QAccessibleEditableTextInterface &e) {
                   // The block has a byte, 0xDB, and the euro sign has none. The rest of the
                   // replacement still goes in, and charactersRefused tells of one character left
                   // out.
                   e.replaceText(3, 5, QStringLiteral("\u2588\u20AC"));
               })
            << false << QByteArray("ab\r\n\xDB") << qsizetype(1);
        // An edit turned away because of read-only is silent: no count of refused characters is
        // sent for it.
        QTest::newRow("read-only: nothing") << TEditAction([](QAccessibleEditableTextInterface &e) {
            e.replaceText(0, 2, QStringLiteral("x"));
        }) << true << QByteArray("ab\r\ncd") << qsizetype(0);
    }
    void editing()
    {
        QFETCH(TEditAction, edit);
        QFETCH(bool, readOnly);
        QFETCH(QByteArray, expected);
        QFETCH(qsizetype, refused);
        TTextArea area;
        area.document()->setText("ab\r\ncd");
        area.setReadOnly(readOnly);
        QSignalSpy refusedSpy(&area, &TTextArea::charactersRefused);
        edit(*interfaceOf(area)->editableTextInterface());
        QCOMPARE(area.document()->text(), expected);
        // No signal at all counts as 0 refused.
        QCOMPARE(refusedSpy.isEmpty() ? 0 : refusedSpy.at(0).at(0).value<qsizetype>(), refused);
        area.setReadOnly(false);
        // A single undo must bring the old text back, so a replacement is one step although it
        // removes and inserts. In the read-only row nothing was done, and undo must not take back
        // the setText() above.
        area.undo();
        QCOMPARE(area.document()->text(), QByteArray("ab\r\ncd"));
    }

    // What a screen reader hears of: every edit, caret move and selection change, in the
    // Unicode text's offsets.
    void eventsTellOfChanges_data()
    {
        QTest::addColumn<TAreaAction>("act");
        QTest::addColumn<QStringList>("events");
        // In "a╬\nb" (bytes "a\xCE\r\nb"), the caret at 1.
        QTest::newRow("typing") << TAreaAction([](TTextArea &area) {
            typeText(&area, QStringLiteral("x"));
        }) << QStringList({"inserted 1 \"x\"", "caret 2"});
        // The second step crosses the break: two bytes, yet the end moves from 2 to 3. Each step
        // tells of the selection first and of the caret after it.
        QTest::newRow("selecting with Shift") << TAreaAction([](TTextArea &area) {
            QTest::keyClick(&area, Qt::Key_Right, Qt::ShiftModifier);
            QTest::keyClick(&area, Qt::Key_Right, Qt::ShiftModifier);
        }) << QStringList({"selection 1-2 caret 2", "caret 2", "selection 1-3 caret 3", "caret 3"});
        QTest::newRow("select all") << TAreaAction([](TTextArea &area) { area.selectAll(); })
                                    << QStringList({"selection 0-4 caret 4", "caret 4"});
        QTest::newRow("a selection typed over")
            << TAreaAction([](TTextArea &area) {
                   // Typing over a selection is told as one update, not as a removal and an
                   // insertion. The selection then collapses, told as 1-1, before the caret is.
                   area.setSelection(0, 2);
                   typeText(&area, QStringLiteral("\u00E9"));
               })
            << QStringList({"selection 0-2 caret 2", "caret 2", "updated 0 \"a╬\" to \"é\"",
                            "selection 1-1 caret 1", "caret 1"});
        QTest::newRow("Backspace takes a line break") << TAreaAction([](TTextArea &area) {
            // Byte 4 is the start of "b", character 3. Backspace takes both bytes of the break and
            // tells of one removed character, at 2.
            area.setCursorPosition(4);
            QTest::keyClick(&area, Qt::Key_Backspace);
        }) << QStringList({"caret 3", "removed 2 \"\\n\"", "caret 2"});
        QTest::newRow("undo") << TAreaAction([](TTextArea &area) {
            typeText(&area, QStringLiteral("x"));
            QTest::keyClick(&area, Qt::Key_Z, Qt::ControlModifier);
        }) << QStringList({"inserted 1 \"x\"", "caret 2", "removed 1 \"x\"", "caret 1"});
        QTest::newRow("the program's own replacement")
            << TAreaAction([](TTextArea &area) { area.replaceSelection("\xDB\r\n"); })
            << QStringList({"inserted 1 \"█\\n\"", "caret 3"});
        // When the whole text is replaced, the old one is told only by its length: four spaces
        // stand for its four characters.
        QTest::newRow("new text (a load)")
            << TAreaAction([](TTextArea &area) { area.document()->setText("new"); })
            << QStringList({"updated 0 \"    \" to \"new\"", "caret 0"});
        QTest::newRow("read-only") << TAreaAction([](TTextArea &area) { area.setReadOnly(true); })
                                   << QStringList({"state read-only editable"});
        QTest::newRow("nothing without assistive technology") << TAreaAction([](TTextArea &area) {
            // Switched off here because listenTo() has just switched it on. The edits after it
            // cover typing, selecting and new text, and none may send an event.
            QAccessible::setActive(false);
            typeText(&area, QStringLiteral("x"));
            area.selectAll();
            area.document()->setText("new");
        }) << QStringList();
    }
    void eventsTellOfChanges()
    {
        QFETCH(TAreaAction, act);
        QFETCH(QStringList, events);
        auto area = shownArea("a\xCE\r\nb");
        // Comes before listenTo(), so this caret move is not among the events.
        area->setCursorPosition(1);
        listenTo(*area);
        act(*area);
        // Compares the whole list, so the order counts and an extra event fails the test as a
        // missing one does.
        QCOMPARE(gEvents, events);
    }

    // A big file that loads in pieces: its first piece replaces the old text, the others are
    // inserted behind it, and together they are the whole text; a load that brings the same
    // bytes again tells of the whole text once more.
    void eventsWhileABigFileLoads()
    {
        const QString path = TScratch::folder(QStringLiteral("big")) + QStringLiteral("big.nfo");
        QByteArray art;
        // Each line is 73 bytes, so the loop stops after 71821 lines, just over 5 MiB. That is big
        // enough for the load to go on after loadFromFile() returns.
        for (int i = 0; art.size() < (5 << 20); ++i)
            art += QByteArray(70, char(0xB0 + i % 4)) + "\xC9\xCD\n";
        TScratch::writeFile(path, art);
        // The file has bare LFs, while the loaded document has CR LF, so the CRs are added before
        // converting. The copy keeps art as it was, since replace() changes the array it is called
        // on.
        const QString unicode = TByteText::toUnicode(QByteArray(art).replace("\n", "\r\n"));

        TTextArea area;
        area.document()->setText("old");
        listenTo(area);
        area.document()->loadFromFile(path);
        QVERIFY(area.document()->isLoading());
        // Runs the event loop while it waits, which the load needs to go on.
        QTRY_VERIFY_WITH_TIMEOUT(!area.document()->isLoading(), 60000);
        QVERIFY(gEvents.size() > 2);
        // Three spaces for the three characters of "old".
        const QString first = QStringLiteral("updated 0 \"   \" to \"");
        // Only the start of the event goes into the message, as the whole can be very long.
        QVERIFY2(gEvents.first().startsWith(first), qPrintable(gEvents.first().left(40)));
        QCOMPARE(area.document()->buffer().characterCount(), unicode.size());
        const auto unquoted = [](const QString &text) {
            return QString(text).replace(QLatin1String("\\n"), QLatin1String("\n"));
        };
        // Cuts off the head and the closing quote, which leaves the first piece. told then grows
        // into the text a listener would have put together from the events alone.
        QString told = unquoted(gEvents.first().mid(first.size()).chopped(1));
        for (const QString &event : std::as_const(gEvents).mid(1)) {
            if (event.startsWith(QLatin1String("caret")))
                continue;
            // The next piece must start exactly where the text told so far ends, so a gap, an
            // overlap or a piece out of order fails here.
            const QString head = QStringLiteral("inserted %1 \"").arg(told.size());
            QVERIFY2(event.startsWith(head), qPrintable(event.left(40)));
            told += unquoted(event.mid(head.size()).chopped(1));
        }
        QVERIFY(told == unicode);

        gEvents.clear();
        area.document()->loadFromFile(path);
        QTRY_VERIFY_WITH_TIMEOUT(!area.document()->isLoading(), 60000);
        const auto updates = gEvents.filter(QStringLiteral("updated 0 "));
        // Loading the same bytes again sends two updates at 0 in all, and the last of them must
        // carry the whole text, not just a first piece.
        QVERIFY(updates.size() == 2);
        QVERIFY(updates.last().endsWith(" to " + shown(unicode)));
    }
};

// Makes the QApplication that widgets need and runs the private slots in turn. The .moc file is
// included below because the class with Q_OBJECT stands in this source file and not in a header.
QTEST_MAIN(TestTextAreaAccessible)
#include "tst_textareaaccessible.moc"
