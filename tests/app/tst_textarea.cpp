// SPDX-License-Identifier: GPL-3.0-or-later
// The text area widget: change events of its edits, editing with keys, mouse, clipboard and
// context menu, the read-only flag, the view while big files load, painting.
#include "app/textarea/textarea.h"
#include "platform/errors.h"

#include "common/bigart.h"
#include "common/scratch.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// One key press: a key with modifiers, or (key 0) the text typed.
struct TKey
{
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text;
};

TKey key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return TKey {k, modifiers, QString()};
}

TKey typed(const QString &text)
{
    return TKey {0, Qt::NoModifier, text};
}

void press(QWidget *widget, const TKey &k)
{
    if (k.key == 0)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, k.text, Qt::NoModifier);
    else
        QTest::keyClick(widget, Qt::Key(k.key), k.modifiers);
}

// An 8 x 12 cell font of our own for exact pixel checks: a blank space, a full block and an
// "M" (which sets the cell width).
QString testCellFont()
{
    static QString family;
    if (!family.isEmpty())
        return family;
    const auto glyph = [](const char *name, int code, const QList<int> &rows) {
        QByteArray g = QByteArray("STARTCHAR ") + name + "\nENCODING " + QByteArray::number(code)
            + "\nSWIDTH 666 0\nDWIDTH 8 0\nBBX 8 12 0 -2\nBITMAP\n";
        for (int row : rows)
            g += QByteArray::number(row, 16).rightJustified(2, '0') + '\n';
        return g + "ENDCHAR\n";
    };
    QByteArray bdf = "STARTFONT 2.1\n"
                     "FONT -kelvane-cells-medium-r-normal--12-90-96-96-c-80-iso10646-1\n"
                     "SIZE 9 96 96\nFONTBOUNDINGBOX 8 12 0 -2\n"
                     "STARTPROPERTIES 10\nFOUNDRY \"kelvane\"\nFAMILY_NAME \"Kelvane Test Cells\"\n"
                     "WEIGHT_NAME \"Medium\"\nSLANT \"R\"\nPIXEL_SIZE 12\nFONT_ASCENT 10\n"
                     "FONT_DESCENT 2\nSPACING \"C\"\nCHARSET_REGISTRY \"ISO10646\"\n"
                     "CHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS 3\n";
    bdf += glyph("space", 0x20, QList<int>(12, 0x00));
    bdf += glyph("M", 'M', {0, 0x82, 0xC6, 0xAA, 0x92, 0x82, 0x82, 0x82, 0x82, 0x82, 0, 0});
    bdf += glyph("fullblock", 0x2588, QList<int>(12, 0xFF));
    bdf += "ENDFONT\n";
    const int id = QFontDatabase::addApplicationFontFromData(bdf);
    if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty())
        family = QFontDatabase::applicationFontFamilies(id).constFirst();
    return family;
}

QFont cellFont(const QString &family)
{
    QFont font(family);
    font.setPixelSize(12);
    return font;
}

} // namespace

enum class TGesture { Click, DoubleClick, Drag };
enum class TWhileLoading { TypeAtEnd, ReplaceSelection, Copy };

Q_DECLARE_METATYPE(QList<TKey>)
Q_DECLARE_METATYPE(TGesture)
Q_DECLARE_METATYPE(TWhileLoading)

class TestTextArea : public QObject
{
    Q_OBJECT

private:
    QString FFolder;
    QString FBigFile;
    QByteArray FBigText; // the big file's bytes as the text area holds them

    // A shown, focused text area with the text, the caret and the anchor.
    std::unique_ptr<TTextArea> focusedArea(const QByteArray &text, qsizetype anchor = 0,
                                           qsizetype caret = 0)
    {
        auto area = std::make_unique<TTextArea>();
        area->resize(400, 200);
        area->document()->setText(text);
        area->show();
        area->activateWindow();
        area->setFocus();
        if (!QTest::qWaitForWindowActive(area.get()))
            qWarning("the text area's window did not become active");
        area->setSelection(anchor, caret);
        return area;
    }

private slots:
    void initTestCase()
    {
        FFolder = TScratch::folder(QStringLiteral("textarea"));
        FBigFile = FFolder + QStringLiteral("big.nfo");
        TScratch::writeFile(FBigFile, TBigArt::withLineFeeds());
        FBigText = TBigArt::asHeld();
    }

