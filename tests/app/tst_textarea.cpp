// SPDX-License-Identifier: GPL-3.0-or-later
// The text area widget: change events of its edits, editing with keys, mouse, clipboard and
// context menu, the read-only flag, the view while big files load, painting, input methods,
// the primary selection, the word on refused characters and the zoom.
#include "app/textarea/primaryselection.h"
#include "app/textarea/textarea.h"
#include "base/errors.h"
#include "platform/textencoding.h"

#include "common/bigart.h"
#include "common/cellfont.h"
#include "common/scratch.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

namespace {

// One key press: a key with modifiers, or (key 0) the text typed.
struct TKey
{
    // Nonzero for a named key; press() branches on it, and with 0 it sends the text instead. No
    // Qt::Key value is 0, so the marker cannot clash with a real key.
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // Read by press() only when key is 0; key() leaves it empty.
    QString text;
};

// A named key, sent through its key code. Qt works out any text that goes with it, so none is
// given here.
TKey key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return TKey {k, modifiers, QString()};
}

// The whole string goes out as the text of one key press, however many characters it has:
// typed("ab") is a single event with two characters, not two presses.
TKey typed(const QString &text)
{
    return TKey {0, Qt::NoModifier, text};
}

// Sends one entry of a key list to the widget, as a press followed by its release. Delivery is
// synchronous, so the text area has dealt with the key when this returns and the caller can check
// the document at once.
void press(QWidget *widget, const TKey &k)
{
    // Typed text goes out with Qt::Key_unknown, so the receiver can only go by the event's text.
    // That way a character such as U+2554, which has no key of its own, can be typed as well.
    if (k.key == 0)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, k.text, Qt::NoModifier);
    else
        QTest::keyClick(widget, Qt::Key(k.key), k.modifiers);
}

// A primary selection of the test's own, for a platform without one (offscreen has none).
class TTestPrimary : public TPrimarySelection
{
public:
    // Set to false by a test that wants a platform without a primary selection; the data may stay
    // in place, which shows that the text area asks isSupported() and not only for text.
    bool supported = true;
    // Null while nothing is offered. The tests read it directly to see whether an offer has been
    // withdrawn, and fill it directly to play another program that has selected something.
    std::unique_ptr<QMimeData> data; // what the selection holds

    // The calls the text area makes. text() answers with an empty string when no data is held, so
    // a paste from an empty selection gets no characters rather than a null pointer.
    bool isSupported() const override { return supported; }
    QString text() const override { return data ? data->text() : QString(); }
    // Takes ownership: reset() deletes the data held before. A null pointer empties the selection,
    // which is how a withdrawn offer shows up as a null data member.
    void setMimeData(QMimeData *mime) override { data.reset(mime); }
    // What another program would get from it.
    QString offered() const { return data && data->hasText() ? data->text() : QString(); }
};

// Gives the text area a primary selection of the test's own and returns it.
TTestPrimary *testPrimary(TTextArea &area)
{
    // The plain pointer has to be taken before the move, which leaves the unique_ptr empty. From
    // then on the text area owns the object, so the returned pointer must not be deleted by the
    // test and must not be used once the area is gone or has been given another selection.
    auto primary = std::make_unique<TTestPrimary>();
    TTestPrimary *const seen = primary.get();
    area.setPrimarySelection(std::move(primary));
    return seen;
}

// Compares the viewport's cells, 8 x 12 pixels times the zoom, with rows of letters: f text
// color, b background, u background underlined in the text color (its bottom pixel row), ?
// not checked.
void verifyCells(TTextArea &area, const QStringList &rows)
{
    // Renders the viewport into an image, which works for a widget that was never shown too. Every
    // pixel of a checked cell is compared, so a gap of one pixel between two blocks is found. At
    // zoom 3 a cell is 24 x 36 pixels, and cell 2 of row 1 covers x 48 to 71 and y 36 to 71.
    const QImage image = area.viewport()->grab().toImage();
    const int width = 8 * area.zoom();
    const int height = 12 * area.zoom();
    // Rows and cells the caller does not list are not looked at, so a trailing b is how a caller
    // checks that nothing is drawn behind the end of a line.
    for (int row = 0; row < rows.size(); ++row) {
        for (int cell = 0; cell < rows[row].size(); ++cell) {
            const QChar kind = rows[row][cell];
            if (kind == QLatin1Char('?'))
                continue;
            // Absolute pixel rows of the image. The glyphs have to fill their cells exactly, so
            // this check only makes sense for solid content: full blocks, blanks and the
            // underline.
            for (int y = row * height; y < (row + 1) * height; ++y) {
                // The underline is one font pixel thick and so grows with the zoom: at zoom 1 it
                // is y 11 of the first row, at zoom 2 it is y 22 and 23.
                const bool text = kind == QLatin1Char('f')
                    || (kind == QLatin1Char('u') && y >= (row + 1) * height - area.zoom());
                const QColor expected = text ? area.textColor() : area.backgroundColor();
                for (int x = cell * width; x < (cell + 1) * width; ++x) {
                    // QFAIL returns from this helper only. The test is marked as failed, but its
                    // remaining lines still run, so a caller must not rely on the cells being
                    // right after the call. Reporting just the first wrong pixel keeps the message
                    // short.
                    if (image.pixelColor(x, y) != expected)
                        QFAIL(qPrintable(QStringLiteral("row %1 cell %2: pixel %3,%4 is %5")
                                             .arg(row)
                                             .arg(cell)
                                             .arg(x)
                                             .arg(y)
                                             .arg(image.pixelColor(x, y).name())));
                }
            }
        }
    }
}

// What the platform's input method asks of a widget, asked the way it asks.
QVariant imQuery(QWidget *widget, Qt::InputMethodQuery query)
{
    // The event carries the question to the widget and the answer back. sendEvent() delivers it at
    // once, so the value can be read on the next line; if the widget set none, the result is an
    // invalid QVariant, which inputMethodQueries() tells apart from an empty answer.
    QInputMethodQueryEvent event(query);
    QApplication::sendEvent(widget, &event);
    return event.value(query);
}

// Builds an event that composes but commits nothing. The cursor counts in characters from the
// start of the pre-edit text, not from the start of the line.
QInputMethodEvent preeditEvent(const QString &preedit, int cursor)
{
    // The last 1 of the attribute is its length; for a Cursor attribute Qt takes 0 as a hidden
    // cursor, so it must not be 0 here.
    return QInputMethodEvent(preedit,
                             {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, cursor, 1)});
}

// The ways characters come in from the user.
enum class TRoute { Typing, Paste, InputMethod, MiddleClick };

// What the user does to change the zoom (or, for the last, to scroll).
enum class TZoomInput {
    CtrlPlus,
    CtrlShiftPlus,
    CtrlEqual,
    CtrlKeypadPlus,
    CtrlMinus,
    CtrlKeypadMinus,
    Ctrl0,
    WheelUp,
    WheelDown,
    // Stands for a finer wheel, which sends less than a full notch per event. It is sent as 60
    // units against the 120 of WheelUp.
    HalfNotchUp,
    WheelDownWithoutCtrl,
};

// The delta is in Qt's angle units, 120 for a notch, positive for a turn away from the user. The
// event goes to the viewport, where a real wheel event over the text arrives.
void turnWheel(TTextArea &area, int delta, Qt::KeyboardModifiers modifiers)
{
    // The centre of the viewport is surely over the text and not over a scroll bar. The pixel
    // delta is left null, so only the angle delta can tell how far the wheel has turned.
    const QPointF at(area.viewport()->rect().center());
    QWheelEvent event(at, area.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area.viewport(), &event);
}

void zoomBy(TTextArea &area, TZoomInput input)
{
    // Each case returns the void result of its call, so no break is needed. There is no default: a
    // compiler that checks switches over enums can then point out an input that was added above
    // and forgotten here.
    switch (input) {
    case TZoomInput::CtrlPlus:
        return QTest::keyClick(&area, Qt::Key_Plus, Qt::ControlModifier);
    case TZoomInput::CtrlShiftPlus:
        return QTest::keyClick(&area, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    case TZoomInput::CtrlEqual:
        return QTest::keyClick(&area, Qt::Key_Equal, Qt::ControlModifier);
    case TZoomInput::CtrlKeypadPlus:
        return QTest::keyClick(&area, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    case TZoomInput::CtrlMinus:
        return QTest::keyClick(&area, Qt::Key_Minus, Qt::ControlModifier);
    case TZoomInput::CtrlKeypadMinus:
        return QTest::keyClick(&area, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    case TZoomInput::Ctrl0:
        return QTest::keyClick(&area, Qt::Key_0, Qt::ControlModifier);
    case TZoomInput::WheelUp:
        return turnWheel(area, 120, Qt::ControlModifier);
    case TZoomInput::WheelDown:
        return turnWheel(area, -120, Qt::ControlModifier);
    case TZoomInput::HalfNotchUp:
        return turnWheel(area, 60, Qt::ControlModifier);
    case TZoomInput::WheelDownWithoutCtrl:
        return turnWheel(area, -120, Qt::NoModifier);
    }
}

using TSelect = std::function<void(TTextArea &)>;
using TPrimarySetUp = std::function<void(TTextArea &, TTestPrimary &)>;

} // namespace

// These two choose a branch in mouse() and in wholeDocumentWhileLoading(); a value added here
// needs its case there.
enum class TGesture { Click, DoubleClick, Drag };
enum class TWhileLoading { TypeAtEnd, ReplaceSelection, Copy };

// Test data columns store their values in QVariants, which is why the column types need these
// declarations. The macro has to stand at global scope, outside the unnamed namespace, and ahead
// of the class, whose addColumn() and QFETCH lines use the types.
Q_DECLARE_METATYPE(QList<TKey>)
Q_DECLARE_METATYPE(TGesture)
Q_DECLARE_METATYPE(TWhileLoading)
Q_DECLARE_METATYPE(TRoute)
Q_DECLARE_METATYPE(QList<TZoomInput>)
Q_DECLARE_METATYPE(Qt::InputMethodQuery)
Q_DECLARE_METATYPE(TSelect)
Q_DECLARE_METATYPE(TPrimarySetUp)

class TestTextArea : public QObject
{
    Q_OBJECT

private:
    // Set once by initTestCase() and only read afterwards. File names are appended to it directly,
    // so it has to end with a separator.
    QString FFolder;
    // Shared by the loading tests, none of which may change it: a test that needs a growing file
    // works on a copy.
    QString FBigFile;
    QByteArray FBigText; // the big file's bytes as the text area holds them

    // A shown, focused text area with the text, the caret and the anchor.
    std::unique_ptr<TTextArea> focusedArea(const QByteArray &text, qsizetype anchor = 0,
                                           qsizetype caret = 0)
    {
        // The text goes in before the selection, whose positions refer to it. The widget is shown,
        // activated and focused in between, as keys and shortcuts are meant for a focused widget
        // in an active window. The caller owns the result, and the widget goes when the pointer
        // does.
        auto area = std::make_unique<TTextArea>();
        area->resize(400, 200);
        area->document()->setText(text);
        area->show();
        area->activateWindow();
        area->setFocus();
        // Only a warning, because QVERIFY leaves a function with a plain return and this one has
        // to return a value. A test that depends on the focus then fails at its own checks, with
        // this line in the log to explain it.
        if (!QTest::qWaitForWindowActive(area.get()))
            qWarning("the text area's window did not become active");
        // The anchor comes first, then the caret; the caret may lie before the anchor for a
        // selection made backwards. Equal values, as with the defaults of 0, give a bare caret and
        // no selection.
        area->setSelection(anchor, caret);
        return area;
    }

private slots:
    void initTestCase()
    {
        // QTest calls this slot once, before the other tests. The file is written with line feeds
        // while FBigText has the bytes the document should hold after loading it, so the loading
        // tests also cover the conversion of line breaks.
        FFolder = TScratch::folder(QStringLiteral("textarea"));
        FBigFile = FFolder + QStringLiteral("big.nfo");
        TScratch::writeFile(FBigFile, TBigArt::withLineFeeds());
        FBigText = TBigArt::asHeld();
    }

    // The change event: every replacement of the selection fires it, read-only or not.
    void replaceSelectionFiresTheChangeEvent_data()
    {
        // The read-only flag stops the user, not the program: both rows expect exactly the same
        // text, caret and signal count.
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("editable") << false;
        QTest::newRow("read-only") << true;
    }
    void replaceSelectionFiresTheChangeEvent()
    {
        // In "same\r\ntext" the selection from 2 to 3 is the "m"; "X" takes its place and the
        // caret ends behind it, at 3. The spy is made after setText(), so the one signal it counts
        // is that of the replacement.
        QFETCH(bool, readOnly);
        TTextArea area;
        area.document()->setText("same\r\ntext");
        area.setSelection(2, 3);
        area.setReadOnly(readOnly);
        QSignalSpy changed(area.document(), &TDocument::changed);
        area.replaceSelection("X");
        QCOMPARE(area.cursorPosition(), 3);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(area.document()->text(), QByteArray("saXe\r\ntext"));
    }

    void replaceSelection_data()
    {
        // The positions are bytes, with CR and LF counted as two. The expected text leaves out the
        // "y" that the test types at the end beforehand.
        QTest::addColumn<qsizetype>("anchor");
        QTest::addColumn<qsizetype>("caret");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<qsizetype>("caretAfter");
        // In "ab\r\ncd".
        QTest::newRow("insert at the caret") << qsizetype(1) << qsizetype(1) << QByteArray("\xB0")
                                             << QByteArray("a\xB0"
                                                           "b\r\ncd")
                                             << qsizetype(2);
        // Anchor 5 and caret 0 select "ab\r\nc" from the back. The result may not depend on the
        // direction: one byte replaces five, and the caret stands behind it at 1, not at the old
        // anchor.
        QTest::newRow("replace a selection made backwards")
            << qsizetype(5) << qsizetype(0) << QByteArray("\xFF")
            << QByteArray("\xFF"
                          "d")
            << qsizetype(1);
        // Positions 2 to 4 are just the CR and the LF, so the two lines join with the new byte
        // between them.
        QTest::newRow("replace a line break") << qsizetype(2) << qsizetype(4) << QByteArray("\xDB")
                                              << QByteArray("ab\xDB"
                                                            "cd")
                                              << qsizetype(3);
        // The document holds its line breaks as CR LF, so one LF goes in as two bytes and the
        // caret moves from 6 to 8.
        QTest::newRow("insert a lone LF") << qsizetype(6) << qsizetype(6) << QByteArray("\n")
                                          << QByteArray("ab\r\ncd\r\n") << qsizetype(8);
    }
    void replaceSelection()
    {
        QFETCH(qsizetype, anchor);
        QFETCH(qsizetype, caret);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        QFETCH(qsizetype, caretAfter);
        // The caret starts at 6, the end of the text, so that the "y" typed next lies behind every
        // position used in the rows and moves none of them.
        auto area = focusedArea("ab\r\ncd", 6, 6);
        press(area.get(), typed(QStringLiteral("y"))); // an undoable step
        QVERIFY(area->isUndoAvailable());
        // Setting the selection has to follow the typing, which would otherwise replace the
        // selected text. The spy comes later still, so that it does not count the typed "y".
        area->setSelection(anchor, caret);
        QSignalSpy changed(area->document(), &TDocument::changed);
        area->replaceSelection(bytes);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(area->document()->text(), expected + "y");
        QCOMPARE(area->cursorPosition(), caretAfter);
        QVERIFY(!area->hasSelection());
        // A step of its own: Undo takes it back, and then the typing before it.
        press(area.get(), key(Qt::Key_Z, Qt::ControlModifier));
        // If the replacement had been merged with the typing, this one Undo would have taken the
        // "y" away as well.
        QCOMPARE(area->document()->text(), QByteArray("ab\r\ncdy"));
        press(area.get(), key(Qt::Key_Z, Qt::ControlModifier));
        QCOMPARE(area->document()->text(), QByteArray("ab\r\ncd"));
        // With both steps undone nothing may be left: the setText() that filled the area is not a
        // step the user can undo.
        QVERIFY(!area->isUndoAvailable());
    }

    void keys_data()
    {
        // Each row starts with a bare caret, sends its keys in order and compares the bytes and
        // the caret at the end. Many rows type a visible character last, so that the expected text
        // itself shows where the movement before it had led.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qsizetype>("caret");
        QTest::addColumn<QList<TKey>>("keys");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<qsizetype>("caretAfter");
        const auto ctrl = Qt::ControlModifier;
        const auto shift = Qt::ShiftModifier;
        const QByteArray twoLines("ab\r\ncd");
        // The caret goes from 1 to 3, because the break that Enter inserts is two bytes long.
        QTest::newRow("Enter inserts CR LF")
            << QByteArray("ab") << qsizetype(1) << QList<TKey> {key(Qt::Key_Return)}
            << QByteArray("a\r\nb") << qsizetype(3);
        QTest::newRow("Tab inserts a tab")
            << QByteArray("ab") << qsizetype(1) << QList<TKey> {key(Qt::Key_Tab)}
            << QByteArray("a\tb") << qsizetype(2);
        // A caret at 4 stands behind the LF. Taking only that byte would leave a lone CR in the
        // text; the row expects both gone and the caret at 2.
        QTest::newRow("Backspace behind a line break takes CR and LF")
            << twoLines << qsizetype(4) << QList<TKey> {key(Qt::Key_Backspace)}
            << QByteArray("abcd") << qsizetype(2);
        // The counterpart from the other side: the caret does not move, the two bytes behind it
        // go.
        QTest::newRow("Delete before a line break takes CR and LF")
            << twoLines << qsizetype(2) << QList<TKey> {key(Qt::Key_Delete)} << QByteArray("abcd")
            << qsizetype(2);
        // From 2 the caret has to reach 4 in one key press; at 3 it would stand between CR and LF,
        // and the typed "x" would tear the break apart.
        QTest::newRow("Right steps over the line break")
            << twoLines << qsizetype(2)
            << QList<TKey> {key(Qt::Key_Right), typed(QStringLiteral("x"))}
            << QByteArray("ab\r\nxcd") << qsizetype(5);
        QTest::newRow("Left steps over the line break")
            << twoLines << qsizetype(4)
            << QList<TKey> {key(Qt::Key_Left), typed(QStringLiteral("x"))}
            << QByteArray("abx\r\ncd") << qsizetype(3);
        // One event carries all three characters: U+00E9 becomes byte 0x82, U+2588 becomes 0xDB
        // and U+2554 becomes 0xC9. The caret counts bytes, hence 3.
        QTest::newRow("typing maps to code page 437")
            << QByteArray() << qsizetype(0)
            << QList<TKey> {typed(QStringLiteral("\u00E9\u2588\u2554"))}
            << QByteArray("\x82\xDB\xC9") << qsizetype(3);
        // The euro sign is not in code page 437. The note U+266A is the picture that code page has
        // for 0x0D, the CR, and the row expects it to be left out as well, so that typing it puts
        // no lone CR into the text.
        QTest::newRow("a character without a byte is left out")
            << QByteArray("ab") << qsizetype(1)
            << QList<TKey> {typed(QStringLiteral("\u20AC")), typed(QStringLiteral("\u266A"))}
            << QByteArray("ab") << qsizetype(1);
        // Two steps to the right with Shift select "bc" from 1 to 3; the "X" takes its place and
        // the caret ends at 2.
        QTest::newRow("typing replaces the selection")
            << QByteArray("abcd") << qsizetype(1)
            << QList<TKey> {key(Qt::Key_Right, shift), key(Qt::Key_Right, shift),
                            typed(QStringLiteral("X"))}
            << QByteArray("aXd") << qsizetype(2);
        // From column 5 the first Down lands at the end of the short line, in column 2. The second
        // goes back to column 5, so the column has to be remembered across the short line: the
        // last line starts at 12, the caret comes to 17 and the typed "|" moves it to 18.
        QTest::newRow("Up and Down keep the column")
            << QByteArray("abcdef\r\nab\r\nabcdef") << qsizetype(5)
            << QList<TKey> {key(Qt::Key_Down), key(Qt::Key_Down), typed(QStringLiteral("|"))}
            << QByteArray("abcdef\r\nab\r\nabcde|f") << qsizetype(18);
        // The tab covers columns 0 to 7 of the second line. Column 5 is three columns from its
        // right side and five from its left, so the caret goes behind the tab, to 9, and the "|"
        // moves it to 10.
        QTest::newRow("a column inside a tab goes to its nearer side")
            << QByteArray("abcdef\r\n\tx") << qsizetype(5)
            << QList<TKey> {key(Qt::Key_Down), typed(QStringLiteral("|"))}
            << QByteArray("abcdef\r\n\t|x") << qsizetype(10);
        // Home goes from 5 to 4, the start of the line and not of the text. The "<" shifts the
        // line's end from 6 to 7, where End then puts the caret.
        QTest::newRow("Home and End") << twoLines << qsizetype(5)
                                      << QList<TKey> {key(Qt::Key_Home), typed(QStringLiteral("<")),
                                                      key(Qt::Key_End), typed(QStringLiteral(">"))}
                                      << QByteArray("ab\r\n<cd>") << qsizetype(8);
        QTest::newRow("Ctrl+Home and Ctrl+End")
            << twoLines << qsizetype(3)
            << QList<TKey> {key(Qt::Key_Home, ctrl), typed(QStringLiteral("<")),
                            key(Qt::Key_End, ctrl), typed(QStringLiteral(">"))}
            << QByteArray("<ab\r\ncd>") << qsizetype(8);
        // The stops are word starts: 4 before "two", then 9 before "three" with both blanks
        // skipped, and back to 4. The "|" typed there leaves the caret at 5.
        QTest::newRow("Ctrl+Right and Ctrl+Left go by words")
            << QByteArray("one two  three") << qsizetype(0)
            << QList<TKey> {key(Qt::Key_Right, ctrl), key(Qt::Key_Right, ctrl),
                            key(Qt::Key_Left, ctrl), typed(QStringLiteral("|"))}
            << QByteArray("one |two  three") << qsizetype(5);
        QTest::newRow("Ctrl+A and typing replace everything")
            << twoLines << qsizetype(0)
            << QList<TKey> {key(Qt::Key_A, ctrl), typed(QStringLiteral("z"))} << QByteArray("z")
            << qsizetype(1);
        // Enter belongs to the same run of typing as the letters around it, so one Undo goes back
        // over all four key presses to the "x", and the caret returns to where the typing began.
        QTest::newRow("typing is undone in one step")
            << QByteArray("x") << qsizetype(1)
            << QList<TKey> {typed(QStringLiteral("a")), typed(QStringLiteral("b")),
                            key(Qt::Key_Return), typed(QStringLiteral("c")), key(Qt::Key_Z, ctrl)}
            << QByteArray("x") << qsizetype(1);
        QTest::newRow("redo with Ctrl+Y")
            << QByteArray("x") << qsizetype(1)
            << QList<TKey> {typed(QStringLiteral("a")), typed(QStringLiteral("b")),
                            key(Qt::Key_Z, ctrl), key(Qt::Key_Y, ctrl)}
            << QByteArray("xab") << qsizetype(3);
        // The caret moved between the two letters, which ends the run. The text is "bxa" before
        // the Undo, and only the "b" goes; had the steps been merged, "x" would be left.
        QTest::newRow("a moved caret starts a new undo step")
            << QByteArray("x") << qsizetype(1)
            << QList<TKey> {typed(QStringLiteral("a")), key(Qt::Key_Home),
                            typed(QStringLiteral("b")), key(Qt::Key_Z, ctrl)}
            << QByteArray("xa") << qsizetype(0);
        // The three presses take the "d", the "c" and then the CR LF, so one Undo has to put back
        // four bytes and the caret at 6.
        QTest::newRow("Backspaces are undone in one step")
            << twoLines << qsizetype(6)
            << QList<TKey> {key(Qt::Key_Backspace), key(Qt::Key_Backspace), key(Qt::Key_Backspace),
                            key(Qt::Key_Z, ctrl)}
            << twoLines << qsizetype(6);
    }
    void keys()
    {
        QFETCH(QByteArray, text);
        QFETCH(qsizetype, caret);
        QFETCH(QList<TKey>, keys);
        QFETCH(QByteArray, expected);
        QFETCH(qsizetype, caretAfter);
        // The spy is made once the text and the caret are in place, so it sees only what the keys
        // do.
        auto area = focusedArea(text, caret, caret);
        QSignalSpy changed(area->document(), &TDocument::changed);
        for (const TKey &k : keys)
            press(area.get(), k);
        QCOMPARE(area->document()->text(), expected);
        QCOMPARE(area->cursorPosition(), caretAfter);
        // Rows that end with the text they began with, through Undo or a refused character, say
        // nothing about the signal. For the others at least one change is required; the exact
        // number depends on the keys and is left open.
        QVERIFY(expected == text || !changed.isEmpty());
    }

    void inputMethodCommitIsTyped()
    {
        // U+00E9 becomes 0x82 and U+2591 becomes 0xB0, while the euro sign between them has no
        // byte and is dropped. The commit is one edit, so one change signal and not one per
        // character.
        auto area = focusedArea("ab", 1, 1);
        QSignalSpy changed(area->document(), &TDocument::changed);
        QInputMethodEvent event;
        event.setCommitString(QStringLiteral("\u00E9\u20AC\u2591"));
        QApplication::sendEvent(area.get(), &event);
        QCOMPARE(area->document()->text(),
                 QByteArray("a\x82\xB0"
                            "b"));
        QCOMPARE(changed.count(), 1);
    }

    // Characters without a byte are left out whichever way they come, and the text area says
    // how many (it beeps as well, which a test cannot hear).
    void refusedCharactersAreCounted_data()
    {
        // Every route has to give the same bytes and the same count, so the loop makes the same
        // two rows for each: one with characters to refuse and one without.
        QTest::addColumn<TRoute>("route");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("inserted");
        QTest::addColumn<qsizetype>("refused"); // 0: no signal
        // "a" and "b" have bytes in code page 437, the euro sign and U+65E5 do not: "ab" goes in
        // and the count is 2.
        const QString mixed = QStringLiteral("a\u20ACb\u65E5");
        for (const auto &[route, name] :
             {std::pair {TRoute::Typing, "typing"}, std::pair {TRoute::Paste, "paste"},
              std::pair {TRoute::InputMethod, "input method"},
              std::pair {TRoute::MiddleClick, "middle click"}}) {
            QTest::addRow("%s: euro sign and a CJK character", name)
                << route << mixed << QByteArray("ab") << qsizetype(2);
            QTest::addRow("%s: all have a byte", name) << route << QStringLiteral("\u2554\u00E9")
                                                       << QByteArray("\xC9\x82") << qsizetype(0);
        }
        // U+1F600 takes two UTF-16 units in a QString. Counting units would give 2 where the user
        // pasted one character.
        QTest::newRow("paste: a character beyond U+FFFF counts once")
            << TRoute::Paste << QStringLiteral("x\U0001F600") << QByteArray("x") << qsizetype(1);
        // Nothing is inserted, but the user still has to be told why: the signal comes with a
        // count of 1 although the document does not change.
        QTest::newRow("paste: nothing left")
            << TRoute::Paste << QStringLiteral("\u20AC") << QByteArray() << qsizetype(1);
    }
    void refusedCharactersAreCounted()
    {
        QFETCH(TRoute, route);
        QFETCH(QString, text);
        QFETCH(QByteArray, inserted);
        QFETCH(qsizetype, refused);
        // The caret stands between "<" and ">", so the comparison shows both what was inserted and
        // that it went to the right place.
        auto area = focusedArea("<>", 1, 1);
        // Installed for each route, although only the middle click reads it, so that no row
        // depends on what the desktop has selected.
        TTestPrimary *const primary = testPrimary(*area);
        QSignalSpy refusedSpy(area.get(), &TTextArea::charactersRefused);
        switch (route) {
        case TRoute::Typing:
            press(area.get(), typed(text));
            break;
        case TRoute::Paste:
            QGuiApplication::clipboard()->setText(text);
            press(area.get(), key(Qt::Key_V, Qt::ControlModifier));
            break;
        case TRoute::InputMethod: {
            QInputMethodEvent event;
            event.setCommitString(text);
            QApplication::sendEvent(area.get(), &event);
            break;
        }
        case TRoute::MiddleClick:
            // The data is put into the selection directly, past the text area, as if another
            // program had made the selection.
            primary->data = std::make_unique<QMimeData>();
            primary->data->setText(text);
            // The left edge of the cell of ">" is the nearest edge to itself, so the click inserts
            // at position 1. Asking cellRect() makes this independent of the font's cell size,
            // which this test does not set.
            QTest::mouseClick(area->viewport(), Qt::MiddleButton, {},
                              QPoint(area->cellRect(1).left(), area->cellRect(1).center().y()));
            break;
        }
        // Checked before the signals and for each route, as a wrong count with the right text and
        // a wrong text are different failures.
        QCOMPARE(area->document()->text(), "<" + inserted + ">");
        if (refused == 0) {
            QVERIFY(refusedSpy.isEmpty());
        } else {
            // One signal for the whole input, with the total as its argument; a signal for each
            // refused character would give a count of 2 for the mixed text.
            QCOMPARE(refusedSpy.count(), 1);
            QCOMPARE(refusedSpy.at(0).at(0).value<qsizetype>(), refused);
        }
    }

    // What an input method composes shows at the caret, underlined, and pushes the rest of
    // the line on; the document gets only what is committed.
    // A paste of a few MiB: the bytes of every character through the document's table (a
    // character without one left out and counted), its line breaks as CR LF, and one Undo
    // takes all of it back.
    void bigPasteIsOneStep_data()
    {
        // Each table gets a character that the other one has: Windows-1252 includes the euro sign
        // but no block U+2588, code page 437 the reverse. A paste that used the wrong table would
        // therefore not refuse it.
        QTest::addColumn<TTextEncoding>("table");
        QTest::addColumn<QString>("foreign"); // a character the table lacks
        QTest::newRow("code page 437") << TTextEncoding::Cp437 << QStringLiteral("\u20AC");
        QTest::newRow("Windows-1252") << TTextEncoding::Windows1252 << QStringLiteral("\u2588");
    }
    void bigPasteIsOneStep()
    {
        QFETCH(TTextEncoding, table);
        QFETCH(QString, foreign);
        // 3 << 20 is 3 MiB, 3145728 bytes. The same bytes serve for both tables; what differs is
        // the Unicode text they stand for on the clipboard.
        const QByteArray held = TBigArt::asHeld().left(3 << 20);
        // Just behind the first CR LF in the second half. Cutting at a line break keeps its two
        // bytes in one of the parts, so converting the parts one by one gives the same text as
        // converting the whole.
        const qsizetype half = held.indexOf("\r\n", held.size() / 2) + 2;
        QString text = TEncodingText::toUnicode(table, held.left(half)) + foreign
            + TEncodingText::toUnicode(table, held.mid(half));
        text.replace(u'\n', u'\r'); // lone CRs from another program become CR LF too
        auto area = focusedArea("<>", 1, 1);
        // Set before the paste, because the table decides which byte each character gets. It has
        // to be the one the clipboard text was made with, or the bytes would not come back as they
        // were.
        area->document()->setTable(table);
        QSignalSpy refused(area.get(), &TTextArea::charactersRefused);
        QGuiApplication::clipboard()->setText(text);
        press(area.get(), key(Qt::Key_V, Qt::ControlModifier));
        QVERIFY(area->document()->text() == "<" + held + ">");
        // A single report with a count of 1: however the paste goes through the text internally,
        // the refused character in the middle is told once.
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.at(0).at(0).value<qsizetype>(), qsizetype(1));
        // The caret stands behind the pasted bytes. The foreign character takes up no position, so
        // only the size of held is added to the 1 for the "<".
        QCOMPARE(area->cursorPosition(), 1 + held.size());
        press(area.get(), key(Qt::Key_Z, Qt::ControlModifier));
        QCOMPARE(area->document()->text(), QByteArray("<>"));
        // If the paste had been stored as several steps, the first Undo would have left part of it
        // behind, or something more to undo.
        QVERIFY(!area->document()->canUndo());
        press(area.get(), key(Qt::Key_Y, Qt::ControlModifier));
        // Redo has to bring back the same bytes from the stored step, in one go as well.
        QVERIFY(area->document()->text() == "<" + held + ">");
    }

    void inputMethodPreeditShowsWithoutChangingTheText()
    {
        // The cell comparison needs the test font, whose cells are 8 x 12 pixels and whose full
        // block fills its cell. The test stops here if the font could not be loaded.
        const QString family = testCellFont();
        QVERIFY(!family.isEmpty());
        // Without the focus, so that no caret is drawn.
        auto area = std::make_unique<TTextArea>();
        area->resize(300, 200);
        area->setFont(cellFont(family));
        // Two colors that differ clearly in each channel, so a blended or swapped color cannot
        // pass for the expected one.
        area->setTextColor(QColor(200, 10, 20));
        area->setBackgroundColor(QColor(5, 0, 90));
        area->document()->setText("\xDB \xDB\r\n\xDB");
        // The caret goes behind the first block, into the middle of a line, so that the rest of
        // that line has somewhere to be pushed.
        area->setCursorPosition(1);
        QSignalSpy changed(area->document(), &TDocument::changed);
        // A blank and a full block, with the input method's cursor behind both. The blank is there
        // to make the underline visible, which the block would hide.
        QInputMethodEvent compose = preeditEvent(QStringLiteral(" \u2588"), 2);
        QApplication::sendEvent(area.get(), &compose);
        // First line: the block, the composed blank with its underline, the composed block, then
        // the old blank and block two cells further right. The second line does not move.
        verifyCells(*area, {"fufbfb", "fb"});
        QCOMPARE(area->document()->text(), QByteArray("\xDB \xDB\r\n\xDB"));
        QVERIFY(changed.isEmpty());
        // The input method's window goes to the caret inside the pre-edit.
        const QRect caret = imQuery(area.get(), Qt::ImCursorRectangle).toRect();
        // The caret is in cell 1 and the cursor is 2 characters into the pre-edit, so x is (1 + 2)
        // * 8 = 24. The rectangle is in the coordinates of the text area, not of its viewport,
        // hence the viewport's offset.
        QCOMPARE(caret.topLeft(), area->viewport()->geometry().topLeft() + QPoint(3 * 8, 0));

        // The event has no pre-edit text, which ends the composition. The picture must then show
        // the committed block once, with no underline and no leftover of the composed text:
        // "fufbfb" turns into "ffbfb".
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("\u2588"));
        QApplication::sendEvent(area.get(), &commit);
        QCOMPARE(area->document()->text(), QByteArray("\xDB\xDB \xDB\r\n\xDB"));
        QCOMPARE(area->cursorPosition(), 2);
        QCOMPARE(changed.count(), 1);
        verifyCells(*area, {"ffbfb", "fb"});
    }

    void inputMethodCommit_data()
    {
        // The replacement range is what an input method may ask for along with a commit: its start
        // counts from the caret and may be negative, and a length of 0 means that nothing else is
        // replaced.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qsizetype>("anchor");
        QTest::addColumn<qsizetype>("caret");
        QTest::addColumn<QString>("commit");
        QTest::addColumn<int>("replacementStart");
        QTest::addColumn<int>("replacementLength");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<qsizetype>("caretAfter");
        QTest::newRow("inserted at the caret") << QByteArray("ab") << qsizetype(1) << qsizetype(1)
                                               << QStringLiteral("\u00E9") << 0 << 0
                                               << QByteArray("a\x82"
                                                             "b")
                                               << qsizetype(2);
        // "bc" is selected from the back, with the caret at 1. The commit takes its place, and the
        // caret ends at 2 as it would for a forward selection.
        QTest::newRow("in place of the selection")
            << QByteArray("abcd") << qsizetype(3) << qsizetype(1) << QStringLiteral("\u2591") << 0
            << 0
            << QByteArray("a\xB0"
                          "d")
            << qsizetype(2);
        // The way a dead key can be finished: the "^" before the caret gives way to U+00E2, byte
        // 0x83. One byte goes and one comes, so the caret stays at 3.
        QTest::newRow("in place of the character before the caret")
            << QByteArray("ab^") << qsizetype(3) << qsizetype(3) << QStringLiteral("\u00E2") << -1
            << 1 << QByteArray("ab\x83") << qsizetype(3);
        // Start -2 from the caret at 2 with length 1 is the "a". It goes although nothing is
        // committed, and the caret moves back with the text it stands in, to 1.
        QTest::newRow("a replacement without commit deletes")
            << QByteArray("abc") << qsizetype(2) << qsizetype(2) << QString() << -2 << 1
            << QByteArray("bc") << qsizetype(1);
        // Removing the selected "cd" leaves "abef" with the caret at 2; the range then starts one
        // further, at 3, and covers the "f". Counted in the old text it would hit another
        // character. The replaced range lies behind the caret, which therefore stays at 2.
        QTest::newRow("the selection goes before the range counts")
            << QByteArray("abcdef") << qsizetype(2) << qsizetype(4) << QStringLiteral("X") << 1 << 1
            << QByteArray("abeX") << qsizetype(2);
        // From the caret at 5 the range would run from 2 to 11. The line goes from 4 to 6, so only
        // "cd" is replaced and both line breaks stay; an input method is shown just this line and
        // may not reach beyond it.
        QTest::newRow("the range stays inside the caret's line")
            << QByteArray("ab\r\ncd\r\nef") << qsizetype(5) << qsizetype(5) << QStringLiteral("X")
            << -3 << 9 << QByteArray("ab\r\nX\r\nef") << qsizetype(5);
    }
    void inputMethodCommit()
    {
        QFETCH(QByteArray, text);
        QFETCH(qsizetype, anchor);
        QFETCH(qsizetype, caret);
        QFETCH(QString, commit);
        QFETCH(int, replacementStart);
        QFETCH(int, replacementLength);
        QFETCH(QByteArray, expected);
        QFETCH(qsizetype, caretAfter);
        // Focus and selection are set up by the helper; the commit is then sent straight to the
        // widget, as the platform would do.
        auto area = focusedArea(text, anchor, caret);
        QInputMethodEvent event;
        event.setCommitString(commit, replacementStart, replacementLength);
        QApplication::sendEvent(area.get(), &event);
        QCOMPARE(area->document()->text(), expected);
        QCOMPARE(area->cursorPosition(), caretAfter);
        // Read-only, an input method changes nothing.
        area->setReadOnly(true);
        // The same event again, now read-only: neither its commit nor its replacement range may
        // touch the text, and the widget reports input methods as disabled.
        QApplication::sendEvent(area.get(), &event);
        QCOMPARE(area->document()->text(), expected);
        QVERIFY(!imQuery(area.get(), Qt::ImEnabled).toBool());
    }

    // An input method sees the caret's line; its positions are characters in it.
    void inputMethodQueries_data()
    {
        // The answers are given in characters of the caret's line, while anchor and caret are byte
        // positions in the whole document. The second line starts at byte 7, so caret 10 is
        // character 3 and anchor 8 is character 1.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qsizetype>("anchor");
        QTest::addColumn<qsizetype>("caret");
        QTest::addColumn<Qt::InputMethodQuery>("query");
        QTest::addColumn<QVariant>("expected");
        // The caret behind the box corner of the second line, the anchor behind its "a".
        const QByteArray text("first\r\nab\xC9"
                              "cd\r\nlast");
        // The rows made with this share the text, the anchor and the caret and differ in the
        // question alone. It captures by reference, which is fine as it is only called inside this
        // function.
        const auto row = [&](const char *name, Qt::InputMethodQuery query, const QVariant &value) {
            QTest::newRow(name) << text << qsizetype(8) << qsizetype(10) << query << value;
        };
        row("surrounding text", Qt::ImSurroundingText, QStringLiteral("ab\u2554cd"));
        row("cursor position", Qt::ImCursorPosition, 3);
        row("anchor position", Qt::ImAnchorPosition, 1);
        row("current selection", Qt::ImCurrentSelection, QStringLiteral("b\u2554"));
        row("text before the cursor", Qt::ImTextBeforeCursor, QStringLiteral("ab\u2554"));
        row("text after the cursor", Qt::ImTextAfterCursor, QStringLiteral("cd"));
        // Counted from the start of the document with a line break as one character: 5 for
        // "first", 1 for the break and 3 in the line make 9, one less than the byte position 10.
        row("absolute position", Qt::ImAbsolutePosition, 9);
        // An invalid QVariant stands for no answer at all, which the test checks apart from the
        // value.
        row("no maximum length", Qt::ImMaximumTextLength, QVariant());
        row("enabled", Qt::ImEnabled, true);
        // The anchor at 2 lies in the first line, which the input method does not see, so it is
        // moved to the nearest place it does see: character 0 of the caret's line.
        QTest::newRow("an anchor on another line counts from the line's start")
            << text << qsizetype(2) << qsizetype(10) << Qt::ImAnchorPosition << QVariant(0);
        QTest::newRow("its selection is the part in the line")
            << text << qsizetype(2) << qsizetype(10) << Qt::ImCurrentSelection
            << QVariant(QStringLiteral("ab\u2554"));
        // The long line starts at 3, so the caret at 2503 is in its column 2500. A window of 2048
        // characters with the caret in the middle runs from column 1476 to 3524, and the cursor is
        // reported as 1024, counted from the window's start and not from the line's.
        const QByteArray longLine = "x\r\n" + QByteArray(5000, '\xB1');
        QTest::newRow("a long line is seen around the caret")
            << longLine << qsizetype(2503) << qsizetype(2503) << Qt::ImSurroundingText
            << QVariant(QString(2048, QChar(0x2592)));
        QTest::newRow("the cursor in the middle of it")
            << longLine << qsizetype(2503) << qsizetype(2503) << Qt::ImCursorPosition
            << QVariant(1024);
    }
    void inputMethodQueries()
    {
        QFETCH(QByteArray, text);
        QFETCH(qsizetype, anchor);
        QFETCH(qsizetype, caret);
        QFETCH(Qt::InputMethodQuery, query);
        QFETCH(QVariant, expected);
        // Not shown and without the focus: the queries are answered from the document and the
        // selection alone.
        TTextArea area;
        area.document()->setText(text);
        area.setSelection(anchor, caret);
        const QVariant value = imQuery(&area, query);
        // Compared first, because an invalid QVariant and an empty string look the same once
        // converted by toString().
        QCOMPARE(value.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(value.toString(), expected.toString());
    }

    // Selecting offers the selected text as the primary selection for as long as it lasts.
    void primarySelectionFollowsTheSelection_data()
    {
        // Each row makes a selection the way a user does. The offered text is Unicode with a line
        // feed for each CR LF.
        QTest::addColumn<TSelect>("select");
        QTest::addColumn<QString>("offered");
        // In "\xC9\xCD\xBB\r\n\xBA xy" with 8 x 12 cells, from the caret at 1.
        QTest::newRow("mouse drag") << TSelect([](TTextArea &area) {
            QTest::mousePress(area.viewport(), Qt::LeftButton, {}, QPoint(8, 6));
            QTest::mouseMove(area.viewport(), QPoint(2 * 8, 18));
            QTest::mouseRelease(area.viewport(), Qt::LeftButton, {}, QPoint(2 * 8, 18));
        }) << QStringLiteral("\u2550\u2557\n\u2551 ");
        // Shift and End extend from 1 to the line's end in column 3; Shift and Down keep that
        // column, which on the second line lies behind the "x".
        QTest::newRow("Shift and keys") << TSelect([](TTextArea &area) {
            QTest::keyClick(&area, Qt::Key_End, Qt::ShiftModifier);
            QTest::keyClick(&area, Qt::Key_Down, Qt::ShiftModifier);
        }) << QStringLiteral("\u2550\u2557\n\u2551 x");
        QTest::newRow("select all") << TSelect([](TTextArea &area) {
            QTest::keyClick(&area, Qt::Key_A, Qt::ControlModifier);
        }) << QStringLiteral("\u2554\u2550\u2557\n\u2551 xy");
        // Cell 2 of the second line is the "x"; the word around it is "xy", without the blank
        // before it.
        QTest::newRow("double click") << TSelect([](TTextArea &area) {
            QTest::mouseDClick(area.viewport(), Qt::LeftButton, {}, QPoint(2 * 8 + 3, 18));
        }) << QStringLiteral("xy");
    }
    void primarySelectionFollowsTheSelection()
    {
        QFETCH(TSelect, select);
        QFETCH(QString, offered);
        const QString family = testCellFont();
        QVERIFY(!family.isEmpty());
        auto area = focusedArea("\xC9\xCD\xBB\r\n\xBA xy", 1, 1);
        area->setFont(cellFont(family));
        // Put in place before anything is selected, so the check that follows shows that a bare
        // caret offers nothing.
        TTestPrimary *const primary = testPrimary(*area);
        QVERIFY(!primary->data);
        // Runs the row's function, which selects through events like a user and does not touch the
        // primary selection itself.
        select(*area);
        QCOMPARE(primary->offered(), offered);
        // The offer reads the selection when asked for it.
        QTest::keyClick(area.get(), Qt::Key_Left, Qt::ShiftModifier);
        QVERIFY(area->hasSelection());
        // The selection has shrunk or grown by one step without a new text being spelled out here:
        // offer and selection only have to agree, whichever way the row's selection was made.
        QCOMPARE(primary->offered(), area->selectedText());
        // When the selection goes, so does the offer.
        area->setCursorPosition(0);
        QVERIFY(!primary->data);
    }

    void primarySelectionOnTheDesktop()
    {
        // Skipped rather than passed where the platform has no such selection, so that the test
        // log does not claim a check that never ran.
        if (!QGuiApplication::clipboard()->supportsSelection())
            QSKIP("this platform has no primary selection (offscreen); the text area's part is "
                  "tested through a selection of the test's own");
        auto area = focusedArea("\xC9\xCD\xBB");
        area->setSelection(1, 3);
        QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection),
                 QStringLiteral("\u2550\u2557"));
        // The offer ends with the widget. Another program asking afterwards must get nothing, and
        // above all must not be answered from a text area that no longer exists.
        area.reset();
        QVERIFY(QGuiApplication::clipboard()->text(QClipboard::Selection).isEmpty());
    }

    // A middle click pastes the primary selection where it clicks (not over the selection),
    // and the caret stands behind it.
    void middleClickPastesThePrimarySelection_data()
    {
        // A function for each row, as some rows fill the selection from outside while others
        // select in the text area or take away what a paste needs.
        QTest::addColumn<TPrimarySetUp>("setUp");
        QTest::addColumn<QPoint>("cell"); // column, line
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<qsizetype>("caretAfter");
        using TSetUp = TPrimarySetUp;
        // The text is captured by value: the function it returns is stored in the test data and
        // runs only after this function has ended. The rows below capture holding itself by value
        // for the same reason.
        const auto holding = [](const QString &text) {
            return TSetUp([text](TTextArea &, TTestPrimary &primary) {
                primary.data = std::make_unique<QMimeData>();
                primary.data->setText(text);
            });
        };
        // In "ab\r\ncd".
        QTest::newRow("another program's text")
            << holding(QStringLiteral("X\u256C")) << QPoint(1, 1)
            << QByteArray("ab\r\ncX\xCE"
                          "d")
            << qsizetype(7);
        // The click at column 2 of the first line is position 2. The two characters and the CR LF
        // between them are four bytes, so the caret ends at 6.
        QTest::newRow("line breaks come as CR LF")
            << holding(QStringLiteral("1\n2")) << QPoint(2, 0) << QByteArray("ab1\r\n2\r\ncd")
            << qsizetype(6);
        // The click would drop the selection, and the offer with it. So the text has to be fetched
        // before the caret moves to position 6; "ab" then goes in there, the original stays, and
        // the caret ends at 8.
        QTest::newRow("the text area's own selection")
            << TSetUp([](TTextArea &area, TTestPrimary &) { area.setSelection(0, 2); })
            << QPoint(2, 1) << QByteArray("ab\r\ncdab") << qsizetype(8);
        // The caret stays at 0 too: a refused paste does not even move it to the place of the
        // click.
        QTest::newRow("nothing while read-only")
            << TSetUp([holding](TTextArea &area, TTestPrimary &primary) {
                   holding(QStringLiteral("X"))(area, primary);
                   area.setReadOnly(true);
               })
            << QPoint(1, 1) << QByteArray("ab\r\ncd") << qsizetype(0);
        QTest::newRow("nothing on a platform without one")
            << TSetUp([holding](TTextArea &area, TTestPrimary &primary) {
                   holding(QStringLiteral("X"))(area, primary);
                   primary.supported = false;
               })
            << QPoint(1, 1) << QByteArray("ab\r\ncd") << qsizetype(0);
    }
    void middleClickPastesThePrimarySelection()
    {
        QFETCH(TPrimarySetUp, setUp);
        QFETCH(QPoint, cell);
        QFETCH(QByteArray, expected);
        QFETCH(qsizetype, caretAfter);
        const QString family = testCellFont();
        QVERIFY(!family.isEmpty());
        // The caret starts at 0, away from all the clicked places, so a caret that has moved can
        // be told from one that has not.
        auto area = focusedArea("ab\r\ncd");
        area->setFont(cellFont(family));
        TTestPrimary *const primary = testPrimary(*area);
        setUp(*area, *primary);
        // The x is exactly on a cell edge, so no rounding is involved, and the y is in the middle
        // of the line's 12 pixels. Cell (1, 1) is the point (8, 18), position 5.
        QTest::mouseClick(area->viewport(), Qt::MiddleButton, {},
                          QPoint(cell.x() * 8, cell.y() * 12 + 6));
        QCOMPARE(area->document()->text(), expected);
        QCOMPARE(area->cursorPosition(), caretAfter);
        // Rows where nothing was pasted have no step to undo, so the check is for the others only.
        if (expected != "ab\r\ncd") {
            // Undone like a paste.
            QTest::keyClick(area.get(), Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(area->document()->text(), QByteArray("ab\r\ncd"));
        }
    }

    // Every key meant to change the text is refused with a beep and readOnlyRefused(), so
    // that the window can say why; the menu's entries are disabled and say nothing.
    void readOnlyBlocksTheUser_data()
    {
        // A row has either keys or the name of a menu entry, not both. The count is that of the
        // refused keys, one signal for each.
        QTest::addColumn<QList<TKey>>("keys");
        QTest::addColumn<QString>("menuEntry");
        QTest::addColumn<int>("refused"); // keys refused with a word
        const auto ctrl = Qt::ControlModifier;
        QTest::newRow("typing") << QList<TKey> {typed(QStringLiteral("x"))} << QString() << 1;
        QTest::newRow("Enter and Tab")
            << QList<TKey> {key(Qt::Key_Return), key(Qt::Key_Tab)} << QString() << 2;
        QTest::newRow("Backspace and Delete")
            << QList<TKey> {key(Qt::Key_Backspace), key(Qt::Key_Delete)} << QString() << 2;
        QTest::newRow("word deletions")
            << QList<TKey> {key(Qt::Key_Backspace, ctrl), key(Qt::Key_Delete, ctrl)} << QString()
            << 2;
        QTest::newRow("paste") << QList<TKey> {key(Qt::Key_V, ctrl)} << QString() << 1;
        QTest::newRow("cut") << QList<TKey> {key(Qt::Key_X, ctrl)} << QString() << 1;
        QTest::newRow("undo") << QList<TKey> {key(Qt::Key_Z, ctrl)} << QString() << 1;
        QTest::newRow("redo") << QList<TKey> {key(Qt::Key_Y, ctrl)} << QString() << 1;
        // Keys that leave the text alone must not be answered with the refusal, or reading a
        // protected file would beep at every step.
        QTest::newRow("moving, selecting and zooming say nothing")
            << QList<TKey> {key(Qt::Key_Left), key(Qt::Key_Right, Qt::ShiftModifier),
                            key(Qt::Key_End), key(Qt::Key_Plus, ctrl), key(Qt::Key_0, ctrl)}
            << QString() << 0;
        // The names are the object names of the menu's actions, which do not depend on the
        // language of the labels.
        QTest::newRow("menu: paste") << QList<TKey>() << QStringLiteral("paste") << 0;
        QTest::newRow("menu: cut") << QList<TKey>() << QStringLiteral("cut") << 0;
        QTest::newRow("menu: delete") << QList<TKey>() << QStringLiteral("delete") << 0;
        QTest::newRow("menu: undo") << QList<TKey>() << QStringLiteral("undo") << 0;
    }
    void readOnlyBlocksTheUser()
    {
        QFETCH(QList<TKey>, keys);
        QFETCH(QString, menuEntry);
        QFETCH(int, refused);
        // Everything the refused commands would need is there: a step to undo, text on the
        // clipboard and a selected "bc". So whatever is refused below is refused for the read-only
        // flag, not for lack of something to work on. The flag comes last, as the typing before it
        // would be refused too.
        auto area = focusedArea("abc", 3, 3);
        press(area.get(), typed(QStringLiteral("d"))); // something to undo
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        area->setSelection(1, 3);
        area->setReadOnly(true);
        QSignalSpy changed(area->document(), &TDocument::changed);
        QSignalSpy refusals(area.get(), &TTextArea::readOnlyRefused);
        for (const TKey &k : keys)
            press(area.get(), k);
        QCOMPARE(refusals.count(), refused);
        if (!menuEntry.isEmpty()) {
            // The menu belongs to the caller, hence the unique_ptr. It is made after the flag was
            // set and has to reflect it.
            std::unique_ptr<QMenu> menu(area->createStandardContextMenu());
            QAction *action = menu->findChild<QAction *>(menuEntry);
            QVERIFY(action);
            QVERIFY(!action->isEnabled());
            // Qt ignores trigger() on a disabled action; the checks of the text and of the signals
            // below confirm that nothing got through.
            action->trigger();
        }
        QCOMPARE(area->document()->text(), QByteArray("abcd"));
        QVERIFY(changed.isEmpty());
        // Selecting and copying still work, and so does the program's own replacement.
        area->setSelection(1, 3);
        press(area.get(), key(Qt::Key_C, Qt::ControlModifier));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("bc"));
        // The count has not grown: neither copying nor a disabled menu entry counts as a refused
        // change.
        QCOMPARE(refusals.count(), refused);
        // "bc" is replaced although the area is still read-only, with one change signal, the first
        // since the spy was made.
        area->replaceSelection("\xDB");
        QCOMPARE(area->document()->text(),
                 QByteArray("a\xDB"
                            "d"));
        QCOMPARE(changed.count(), 1);
    }

    void clipboard_data()
    {
        // The bytes and the Unicode text are tried in both directions, except where pasting loses
        // characters and copying therefore cannot give the same text back.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("unicode");
        QTest::addColumn<bool>("copied"); // copying the bytes gives exactly the Unicode text
        // Copying turns CR LF into a single line feed and pasting turns it back, so the bytes
        // survive the round trip.
        QTest::newRow("box drawing") << QByteArray("\xC9\xCD\xBB\r\n\xBA \xBA")
                                     << QStringLiteral("\u2554\u2550\u2557\n\u2551 \u2551") << true;
        // The length is given because the NUL in the middle would otherwise end the literal. Bytes
        // that are control codes elsewhere are characters here: 0x01 is U+263A and 0x7F is U+2302,
        // while NUL stays U+0000.
        QTest::newRow("blocks, shades, accents, NUL, pictures")
            << QByteArray("\xDB\xB0\x82\x00\x01\x7F", 6)
            << QStringLiteral("\u2588\u2591\u00E9") + QChar(0) + QStringLiteral("\u263A\u2302")
            << true;
        // The euro sign and U+4E2D are dropped. The CR LF on the clipboard counts as one line
        // break and must not turn into two.
        QTest::newRow("characters without a byte are left out")
            << QByteArray("a\xCE\r\nb") << QStringLiteral("a\u20AC\u256C\r\nb\u4E2D") << false;
    }
    void clipboard()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, unicode);
        QFETCH(bool, copied);
        // First the way out: select all and copy. Then the clipboard is filled with the row's
        // text, so that the paste does not just get back what was copied here.
        auto area = focusedArea(bytes);
        press(area.get(), key(Qt::Key_A, Qt::ControlModifier));
        press(area.get(), key(Qt::Key_C, Qt::ControlModifier));
        if (copied)
            QCOMPARE(QGuiApplication::clipboard()->text(), unicode);
        QGuiApplication::clipboard()->setText(unicode);
        area->document()->setText("<>");
        // Between the two brackets, so that a paste which took away or moved a neighbouring byte
        // would show.
        area->setCursorPosition(1);
        press(area.get(), key(Qt::Key_V, Qt::ControlModifier));
        QCOMPARE(area->document()->text(), "<" + bytes + ">");
        // Cut puts the selection there and takes it out.
        area->setSelection(0, 1);
        press(area.get(), key(Qt::Key_X, Qt::ControlModifier));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("<"));
        // The selected "<" is gone and the pasted bytes are untouched; for the cut, the clipboard
        // now has that one character instead of the row's text.
        QCOMPARE(area->document()->text(), bytes + ">");
    }

    void contextMenu()
    {
        // With "ab" selected and no edit made yet, the entries that work on a selection are
        // enabled and Undo is not.
        auto area = focusedArea("abc", 0, 2);
        std::unique_ptr<QMenu> menu(area->createStandardContextMenu());
        // The entries in menu order, each with + or - for enabled or disabled, so one comparison
        // covers order, names and state.
        QStringList entries;
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator())
                entries << action->objectName() + (action->isEnabled() ? "+" : "-");
        }
        QCOMPARE(entries,
                 QStringList({"undo-", "cut+", "copy+", "paste+", "delete+", "selectAll+"}));
        menu->findChild<QAction *>(QStringLiteral("delete"))->trigger();
        QCOMPARE(area->document()->text(), QByteArray("c"));
        // The old menu is deleted and a new one made after the deletion, whose Undo entry is
        // enabled now that there is a step to take back.
        menu.reset(area->createStandardContextMenu());
        QVERIFY(menu->findChild<QAction *>(QStringLiteral("undo"))->isEnabled());
        menu->findChild<QAction *>(QStringLiteral("undo"))->trigger();
        QCOMPARE(area->document()->text(), QByteArray("abc"));
    }

    // The window's own shortcuts work while the text area has the focus; the editing keys
    // stay with the text.
    void shortcuts_data()
    {
        // The second column says who should get the key: true for the action of the window, false
        // for the text area.
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("window");
        QTest::newRow("Ctrl+N") << int(Qt::Key_N) << true;
        QTest::newRow("Ctrl+O") << int(Qt::Key_O) << true;
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << true;
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << false;
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << false;
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << false;
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << false;
        QTest::newRow("Ctrl+minus") << int(Qt::Key_Minus) << false;
        QTest::newRow("Ctrl+0") << int(Qt::Key_0) << false;
    }
    void shortcuts()
    {
        // The column's variable hides the helper function of the same name in this slot, so the
        // key is sent with QTest directly.
        QFETCH(int, key);
        QFETCH(bool, window);
        // The host stands on the stack and owns the layout, the text area and the action as their
        // parent; none of them is deleted by hand.
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *area = new TTextArea(&host);
        layout->addWidget(area);
        auto *action = new QAction(&host);
        // The host's action takes the same combination as the key sent below, so both sides
        // compete for it in every row.
        action->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key(key)));
        host.addAction(action);
        QSignalSpy triggered(action, &QAction::triggered);
        host.show();
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        area->setFocus();
        QVERIFY(area->hasFocus());
        // Qt first offers the key to the focused widget as a shortcut override, and the action
        // fires only if the widget lets it pass. That is why the focus is checked before: without
        // it every key would go to the action.
        QTest::keyClick(area, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(triggered.count(), window ? 1 : 0);
    }

    void mouse_data()
    {
        // The second point is used by the drag only. For a click both selection columns are the
        // same, the position of the caret.
        QTest::addColumn<TGesture>("gesture");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<qsizetype>("selectionStart");
        QTest::addColumn<qsizetype>("selectionEnd");
        // In "hello world\r\n\tx" with 8 x 12 cells; points are in the viewport.
        QTest::newRow("click puts the caret at the nearest cell edge")
            << TGesture::Click << QPoint(2 * 8 + 5, 6) << QPoint() << qsizetype(3) << qsizetype(3);
        QTest::newRow("click behind the end of a line")
            << TGesture::Click << QPoint(300, 6) << QPoint() << qsizetype(11) << qsizetype(11);
        // The tab fills cells 0 to 7, so x 65 is the first cell behind it, where the "x" starts at
        // position 14.
        QTest::newRow("click after a tab") << TGesture::Click << QPoint(8 * 8 + 1, 18) << QPoint()
                                           << qsizetype(14) << qsizetype(14);
        // From the left edge of cell 1, position 1, to the right edge of the "x" in cell 8 of the
        // second line, position 15.
        QTest::newRow("drag selects")
            << TGesture::Drag << QPoint(8, 6) << QPoint(9 * 8, 18) << qsizetype(1) << qsizetype(15);
        // Cell 7 is inside "world", which goes from 6 to 11; neither the blank before it nor the
        // line break behind it is taken.
        QTest::newRow("double click selects a word")
            << TGesture::DoubleClick << QPoint(7 * 8 + 3, 6) << QPoint() << qsizetype(6)
            << qsizetype(11);
    }
    void mouse()
    {
        QFETCH(TGesture, gesture);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(qsizetype, selectionStart);
        QFETCH(qsizetype, selectionEnd);
        const QString family = testCellFont();
        QVERIFY(!family.isEmpty());
        auto area = focusedArea("hello world\r\n\tx");
        area->setFont(cellFont(family));
        QWidget *viewport = area->viewport();
        // The points in the rows are worked out for cells 8 pixels wide. Another font would make
        // them hit other characters, so this fails first and names the cause.
        QCOMPARE(QFontMetrics(area->font()).horizontalAdvance(QLatin1Char('M')), 8);
        switch (gesture) {
        case TGesture::Click:
            QTest::mouseClick(viewport, Qt::LeftButton, {}, from);
            break;
        case TGesture::DoubleClick:
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, from);
            break;
        case TGesture::Drag:
            QTest::mousePress(viewport, Qt::LeftButton, {}, from);
            // The move carries the drag to its end point before the button is released there.
            QTest::mouseMove(viewport, to);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
            break;
        }
        QCOMPARE(area->selectionStart(), selectionStart);
        QCOMPARE(area->selectionEnd(), selectionEnd);
    }

    // The first screenful of a big file shows at once and can be scrolled while the rest
    // arrives from the event loop.
    void bigFileShowsWhileItLoads()
    {
        // The rest of the file comes in through the event loop, which does not run between
        // loadFromFile() and the QTRY line. So the state in between can be looked at without a
        // race: loading, yet already with something to scroll.
        TTextArea area;
        area.resize(400, 300);
        area.document()->setText("old");
        area.document()->loadFromFile(FBigFile);
        QVERIFY(area.document()->isLoading());
        // Above 0 means that more lines than fit the window have arrived, and not the old text,
        // which has one line.
        const int firstRange = area.verticalScrollBar()->maximum();
        QVERIFY(firstRange > 0);
        // Runs the event loop until the load is done or a minute has passed. The scroll range must
        // then have grown with the lines that came in.
        QTRY_VERIFY_WITH_TIMEOUT(!area.document()->isLoading(), 60000);
        QVERIFY(area.verticalScrollBar()->maximum() > firstRange);
        QCOMPARE(area.document()->text(), FBigText);
    }

    // Loading a big file again that brings the same bytes, or that fails, gives back the
    // view as it was: the caret, the selection and the scroll position.
    void aLoadThatBringsTheOldTextBackKeepsTheView_data()
    {
        // One load succeeds with identical bytes, the other breaks off halfway. Both end with the
        // old text in the area, so both must leave the same view.
        QTest::addColumn<bool>("fails");
        QTest::newRow("same bytes again") << false;
        QTest::newRow("the file grows too large while it loads") << true;
    }
    void aLoadThatBringsTheOldTextBackKeepsTheView()
    {
        QFETCH(bool, fails);
        auto area = focusedArea("");
        area->document()->loadFromFile(FBigFile);
        QTRY_VERIFY_WITH_TIMEOUT(!area->document()->isLoading(), 60000);
        // 100 * 81 + 7 = 8107. The selection covers the three bytes before it.
        const qsizetype caret = 100 * 81 + 7; // line 100 (79 cells and CR LF each), column 7
        area->setSelection(caret - 3, caret);
        // Scrolled after the selection is set, so that these values are the ones to come back.
        // They are away from 0, as 0 is also what the area shows while the new text loads.
        area->verticalScrollBar()->setValue(90);
        area->horizontalScrollBar()->setValue(5);
        const QString path = FFolder + QStringLiteral("reload.nfo");
        // A copy, as the failing row writes to it and FBigFile serves other tests. QFile::copy()
        // does not overwrite, so the removal at the end frees the name for the next row.
        QVERIFY(QFile::copy(FBigFile, path));
        // Exactly the present size: the load may start, and the first byte added later is over the
        // limit.
        if (fails)
            area->document()->setFileSizeLimit(QFileInfo(path).size());

        area->document()->loadFromFile(path);
        QVERIFY(area->document()->isLoading());
        QCOMPARE(area->verticalScrollBar()->value(), 0); // the new text shows from its top
        // The load has begun but not ended, so the file grows under it. The QFile closes at the
        // end of this block, which writes out its buffer before the event loop lets the load go
        // on.
        if (fails) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            QVERIFY(file.write("more") == 4);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!area->document()->isLoading(), 60000);
        // The caret, the start of the selection and both scroll bars were given up when the new
        // text was shown, so they have to be restored at the end of the load, not merely left
        // alone.
        QCOMPARE(area->cursorPosition(), caret);
        QCOMPARE(area->selectionStart(), caret - 3);
        QCOMPARE(area->verticalScrollBar()->value(), 90);
        QCOMPARE(area->horizontalScrollBar()->value(), 5);
        QVERIFY(QFile::remove(path));
    }

    // While the file is still loading, an edit or a copy gets the whole document.
    void wholeDocumentWhileLoading_data()
    {
        // Each operation needs the end of the text or all of it, so it cannot be served from the
        // part that has arrived.
        QTest::addColumn<TWhileLoading>("operation");
        QTest::newRow("Ctrl+End and typing") << TWhileLoading::TypeAtEnd;
        QTest::newRow("replace selection") << TWhileLoading::ReplaceSelection;
        QTest::newRow("select all and copy") << TWhileLoading::Copy;
    }
    void wholeDocumentWhileLoading()
    {
        QFETCH(TWhileLoading, operation);
        // The caret is at 0 with nothing selected, which is why replaceSelection() puts its byte
        // at the very start.
        auto area = focusedArea("old");
        QStringList events;
        // Both signals write into one list, as their order is what is checked. Connected before
        // the load starts, so that none is missed.
        connect(area->document(), &TDocument::changed, this, [&] { events << "changed"; });
        connect(area->document(), &TDocument::loadFinished, this, [&] { events << "finished"; });
        area->document()->loadFromFile(FBigFile);
        QVERIFY(area->document()->isLoading());
        QByteArray expected = FBigText;
        switch (operation) {
        case TWhileLoading::TypeAtEnd:
            // The end has to be that of the whole file. Going to the end of the part already
            // loaded would put the "Z" in the middle of the text.
            press(area.get(), key(Qt::Key_End, Qt::ControlModifier));
            press(area.get(), typed(QStringLiteral("Z")));
            expected += 'Z';
            break;
        case TWhileLoading::ReplaceSelection:
            area->replaceSelection("Q");
            expected.prepend('Q');
            break;
        case TWhileLoading::Copy:
            area->selectAll();
            area->copy();
            // A CR LF is two bytes in the document and one character on the clipboard, so the copy
            // is shorter by one for each line break.
            QCOMPARE(QGuiApplication::clipboard()->text().size(),
                     FBigText.size() - FBigText.count('\n'));
            break;
        }
        // No event loop has run since the load began, so it was the operation itself that brought
        // the load to its end.
        QVERIFY(!area->document()->isLoading());
        // The load reports the change and then its end before the edit takes effect. Only the
        // first two are compared, since an edit adds a change of its own behind them.
        QCOMPARE(events.mid(0, 2), QStringList({"changed", "finished"}));
        QVERIFY(area->document()->text() == expected);
    }

    void painting_data()
    {
        // The rows are compared by verifyCells(), which multiplies the cells by the zoom; the same
        // letters therefore serve for each size.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qsizetype>("selectionStart");
        QTest::addColumn<qsizetype>("selectionEnd");
        QTest::addColumn<QStringList>("rows"); // each cell: f text color, b background
        QTest::addColumn<int>("zoom");
        QTest::newRow("full blocks join across lines")
            << QByteArray("\xDB\xDB\xDB\r\n\xDB\xDB\xDB\r\n \xDB") << qsizetype(0) << qsizetype(0)
            << QStringList({"fffb", "fffb", "bfbb"}) << 1;
        // Up to the limit the widget itself declares, so a higher limit is covered without a
        // change here.
        for (int zoom = 2; zoom <= TTextArea::kMaxZoom; ++zoom) {
            QTest::addRow("full blocks join across lines at %dx", zoom)
                << QByteArray("\xDB\xDB\xDB\r\n\xDB\xDB\xDB\r\n \xDB") << qsizetype(0)
                << qsizetype(0) << QStringList({"fffb", "fffb", "bfbb"}) << zoom;
        }
        // The selection from 1 to 7 starts at the first blank. Blanks turn to the text color and
        // blocks to the background; the cell behind the last blank of the first line is the
        // selected line break.
        QTest::newRow("selection is inverted at 3x")
            << QByteArray("\xDB \xDB \r\n\xDB") << qsizetype(1) << qsizetype(7)
            << QStringList({"ffbffb", "bbb"}) << 3;
        // A tab is not of fixed width: behind 1 block it fills 7 cells, behind 7 blocks one, and
        // behind 8 blocks, already at a multiple, a full 8 up to column 16.
        QTest::newRow("a tab reaches the next multiple of 8")
            << QByteArray("\xDB\t\xDB\r\n") + QByteArray(7, '\xDB') + "\t\xDB\r\n"
                + QByteArray(8, '\xDB') + "\t\xDB"
            << qsizetype(0) << qsizetype(0)
            << QStringList({"fbbbbbbbfb", "fffffffbfb", "ffffffffbbbbbbbbfb"}) << 1;
        // The length is given since the literal starts with a NUL. Both bytes take a cell of their
        // own, as the blocks behind them show.
        QTest::newRow("NUL and 0xFF are blank") << QByteArray("\x00\xDB\xFF\xDB", 4) << qsizetype(0)
                                                << qsizetype(0) << QStringList({"bfbfb"}) << 1;
        QTest::newRow("selection is inverted")
            << QByteArray("\xDB \xDB \r\n\xDB") << qsizetype(1) << qsizetype(7)
            << QStringList({"ffbffb", "bbb"}) << 1;
        // The selected block is inverted to the background and the break behind it is one cell in
        // the text color. The second line is not part of the selection and stays as it is.
        QTest::newRow("a selected line break shows as one cell")
            << QByteArray("\xDB\r\n\xDB") << qsizetype(0) << qsizetype(3)
            << QStringList({"bfb", "fbb"}) << 1;
    }
    void painting()
    {
        QFETCH(QByteArray, text);
        QFETCH(qsizetype, selectionStart);
        QFETCH(qsizetype, selectionEnd);
        QFETCH(QStringList, rows);
        QFETCH(int, zoom);
        const QString family = testCellFont();
        QVERIFY(!family.isEmpty());
        // Neither shown nor focused, so no caret gets into the compared pixels.
        TTextArea area;
        area.setFont(cellFont(family));
        area.setTextColor(QColor(200, 10, 20));
        area.setBackgroundColor(QColor(5, 0, 90));
        // Grows with the zoom, so that the cells in the rows are inside the viewport at each size.
        area.resize(300 * zoom, 200 * zoom);
        area.document()->setText(text);
        area.setZoom(zoom);
        area.setSelection(selectionStart, selectionEnd);
        verifyCells(area, rows);
    }

    // The keys and the wheel that zoom, up to their limits; they type nothing and, with
    // Ctrl, the wheel does not scroll.
    void zoomKeysAndWheel_data()
    {
        // A row starts at one zoom, sends its inputs in order and gives the zoom at the end and
        // whether the text was scrolled.
        QTest::addColumn<int>("from");
        QTest::addColumn<QList<TZoomInput>>("inputs");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<bool>("scrolled");
        using I = TZoomInput;
        // For the rows that must not scroll; the two that do are written out in full.
        const auto row = [](const char *name, int from, const QList<TZoomInput> &inputs, int zoom) {
            QTest::newRow(name) << from << inputs << zoom << false;
        };
        row("Ctrl+plus", 1, {I::CtrlPlus}, 2);
        row("Ctrl+plus with Shift, where plus is shifted", 1, {I::CtrlShiftPlus}, 2);
        row("Ctrl+= where plus has no key of its own", 2, {I::CtrlEqual}, 3);
        row("Ctrl and the keypad's plus", 3, {I::CtrlKeypadPlus}, 4);
        // Each of the three ways to zoom in is stopped at the limit, not only the first.
        row("no further than 4x", 4, {I::CtrlPlus, I::CtrlEqual, I::WheelUp}, 4);
        row("Ctrl+minus", 3, {I::CtrlMinus}, 2);
        row("Ctrl and the keypad's minus", 2, {I::CtrlKeypadMinus}, 1);
        row("no smaller than 1x", 1, {I::CtrlMinus, I::WheelDown}, 1);
        row("Ctrl+0 goes back to 1x", 4, {I::Ctrl0}, 1);
        row("Ctrl+0 at 1x", 1, {I::Ctrl0}, 1);
        row("Ctrl+wheel up, a step per notch", 1, {I::WheelUp, I::WheelUp}, 3);
        row("Ctrl+wheel down", 3, {I::WheelDown}, 2);
        // Three of the five steps lead from 1 to 4; the other two must have no effect, neither
        // wrapping round nor scrolling.
        row("Ctrl+wheel up to the limit", 1, QList<TZoomInput>(5, I::WheelUp), 4);
        row("Ctrl+wheel down to the limit", 4, QList<TZoomInput>(5, I::WheelDown), 1);
        row("half a notch does nothing", 1, {I::HalfNotchUp}, 1);
        // The halves add up: 60 and 60 make the 120 of a notch, so a wheel that sends small steps
        // zooms as far as one that sends whole ones.
        row("two half notches make a step", 1, {I::HalfNotchUp, I::HalfNotchUp}, 2);
        // If the half notch up were kept, 60 - 120 would leave -60, not enough for a step, and the
        // zoom would stay at 2.
        row("a turn back forgets half a notch", 2, {I::HalfNotchUp, I::WheelDown}, 1);
        QTest::newRow("the wheel without Ctrl scrolls")
            << 2 << QList<TZoomInput>({I::WheelDownWithoutCtrl}) << 2 << true;
        // Only the two halves are zoom input, but the scroll between them ends the first gesture,
        // so they do not add up to a step.
        QTest::newRow("a scroll between forgets half a notch")
            << 1 << QList<TZoomInput>({I::HalfNotchUp, I::WheelDownWithoutCtrl, I::HalfNotchUp})
            << 1 << true;
    }
    void zoomKeysAndWheel()
    {
        QFETCH(int, from);
        QFETCH(QList<TZoomInput>, inputs);
        QFETCH(int, zoom);
        QFETCH(bool, scrolled);
        // 100 lines are more than the area can show, so a wheel event that scrolls can be seen in
        // the scroll bar.
        QByteArray text;
        for (int line = 0; line < 100; ++line)
            text += "line " + QByteArray::number(line) + "\r\n";
        auto area = focusedArea(text);
        area->setZoom(from);
        QCOMPARE(area->zoom(), from);
        for (TZoomInput input : inputs)
            zoomBy(*area, input);
        QCOMPARE(area->zoom(), zoom);
        // The caret sits at the start of the text, so the scroll bar stays at 0 unless the wheel
        // itself has scrolled.
        QCOMPARE(area->verticalScrollBar()->value() > 0, scrolled);
        QCOMPARE(area->document()->text(), text);
        // The text alone would not show a character typed and taken back again; an empty undo
        // history does.
        QVERIFY(!area->document()->canUndo());
    }

    // Zoomed, the cells, the caret, the mouse, what an input method and assistive technology
    // are told, and a page of Page Down all take the larger cells.
    void geometryFollowsTheZoom_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::newRow("1x") << 1;
        QTest::newRow("3x") << 3;
        QTest::newRow("4x") << 4;
    }
    void geometryFollowsTheZoom()
    {
        QFETCH(int, zoom);
        const QString family = testCellFont();
        QVERIFY(!family.isEmpty());
        // Bytes 0 to 10 are the first line, 11 and 12 its break, 13 the tab and 14 the "x". Each
        // further line puts its break in front, so there is no empty line at the end and the total
        // is exactly 200, which the scroll range below relies on.
        QByteArray text = "hello world\r\n\tx";
        for (int line = 2; line < 200; ++line)
            text += "\r\nline " + QByteArray::number(line);
        auto area = focusedArea(text);
        area->setFont(cellFont(family));
        // The window grows with the zoom so that the places checked stay inside the viewport.
        area->resize(400 * zoom, 200 * zoom);
        area->setZoom(zoom);
        const int width = 8 * zoom;
        const int height = 12 * zoom;
        QWidget *viewport = area->viewport();

        // "l" at 3, the tab at 13 (cells 0 to 7 of the second line), "x" at 14.
        QCOMPARE(area->cellRect(3), QRect(3 * width, 0, width, height));
        QCOMPARE(area->cellRect(13), QRect(0, height, 8 * width, height));
        // positionUnder() names the byte whose cell covers the point, without rounding to an edge:
        // the last pixel of cell 3 still gives 3. The next two points are the first pixel of the
        // tab's last cell and the bottom row of the "x".
        QCOMPARE(area->positionUnder(QPoint(4 * width - 1, height - 1)), 3);
        QCOMPARE(area->positionUnder(QPoint(7 * width, height)), 13);
        QCOMPARE(area->positionUnder(QPoint(8 * width, 2 * height - 1)), 14);
        QAccessibleTextInterface *accessible
            = QAccessible::queryAccessibleInterface(area.get())->textInterface();
        // Assistive technology works in screen coordinates, hence the mapping. It also counts a
        // line break as one character, so the "x" at byte 14 is offset 13; before the first break
        // both counts agree.
        QCOMPARE(accessible->characterRect(3),
                 QRect(viewport->mapToGlobal(QPoint(3 * width, 0)), QSize(width, height)));
        QCOMPARE(accessible->offsetAtPoint(viewport->mapToGlobal(QPoint(8 * width, height))), 13);

        // A click goes to the nearest cell edge; the caret stands there, two font pixels wide.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(8 * width + width / 2 + 1, height));
        QCOMPARE(area->cursorPosition(), 15);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(2 * width + 5 * zoom, height / 2));
        QCOMPARE(area->cursorPosition(), 3);
        QCOMPARE(imQuery(area.get(), Qt::ImCursorRectangle).toRect(),
                 QRect(3 * width, 0, 2 * zoom, height).translated(viewport->pos()));

        // Page Down goes a viewport's worth of whole lines down.
        const int page = viewport->height() / height;
        QCOMPARE(area->verticalScrollBar()->pageStep(), page);
        QCOMPARE(area->verticalScrollBar()->maximum(), 200 - page);
        QCOMPARE(area->horizontalScrollBar()->pageStep(), viewport->width() / width);
        // The caret was left in column 3 of the first line by the click above. It keeps the column
        // while going down by one page, and the view moves by the same number of lines.
        QTest::keyClick(area.get(), Qt::Key_PageDown);
        QCOMPARE(area->cursorPosition(), area->document()->buffer().positionAtColumn(page, 3));
        QCOMPARE(area->verticalScrollBar()->value(), page);
    }

    // Zooming keeps the top line, and a caret that was in view stays in view.
    void zoomKeepsTheView_data()
    {
        // The heights fit zoomKeepsTheView(): 240 pixels hold at most 20 lines of 12 pixels, and
        // at 4x no more than 5 lines of 48.
        QTest::addColumn<int>("caretLine");
        QTest::addColumn<int>("topLine"); // before zooming
        QTest::addColumn<int>("topLineAfter"); // -1: any that shows the caret
        // A caret the user has scrolled away from must not pull the view back to it.
        QTest::newRow("the caret out of view") << 0 << 50 << 50;
        QTest::newRow("the caret at the bottom of the view") << 30 << 20 << -1;
        QTest::newRow("the caret at the top") << 20 << 20 << 20;
    }
    void zoomKeepsTheView()
    {
        QFETCH(int, caretLine);
        QFETCH(int, topLine);
        QFETCH(int, topLineAfter);
        QByteArray text;
        for (int line = 0; line < 200; ++line)
            text += "line " + QByteArray::number(line) + "\r\n";
        auto area = focusedArea(text);
        area->setFont(cellFont(testCellFont()));
        area->resize(400, 240);
        const TTextBuffer &buffer = area->document()->buffer();
        // The caret is placed first and the view scrolled afterwards, so that the top line is the
        // row's even if placing the caret has moved the view.
        area->setCursorPosition(buffer.lineStart(caretLine));
        area->verticalScrollBar()->setValue(topLine);
        area->setZoom(4);
        // Where the top line is left open, the whole cell at the caret has to be inside the
        // viewport, not just a part of it.
        if (topLineAfter >= 0)
            QCOMPARE(area->verticalScrollBar()->value(), topLineAfter);
        else
            QVERIFY(area->viewport()->rect().contains(area->cellRect(area->cursorPosition())));
    }

    // Zooming in and back out keeps the place: the cell under the mouse for Ctrl+wheel, the
    // caret's place on the screen for the keys while it is in view, else the top-left cell.
    void zoomKeepsThePlace_data()
    {
        // The second column matters for the keys only: the wheel goes by the mouse, so it needs no
        // row with the caret out of view.
        QTest::addColumn<bool>("wheel");
        QTest::addColumn<bool>("caretInView");
        QTest::newRow("Ctrl+wheel: the cell under the mouse") << true << true;
        QTest::newRow("keys: the caret's place") << false << true;
        QTest::newRow("keys, the caret out of view: the top-left cell") << false << false;
    }
    void zoomKeepsThePlace()
    {
        QFETCH(bool, wheel);
        QFETCH(bool, caretInView);
        // Lines of 100 letters are wider than the view, so the place can be lost sideways as well
        // as up and down.
        QByteArray text;
        for (int line = 0; line < 200; ++line)
            text += QByteArray(100, char('A' + line % 26)) + "\r\n";
        auto area = focusedArea(text);
        area->setFont(cellFont(testCellFont()));
        area->resize(400, 240);
        const TTextBuffer &buffer = area->document()->buffer();
        area->setCursorPosition(buffer.positionAtColumn(caretInView ? 58 : 5, 37));
        area->verticalScrollBar()->setValue(50);
        area->horizontalScrollBar()->setValue(20);
        const QPoint mouse(150, 100);
        // Where the kept cell is, and which byte is there.
        const auto place = [&]() -> std::pair<QPoint, qsizetype> {
            if (wheel)
                return {mouse, area->positionUnder(mouse)};
            if (caretInView)
                return {area->cellRect(area->cursorPosition()).topLeft(), area->cursorPosition()};
            return {QPoint(0, 0), area->positionUnder(QPoint(0, 0))};
        };
        const auto before = place();
        // Position 0 would mean that the view has not been scrolled, and then keeping the place
        // would prove little.
        QVERIFY(before.second > 0);
        // From 1x to 3x and back, checked after each step: a place that is lost on the way in and
        // found again on the way out would still be a failure.
        for (const int step : {1, 1, -1, -1}) {
            if (wheel) {
                QWheelEvent event(mouse, area->viewport()->mapToGlobal(mouse), QPoint(),
                                  QPoint(0, step * 120), Qt::NoButton, Qt::ControlModifier,
                                  Qt::NoScrollPhase, false);
                QApplication::sendEvent(area->viewport(), &event);
            } else {
                QTest::keyClick(area.get(), step > 0 ? Qt::Key_Plus : Qt::Key_Minus,
                                Qt::ControlModifier);
            }
            // The kept byte's cell is still at the same place (for the caret: around the
            // point where its cell began, on the new grid of cells).
            if (wheel || !caretInView)
                QCOMPARE(area->positionUnder(before.first), before.second);
            else
                QVERIFY(area->cellRect(before.second).contains(before.first));
        }
        // Back at 1x the scroll bars must have their exact old values, so rounding at the larger
        // sizes may not add up to a drift.
        QCOMPARE(area->zoom(), 1);
        QCOMPARE(area->verticalScrollBar()->value(), 50);
        QCOMPARE(area->horizontalScrollBar()->value(), 20);
    }

    // In a system font whose glyphs are not whole pixels wide, cells stay in their columns.
    void fallbackFontKeepsColumns()
    {
        TTextArea area;
        // Twelve pixels high, a size at which this font's advance is not a whole number of pixels.
        // Drawing the text as one run would let the columns wander off the grid.
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(12);
        area.setFont(font);
        area.resize(400, 100);
        area.document()->setText("\xDB\t\xDB");
        // The whole number of pixels that Qt reports for one character; the test expects the
        // widget's columns at multiples of it.
        const int cell = QFontMetrics(font).horizontalAdvance(QLatin1Char('M'));
        const QImage image = area.viewport()->grab().toImage();
        // Just above the baseline of the first line, a height where the full block is solid.
        const int y = QFontMetrics(font).ascent() - 2;
        // Single pixels in the middle of cells, as this font's block need not fill its cell to the
        // edges. The tab behind the first block ends at column 8, so the second block has to be
        // found exactly there.
        QCOMPARE(image.pixelColor(cell / 2, y), area.textColor());
        QCOMPARE(image.pixelColor(8 * cell + cell / 2, y), area.textColor());
        // Columns 2 to 6 are inside the tab; 1 and 7, next to the blocks, are left out because a
        // glyph may reach a little over its edge.
        for (int column = 2; column < 7; ++column)
            QCOMPARE(image.pixelColor(column * cell + cell / 2, y), area.backgroundColor());
    }
};

// Provides main() with a QApplication and runs the private slots in the order they are declared,
// each with the rows of its _data slot if it has one. The class is defined in a .cpp file, so its
// moc output has to be included below it.
QTEST_MAIN(TestTextArea)
#include "tst_textarea.moc"