    // The change event: every replacement of the selection fires it, read-only or not.
    void replaceSelectionFiresTheChangeEvent_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("editable") << false;
        QTest::newRow("read-only") << true;
    }
    void replaceSelectionFiresTheChangeEvent()
    {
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
        QTest::newRow("replace a selection made backwards")
            << qsizetype(5) << qsizetype(0) << QByteArray("\xFF")
            << QByteArray("\xFF"
                          "d")
            << qsizetype(1);
        QTest::newRow("replace a line break") << qsizetype(2) << qsizetype(4) << QByteArray("\xDB")
                                              << QByteArray("ab\xDB"
                                                            "cd")
                                              << qsizetype(3);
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
        auto area = focusedArea("ab\r\ncd", 6, 6);
        press(area.get(), typed(QStringLiteral("y"))); // an undoable step
        QVERIFY(area->isUndoAvailable());
        area->setSelection(anchor, caret);
        QSignalSpy changed(area->document(), &TDocument::changed);
        area->replaceSelection(bytes);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(area->document()->text(), expected + "y");
        QCOMPARE(area->cursorPosition(), caretAfter);
        QVERIFY(!area->hasSelection());
        // Not undoable, and no older step is left to take back.
        QVERIFY(!area->isUndoAvailable());
    }

    void keys_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qsizetype>("caret");
        QTest::addColumn<QList<TKey>>("keys");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<qsizetype>("caretAfter");
        const auto ctrl = Qt::ControlModifier;
        const auto shift = Qt::ShiftModifier;
        const QByteArray twoLines("ab\r\ncd");
        QTest::newRow("Enter inserts CR LF")
            << QByteArray("ab") << qsizetype(1) << QList<TKey> {key(Qt::Key_Return)}
            << QByteArray("a\r\nb") << qsizetype(3);
        QTest::newRow("Tab inserts a tab")
            << QByteArray("ab") << qsizetype(1) << QList<TKey> {key(Qt::Key_Tab)}
            << QByteArray("a\tb") << qsizetype(2);
        QTest::newRow("Backspace behind a line break takes CR and LF")
            << twoLines << qsizetype(4) << QList<TKey> {key(Qt::Key_Backspace)}
            << QByteArray("abcd") << qsizetype(2);
        QTest::newRow("Delete before a line break takes CR and LF")
            << twoLines << qsizetype(2) << QList<TKey> {key(Qt::Key_Delete)} << QByteArray("abcd")
            << qsizetype(2);
        QTest::newRow("Right steps over the line break")
            << twoLines << qsizetype(2)
            << QList<TKey> {key(Qt::Key_Right), typed(QStringLiteral("x"))}
            << QByteArray("ab\r\nxcd") << qsizetype(5);
        QTest::newRow("Left steps over the line break")
            << twoLines << qsizetype(4)
            << QList<TKey> {key(Qt::Key_Left), typed(QStringLiteral("x"))}
            << QByteArray("abx\r\ncd") << qsizetype(3);
        QTest::newRow("typing maps to code page 437")
            << QByteArray() << qsizetype(0)
            << QList<TKey> {typed(QStringLiteral("\u00E9\u2588\u2554"))}
            << QByteArray("\x82\xDB\xC9") << qsizetype(3);
        QTest::newRow("a character without a byte is left out")
            << QByteArray("ab") << qsizetype(1)
            << QList<TKey> {typed(QStringLiteral("\u20AC")), typed(QStringLiteral("\u266A"))}
            << QByteArray("ab") << qsizetype(1);
        QTest::newRow("typing replaces the selection")
            << QByteArray("abcd") << qsizetype(1)
            << QList<TKey> {key(Qt::Key_Right, shift), key(Qt::Key_Right, shift),
                            typed(QStringLiteral("X"))}
            << QByteArray("aXd") << qsizetype(2);
        QTest::newRow("Up and Down keep the column")
            << QByteArray("abcdef\r\nab\r\nabcdef") << qsizetype(5)
            << QList<TKey> {key(Qt::Key_Down), key(Qt::Key_Down), typed(QStringLiteral("|"))}
            << QByteArray("abcdef\r\nab\r\nabcde|f") << qsizetype(18);
        QTest::newRow("a column inside a tab goes to its nearer side")
            << QByteArray("abcdef\r\n\tx") << qsizetype(5)
            << QList<TKey> {key(Qt::Key_Down), typed(QStringLiteral("|"))}
            << QByteArray("abcdef\r\n\t|x") << qsizetype(10);
        QTest::newRow("Home and End") << twoLines << qsizetype(5)
                                      << QList<TKey> {key(Qt::Key_Home), typed(QStringLiteral("<")),
                                                      key(Qt::Key_End), typed(QStringLiteral(">"))}
                                      << QByteArray("ab\r\n<cd>") << qsizetype(8);
        QTest::newRow("Ctrl+Home and Ctrl+End")
            << twoLines << qsizetype(3)
            << QList<TKey> {key(Qt::Key_Home, ctrl), typed(QStringLiteral("<")),
                            key(Qt::Key_End, ctrl), typed(QStringLiteral(">"))}
            << QByteArray("<ab\r\ncd>") << qsizetype(8);
        QTest::newRow("Ctrl+Right and Ctrl+Left go by words")
            << QByteArray("one two  three") << qsizetype(0)
            << QList<TKey> {key(Qt::Key_Right, ctrl), key(Qt::Key_Right, ctrl),
                            key(Qt::Key_Left, ctrl), typed(QStringLiteral("|"))}
            << QByteArray("one |two  three") << qsizetype(5);
        QTest::newRow("Ctrl+A and typing replace everything")
            << twoLines << qsizetype(0)
            << QList<TKey> {key(Qt::Key_A, ctrl), typed(QStringLiteral("z"))} << QByteArray("z")
            << qsizetype(1);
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
        QTest::newRow("a moved caret starts a new undo step")
            << QByteArray("x") << qsizetype(1)
            << QList<TKey> {typed(QStringLiteral("a")), key(Qt::Key_Home),
                            typed(QStringLiteral("b")), key(Qt::Key_Z, ctrl)}
            << QByteArray("xa") << qsizetype(0);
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
        auto area = focusedArea(text, caret, caret);
        QSignalSpy changed(area->document(), &TDocument::changed);
        for (const TKey &k : keys)
            press(area.get(), k);
        QCOMPARE(area->document()->text(), expected);
        QCOMPARE(area->cursorPosition(), caretAfter);
        QVERIFY(expected == text || !changed.isEmpty());
    }

    void inputMethodCommitIsTyped()
    {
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

    void readOnlyBlocksTheUser_data()
    {
        QTest::addColumn<QList<TKey>>("keys");
        QTest::addColumn<QString>("menuEntry");
        const auto ctrl = Qt::ControlModifier;
        QTest::newRow("typing") << QList<TKey> {typed(QStringLiteral("x"))} << QString();
        QTest::newRow("Enter and Tab")
            << QList<TKey> {key(Qt::Key_Return), key(Qt::Key_Tab)} << QString();
        QTest::newRow("Backspace and Delete")
            << QList<TKey> {key(Qt::Key_Backspace), key(Qt::Key_Delete)} << QString();
        QTest::newRow("paste") << QList<TKey> {key(Qt::Key_V, ctrl)} << QString();
        QTest::newRow("cut") << QList<TKey> {key(Qt::Key_X, ctrl)} << QString();
        QTest::newRow("undo") << QList<TKey> {key(Qt::Key_Z, ctrl)} << QString();
        QTest::newRow("menu: paste") << QList<TKey>() << QStringLiteral("paste");
        QTest::newRow("menu: cut") << QList<TKey>() << QStringLiteral("cut");
        QTest::newRow("menu: delete") << QList<TKey>() << QStringLiteral("delete");
        QTest::newRow("menu: undo") << QList<TKey>() << QStringLiteral("undo");
    }
    void readOnlyBlocksTheUser()
    {
        QFETCH(QList<TKey>, keys);
        QFETCH(QString, menuEntry);
        auto area = focusedArea("abc", 3, 3);
        press(area.get(), typed(QStringLiteral("d"))); // something to undo
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        area->setSelection(1, 3);
        area->setReadOnly(true);
        QSignalSpy changed(area->document(), &TDocument::changed);
        for (const TKey &k : keys)
            press(area.get(), k);
        if (!menuEntry.isEmpty()) {
            std::unique_ptr<QMenu> menu(area->createStandardContextMenu());
            QAction *action = menu->findChild<QAction *>(menuEntry);
            QVERIFY(action);
            QVERIFY(!action->isEnabled());
            action->trigger();
        }
        QCOMPARE(area->document()->text(), QByteArray("abcd"));
        QVERIFY(changed.isEmpty());
        // Selecting and copying still work, and so does the program's own replacement.
        press(area.get(), key(Qt::Key_C, Qt::ControlModifier));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("bc"));
        area->replaceSelection("\xDB");
        QCOMPARE(area->document()->text(),
                 QByteArray("a\xDB"
                            "d"));
        QCOMPARE(changed.count(), 1);
    }

    void clipboard_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("unicode");
        QTest::addColumn<bool>("copied"); // copying the bytes gives exactly the Unicode text
        QTest::newRow("box drawing") << QByteArray("\xC9\xCD\xBB\r\n\xBA \xBA")
                                     << QStringLiteral("\u2554\u2550\u2557\n\u2551 \u2551") << true;
        QTest::newRow("blocks, shades, accents, NUL, pictures")
            << QByteArray("\xDB\xB0\x82\x00\x01\x7F", 6)
            << QStringLiteral("\u2588\u2591\u00E9") + QChar(0) + QStringLiteral("\u263A\u2302")
            << true;
        QTest::newRow("characters without a byte are left out")
            << QByteArray("a\xCE\r\nb") << QStringLiteral("a\u20AC\u256C\r\nb\u4E2D") << false;
    }
    void clipboard()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, unicode);
        QFETCH(bool, copied);
        auto area = focusedArea(bytes);
        press(area.get(), key(Qt::Key_A, Qt::ControlModifier));
        press(area.get(), key(Qt::Key_C, Qt::ControlModifier));
        if (copied)
            QCOMPARE(QGuiApplication::clipboard()->text(), unicode);
        QGuiApplication::clipboard()->setText(unicode);
        area->document()->setText("<>");
        area->setCursorPosition(1);
        press(area.get(), key(Qt::Key_V, Qt::ControlModifier));
        QCOMPARE(area->document()->text(), "<" + bytes + ">");
        // Cut puts the selection there and takes it out.
        area->setSelection(0, 1);
        press(area.get(), key(Qt::Key_X, Qt::ControlModifier));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("<"));
        QCOMPARE(area->document()->text(), bytes + ">");
    }

    void contextMenu()
    {
        auto area = focusedArea("abc", 0, 2);
        std::unique_ptr<QMenu> menu(area->createStandardContextMenu());
        QStringList entries;
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator())
                entries << action->objectName() + (action->isEnabled() ? "+" : "-");
        }
        QCOMPARE(entries,
                 QStringList({"undo-", "cut+", "copy+", "paste+", "delete+", "selectAll+"}));
        menu->findChild<QAction *>(QStringLiteral("delete"))->trigger();
        QCOMPARE(area->document()->text(), QByteArray("c"));
        menu.reset(area->createStandardContextMenu());
        QVERIFY(menu->findChild<QAction *>(QStringLiteral("undo"))->isEnabled());
        menu->findChild<QAction *>(QStringLiteral("undo"))->trigger();
        QCOMPARE(area->document()->text(), QByteArray("abc"));
    }

    // The window's own shortcuts work while the text area has the focus; the editing keys
    // stay with the text.
    void shortcuts_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("window");
        QTest::newRow("Ctrl+N") << int(Qt::Key_N) << true;
        QTest::newRow("Ctrl+O") << int(Qt::Key_O) << true;
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << true;
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << false;
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << false;
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << false;
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << false;
    }
    void shortcuts()
    {
        QFETCH(int, key);
        QFETCH(bool, window);
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *area = new TTextArea(&host);
        layout->addWidget(area);
        auto *action = new QAction(&host);
        action->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key(key)));
        host.addAction(action);
        QSignalSpy triggered(action, &QAction::triggered);
        host.show();
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        area->setFocus();
        QVERIFY(area->hasFocus());
        QTest::keyClick(area, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(triggered.count(), window ? 1 : 0);
    }

    void mouse_data()
    {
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
        QTest::newRow("click after a tab") << TGesture::Click << QPoint(8 * 8 + 1, 18) << QPoint()
                                           << qsizetype(14) << qsizetype(14);
        QTest::newRow("drag selects")
            << TGesture::Drag << QPoint(8, 6) << QPoint(9 * 8, 18) << qsizetype(1) << qsizetype(15);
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
        TTextArea area;
        area.resize(400, 300);
        area.document()->setText("old");
        area.document()->loadFromFile(FBigFile);
        QVERIFY(area.document()->isLoading());
        const int firstRange = area.verticalScrollBar()->maximum();
        QVERIFY(firstRange > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!area.document()->isLoading(), 60000);
        QVERIFY(area.verticalScrollBar()->maximum() > firstRange);
        QCOMPARE(area.document()->text(), FBigText);
    }

    // Loading a big file again that brings the same bytes, or that fails, gives back the
    // view as it was: the caret, the selection and the scroll position.
    void aLoadThatBringsTheOldTextBackKeepsTheView_data()
    {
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
        const qsizetype caret = 100 * 81 + 7; // line 100 (79 cells and CR LF each), column 7
        area->setSelection(caret - 3, caret);
        area->verticalScrollBar()->setValue(90);
        area->horizontalScrollBar()->setValue(5);
        const QString path = FFolder + QStringLiteral("reload.nfo");
        QVERIFY(QFile::copy(FBigFile, path));
        if (fails)
            area->document()->setFileSizeLimit(QFileInfo(path).size());

        area->document()->loadFromFile(path);
        QVERIFY(area->document()->isLoading());
        QCOMPARE(area->verticalScrollBar()->value(), 0); // the new text shows from its top
        if (fails) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            QVERIFY(file.write("more") == 4);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!area->document()->isLoading(), 60000);
        QCOMPARE(area->cursorPosition(), caret);
        QCOMPARE(area->selectionStart(), caret - 3);
        QCOMPARE(area->verticalScrollBar()->value(), 90);
        QCOMPARE(area->horizontalScrollBar()->value(), 5);
        QVERIFY(QFile::remove(path));
    }

    // While the file is still loading, an edit or a copy gets the whole document.
    void wholeDocumentWhileLoading_data()
    {
        QTest::addColumn<TWhileLoading>("operation");
        QTest::newRow("Ctrl+End and typing") << TWhileLoading::TypeAtEnd;
        QTest::newRow("replace selection") << TWhileLoading::ReplaceSelection;
        QTest::newRow("select all and copy") << TWhileLoading::Copy;
    }
    void wholeDocumentWhileLoading()
    {
        QFETCH(TWhileLoading, operation);
        auto area = focusedArea("old");
        QStringList events;
        connect(area->document(), &TDocument::changed, this, [&] { events << "changed"; });
        connect(area->document(), &TDocument::loadFinished, this, [&] { events << "finished"; });
        area->document()->loadFromFile(FBigFile);
        QVERIFY(area->document()->isLoading());
        QByteArray expected = FBigText;
        switch (operation) {
        case TWhileLoading::TypeAtEnd:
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
            QCOMPARE(QGuiApplication::clipboard()->text().size(),
                     FBigText.size() - FBigText.count('\n'));
            break;
        }
        QVERIFY(!area->document()->isLoading());
        QCOMPARE(events.mid(0, 2), QStringList({"changed", "finished"}));
        QVERIFY(area->document()->text() == expected);
    }

    void painting_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qsizetype>("selectionStart");
        QTest::addColumn<qsizetype>("selectionEnd");
        QTest::addColumn<QStringList>("rows"); // each cell: f text color, b background
        QTest::newRow("full blocks join across lines")
            << QByteArray("\xDB\xDB\xDB\r\n\xDB\xDB\xDB\r\n \xDB") << qsizetype(0) << qsizetype(0)
            << QStringList({"fffb", "fffb", "bfbb"});
        QTest::newRow("a tab reaches the next multiple of 8")
            << QByteArray("\xDB\t\xDB\r\n") + QByteArray(7, '\xDB') + "\t\xDB\r\n"
                + QByteArray(8, '\xDB') + "\t\xDB"
            << qsizetype(0) << qsizetype(0)
            << QStringList({"fbbbbbbbfb", "fffffffbfb", "ffffffffbbbbbbbbfb"});
        QTest::newRow("NUL and 0xFF are blank") << QByteArray("\x00\xDB\xFF\xDB", 4) << qsizetype(0)
                                                << qsizetype(0) << QStringList({"bfbfb"});
        QTest::newRow("selection is inverted") << QByteArray("\xDB \xDB \r\n\xDB") << qsizetype(1)
                                               << qsizetype(7) << QStringList({"ffbffb", "bbb"});
        QTest::newRow("a selected line break shows as one cell")
            << QByteArray("\xDB\r\n\xDB") << qsizetype(0) << qsizetype(3)
            << QStringList({"bfb", "fbb"});
    }
    void painting()
    {
        QFETCH(QByteArray, text);
        QFETCH(qsizetype, selectionStart);
        QFETCH(qsizetype, selectionEnd);
        QFETCH(QStringList, rows);
        const QString family = testCellFont();
        QVERIFY(!family.isEmpty());
        TTextArea area;
        area.setFont(cellFont(family));
        area.setTextColor(QColor(200, 10, 20));
        area.setBackgroundColor(QColor(5, 0, 90));
        area.resize(300, 200);
        area.document()->setText(text);
        area.setSelection(selectionStart, selectionEnd);
        const QImage image = area.viewport()->grab().toImage();
        for (int row = 0; row < rows.size(); ++row) {
            for (int cell = 0; cell < rows[row].size(); ++cell) {
                const QChar expected = rows[row][cell];
                if (expected == QLatin1Char('?'))
                    continue;
                const QColor color
                    = expected == QLatin1Char('f') ? area.textColor() : area.backgroundColor();
                for (int y = row * 12; y < row * 12 + 12; ++y) {
                    for (int x = cell * 8; x < cell * 8 + 8; ++x) {
                        if (image.pixelColor(x, y) != color)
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

    // In a system font whose glyphs are not whole pixels wide, cells stay in their columns.
    void fallbackFontKeepsColumns()
    {
        TTextArea area;
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(12);
        area.setFont(font);
        area.resize(400, 100);
        area.document()->setText("\xDB\t\xDB");
        const int cell = QFontMetrics(font).horizontalAdvance(QLatin1Char('M'));
        const QImage image = area.viewport()->grab().toImage();
        const int y = QFontMetrics(font).ascent() - 2;
        QCOMPARE(image.pixelColor(cell / 2, y), area.textColor());
        QCOMPARE(image.pixelColor(8 * cell + cell / 2, y), area.textColor());
        for (int column = 2; column < 7; ++column)
            QCOMPARE(image.pixelColor(column * cell + cell / 2, y), area.backgroundColor());
    }
};

QTEST_MAIN(TestTextArea)
#include "tst_textarea.moc"
