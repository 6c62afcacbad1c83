// SPDX-License-Identifier: GPL-3.0-or-later
// The style editor as the user meets it, on the real main window: its layout, the spin edits,
// the swatches and the color dialog, the swap, where a showing starts from, and the changes
// of the style file (add, delete, undo), which show in the file and the main window at once.
#include "app/textarea/textarea.h"
#include "common/scratch.h"
#include "common/windowfixture.h"
#include "document/document.h"
#include "platform/appinfo.h"
#include "platform/bytetext.h"
#include "platform/gui/dialogseams.h"
#include "stylefiles.h"
#include "styles/gui/mColorEditor.h"
#include "styles/stylestore.h"
#include "widgets/colorshape.h"
#include "widgets/flatspinedit.h"
#include "widgets/kelvanestyle.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace {

// Both files lie in the program folder FProgram. The tests treat the backup as the stored form of
// the one possible undo: it exists exactly while undo is offered.
const QString StyleFile = QStringLiteral("kelvanecolors.ini");
const QString BackupFile = QStringLiteral("kelvanecolors.ini.bak");
// Stands for "no file" in the tables, both as a starting state and as an expected one; an empty
// file would be an empty array instead.
const QByteArray NoFile = QByteArrayLiteral("<no file>");
// As a stored number this is 192 + 192 * 256 + 192 * 65536 = 12632256, the FG of "Dos Style"
// below. It is also the text color shown while no style is chosen.
const QColor Silver(192, 192, 192);

// Red is the low byte of a stored color: 65535 is 255 + 255 * 256, yellow, and 8388608 is 128 *
// 65536, navy. The three styles are yellow on navy, silver on black and black on white, so the
// colors on screen tell which style is in use.
const QByteArray Three = QByteArrayLiteral("[abc]\r\nFG=65535\r\nBG=8388608\r\n"
                                           "[Dos Style]\r\nFG=12632256\r\nBG=0\r\n"
                                           "[paper]\r\nFG=0\r\nBG=16777215\r\n");

// What the user does in a script of changes.
enum class TAction {
    PickInMain, // pick item `index` of the main style list
    PickInEditor, // pick item `index` of the editor's list
    Name, // type `text` into the name field
    Foreground, // type the three numbers of `text` ("r g b") into the foreground's spin edits
    Add,
    Delete,
    Undo,
    Reopen, // close the editor and show it again
};

// One line of a script for run(). The index is read by the two picks, the text by Name and
// Foreground; the other actions ignore both.
struct TStep
{
    // The defaults let a table write {A::Add} with nothing more, and give the type the default
    // constructor that a Qt metatype needs.
    TStep(TAction what = TAction::Add, int where = -1, QString with = QString())
        : action(what), index(where), text(std::move(with))
    { }
    TAction action;
    int index;
    QString text;
};

// How a spin edit is changed.
enum class TSpin { Type, Empty, UpKey, DownKey, UpButton, DownButton };
// Why an add is refused.
enum class TRefusal { TrailingSpace, EmptyName, StyleFileIsAFolder };
enum class TSwatch { Foreground, Background };

// Gives the content of the file or NoFile, so that one comparison covers both whether the file
// exists and what is in it.
QByteArray fileState(const QString &path)
{
    return QFileInfo::exists(path) ? TScratch::readFile(path) : NoFile;
}

// Keeps the order of the items and their filling spaces, so a comparison with the style names
// checks position and exact text.
QStringList itemTexts(const QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// The user picks the item with the keyboard, from the one above it.
void pick(QComboBox *list, int index)
{
    // Moving to the item above first makes the key press a real change even when the item was
    // already chosen. For index 0 this clears the choice, and the Down key then lands on the first
    // item. The key matters because QComboBox sends its activated signal for a choice by the user,
    // not for setCurrentIndex.
    list->setCurrentIndex(index - 1);
    QTest::keyClick(list, Qt::Key_Down);
}

void typeInto(QAbstractSpinBox *spin, const QString &text)
{
    // With the old number selected the first digit replaces it; otherwise 10 typed into a field
    // showing 255 would be appended or refused. The value changes with each key, so 10 passes
    // through 1.
    spin->selectAll();
    QTest::keyClicks(spin, text);
}

} // namespace

// These stand at global scope because the macro specializes a Qt template. TStep travels in the
// table as a QList<TStep>, the other three as columns of their own.
Q_DECLARE_METATYPE(TStep)
Q_DECLARE_METATYPE(TSpin)
Q_DECLARE_METATYPE(TRefusal)
Q_DECLARE_METATYPE(TSwatch)

class TestColorEditor : public QObject, public TWindowFixture
{
    Q_OBJECT

    // The main window on a program folder with this style file (NoFile: none); the editor is
    // not shown yet.
    void startWindow(const QByteArray &styleFile)
    {
        // The order counts: the folders must be there before the settings and the style file are
        // written into them, and both files before makeWindow, since the window reads them as it
        // starts.
        makeFolders();
        // Not a first start: no starter styles.
        // No style chosen in an earlier run: the window starts with the list loaded only.
        TScratch::writeFile(FProgram + QStringLiteral("kelvane.ini"),
                            "[Options]\r\nLastStyle=-1\r\n");
        // With NoFile nothing is written, which differs from an empty style file: the first add
        // then has no earlier file to back up.
        if (styleFile != NoFile)
            TScratch::writeFile(FProgram + StyleFile, styleFile);
        FWindow = makeWindow();
        FWindow->show();
    }

    // Fetched from FWindow on each call, so no pointer to an editor is kept when a test ends its
    // window.
    TColorEditor *editor() { return FWindow->colorEditor(); }

    bool showEditor() { return showActive(*editor()); }

    // Looks up a control of the editor by its object name. The object names are therefore part of
    // what these tests rely on, and renaming a control breaks them.
    template <typename T = QWidget>
    T *control(const QString &name)
    {
        return namedChild<T>(editor(), name);
    }

    // The main window and the editor both call their list cbColorScheme. The object the search
    // starts from tells them apart: FWindow here, the editor in editorList().
    QComboBox *mainList()
    {
        return FWindow->findChild<QComboBox *>(QStringLiteral("cbColorScheme"));
    }
    QComboBox *editorList() { return control<QComboBox>(QStringLiteral("cbColorScheme")); }
    QAbstractButton *button(const QString &name) { return control<QAbstractButton>(name); }
    QString nameShown() { return control<QLineEdit>(QStringLiteral("edName"))->text(); }

    // Builds the object names from a letter and the part: for "FG" these are fssedRFG, fssedGFG
    // and fssedBFG, read in the order red, green, blue.
    std::array<int, 3> spinValues(const char *part)
    {
        std::array<int, 3> values {};
        for (int i = 0; i < 3; ++i)
            values[size_t(i)] = control<QSpinBox>(QStringLiteral("fssed%1%2")
                                                      .arg(QLatin1Char("RGB"[i]))
                                                      .arg(QLatin1String(part)))
                                    ->value();
        return values;
    }

    // The foreground and background as every control of the editor shows them; a control
    // that disagrees fails the test.
    void checkShownColors(const QColor &foreground, const QColor &background)
    {
        // A QCOMPARE that fails here leaves this helper only: the test counts as failed, but the
        // calling function goes on with its next line.
        QCOMPARE(colorFromValue(editor()->foreground()), foreground);
        QCOMPARE(colorFromValue(editor()->background()), background);
        QCOMPARE(control<TColorShape>(QStringLiteral("shForeground"))->brushColor(), foreground);
        QCOMPARE(control<TColorShape>(QStringLiteral("shBackground"))->brushColor(), background);
        // The outer parentheses are needed: the commas inside the braces would otherwise be taken
        // as separators of the macro's arguments.
        QCOMPARE(spinValues("FG"),
                 (std::array {foreground.red(), foreground.green(), foreground.blue()}));
        QCOMPARE(spinValues("BG"),
                 (std::array {background.red(), background.green(), background.blue()}));
        // The preview, the name and the two frame fields are drawn in the style's colors, so their
        // palettes must follow along with the swatches and the spin edits.
        for (const char *shows : {"mePreview", "edName", "edLeft", "edRight"}) {
            const QPalette palette = control(QLatin1String(shows))->palette();
            QCOMPARE(palette.color(QPalette::Text), foreground);
            QCOMPARE(palette.color(QPalette::Base), background);
        }
    }

    // Plays one step through mouse and key events on the real controls, so the signals and checks
    // between the control and the style store take part. A QVERIFY that fails in here ends this
    // step, not the test that called it.
    void run(const TStep &step)
    {
        switch (step.action) {
        case TAction::PickInMain:
            pick(mainList(), step.index);
            break;
        case TAction::PickInEditor:
            pick(editorList(), step.index);
            break;
        case TAction::Name: {
            auto *edit = control<QLineEdit>(QStringLiteral("edName"));
            edit->selectAll();
            // An empty text sends no character that would replace the selection, so the old name
            // has to be deleted by a key of its own.
            if (step.text.isEmpty())
                QTest::keyClick(edit, Qt::Key_Backspace);
            // Typed as the keyboard sends them, letters beyond ASCII included.
            for (const QChar c : step.text)
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            break;
        }
        // The text must hold three numbers parted by single spaces, as at() does not accept an
        // index past the end. "255 0 0" gives red, which is stored as 255.
        case TAction::Foreground: {
            const QStringList values = step.text.split(QLatin1Char(' '));
            typeInto(control<QSpinBox>(QStringLiteral("fssedRFG")), values.at(0));
            typeInto(control<QSpinBox>(QStringLiteral("fssedGFG")), values.at(1));
            typeInto(control<QSpinBox>(QStringLiteral("fssedBFG")), values.at(2));
            break;
        }
        // Add, Delete and Undo are clicked with the mouse, so a button that is disabled does
        // nothing, as for the user.
        case TAction::Add:
            QTest::mouseClick(button(QStringLiteral("sbtAddStyle")), Qt::LeftButton);
            break;
        case TAction::Delete:
            QTest::mouseClick(button(QStringLiteral("sbtDeleteStyle")), Qt::LeftButton);
            break;
        case TAction::Undo:
            QTest::mouseClick(button(QStringLiteral("sbtUndo")), Qt::LeftButton);
            break;
        // The same editor object is hidden and shown again, which tests what a new showing resets
        // and what it keeps, such as the offer to undo.
        case TAction::Reopen:
            editor()->hide();
            QVERIFY(showEditor());
            break;
        }
    }

private slots:
    // QTest calls this after each row, failed ones included. Clearing the dialog seams keeps an
    // answer that was queued but not used from reaching the next test.
    void cleanup()
    {
        TDialogSeams::clear();
        closeWindow();
    }

    void window()
    {
        // The first values are read before showEditor(), because a showing loads the colors of the
        // main window into the spin edits.
        startWindow(NoFile);
        // As made, before any showing: every spin edit at its first value.
        for (const char *spin :
             {"fssedRFG", "fssedGFG", "fssedBFG", "fssedRBG", "fssedGBG", "fssedBBG"})
            QCOMPARE(control<QSpinBox>(QLatin1String(spin))->value(), 255);
        QVERIFY(showEditor());
        TColorEditor *dialog = editor();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("add.or.edit.color.style"));
        // Size, minimum and maximum are equal, so the user cannot resize the dialog; the fixed
        // positions in the layout table depend on that.
        QCOMPARE(dialog->size(), QSize(609, 281));
        QCOMPARE(dialog->minimumSize(), QSize(609, 281));
        QCOMPARE(dialog->maximumSize(), QSize(609, 281));
        QVERIFY(dialog->isModal());
        QVERIFY(dialog->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
        QVERIFY(!(dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!dialog->windowIcon().isNull());
        QCOMPARE(dialog->font().family(), msSansSerifFont().family());
        QCOMPARE(dialog->font().pixelSize(), 11);
        // One pixel of play is left for rounding, as the center of a rectangle with an even width
        // or height falls between two pixels.
        const QRect desktop = dialog->screen()->availableGeometry();
        QVERIFY(qAbs(dialog->frameGeometry().center().x() - desktop.center().x()) <= 1);
        QVERIFY(qAbs(dialog->frameGeometry().center().y() - desktop.center().y()) <= 1);
        // All of the note shows in its box, whatever the desktop's dialog font.
        auto *note = control<QLabel>(QStringLiteral("lbChanges"));
        // The label wraps its text, so the height needed depends on the font. At the width of the
        // box it must not be more than the height of the box, or the last line would be cut off.
        QVERIFY(note->heightForWidth(note->width()) <= note->height());
    }

    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry"); // width -1: as wide and high as the text
        QTest::addColumn<QString>("text"); // null: none
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("tab"); // position in the tab order; -1: not in it
        QTest::addColumn<bool>("bold");

        // A null text makes layout() skip the check of the text. An empty one, as for
        // sbtChangeColors, is not null and demands a control without text.
        const QString none;
        const QString rfg = QStringLiteral("Change RED value (foreground)");
        const QString gfg = QStringLiteral("Change GREEN value (foreground)");
        const QString bfg = QStringLiteral("Change BLUE value (foreground)");
        const QString rbg = QStringLiteral("Change RED value (background)");
        const QString gbg = QStringLiteral("Change GREEN value (background)");
        const QString bbg = QStringLiteral("Change BLUE value (background)");
        const QString note = QStringLiteral("Important note!");
        // The name serves as both the name of the row and the object name that layout() looks up,
        // so the two cannot drift apart.
        const auto row = [](const char *name, QRect geometry, const QString &text,
                            const QString &hint, int tab, bool bold = false) {
            QTest::newRow(name) << QString::fromLatin1(name) << geometry << text << hint << tab
                                << bold;
        };
        row("shBackNote", {200, 216, 257, 57}, none, note, -1);
        // The two swatches overlap: this one covers x 488 to 552 and y 112 to 176, the foreground
        // one x 520 to 584 and y 80 to 144. The click position in the color dialog tests keeps
        // clear of the shared corner.
        row("shBackground", {488, 112, 65, 65}, none, "Background color (CLICK to select)", -1);
        row("shForeground", {520, 80, 65, 65}, none, "Foreground color (CLICK to select)", -1);
        row("lbRFG", {504, 28, -1, -1}, "R:", rfg, -1, true);
        row("lbGFG", {504, 52, -1, -1}, "G:", gfg, -1, true);
        row("lbBFG", {504, 76, -1, -1}, "B:", bfg, -1, true);
        row("lbRBG", {472, 168, -1, -1}, "R:", rbg, -1, true);
        row("lbGBG", {472, 192, -1, -1}, "G:", gbg, -1, true);
        row("lbBBG", {472, 216, -1, -1}, "B:", bbg, -1, true);
        row("sbtAddStyle", {256, 176, 97, 22}, "add/edit style",
            "Add this style or edit the existing style with the same name", -1);
        row("lbListOfStyles", {24, 24, -1, -1}, "styles in list:", "Select an existing style", -1);
        row("sbtDeleteStyle", {256, 40, 97, 22}, "delete style",
            "Delete the currently selected style", -1);
        row("sbtRestoreText", {360, 176, 97, 22}, "restore text",
            "Restore the default preview text", -1);
        row("imWarning", {206, 222, 16, 16}, none, note, -1);
        row("lbNote", {232, 224, -1, -1}, "Note:", note, -1, true);
        row("lbChanges", {272, 224, 185, 41},
            "Changes take effect immediately after clicking a button.\nYou can undo ONLY ONE "
            "operation!",
            note, -1);
        row("sbtUndo", {368, 40, 89, 22}, "undo change", "Undo the last operation", -1);
        // This button fills the corner that the swatches leave free: it begins at 488 + 65 = 553
        // and 80 + 65 = 145, and ends level with the right edge of the foreground swatch, 553 + 32
        // = 520 + 65.
        row("sbtChangeColors", {553, 145, 32, 32}, "", "Invert", -1);
        // From here to the end the rows follow the tab order, 0 to 11. A control put in between
        // moves the numbers of those after it.
        row("mePreview", {24, 72, 433, 97}, none, "", 0);
        row("fssedRFG", {528, 24, 49, 20}, none, rfg, 1);
        row("fssedGFG", {528, 48, 49, 20}, none, gfg, 2);
        row("fssedBFG", {528, 72, 49, 20}, none, bfg, 3);
        row("fssedRBG", {496, 165, 49, 20}, none, rbg, 4);
        row("fssedGBG", {496, 189, 49, 20}, none, gbg, 5);
        row("fssedBBG", {496, 213, 49, 20}, none, bbg, 6);
        row("cbColorScheme", {24, 40, 221, 22}, none, "Select an existing style", 7);
        row("edName", {72, 176, 121, 21}, "no name",
            "Name for the style (if already exists the old colors will be replaced)", 8);
        // The left and right frame hold the same four bytes in opposite order. They go through
        // toUnicode because the table gives them as bytes, while the field holds Unicode text.
        row("edLeft", {24, 176, 41, 21}, TByteText::toUnicode("\xB0\xB1\xB2\xDB"),
            "Left frame (not changeable in this version)", 9);
        row("edRight", {200, 176, 41, 21}, TByteText::toUnicode("\xDB\xB2\xB1\xB0"),
            "Right frame (not changeable in this version)", 10);
        row("btBack", {8, 248, 185, 25}, "<< Back", "Back to Kelvane", 11);
    }

    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        QFETCH(int, tab);
        QFETCH(bool, bold);

        startWindow(NoFile);
        QVERIFY(showEditor());
        QWidget *widget = control(name);
        QVERIFY(widget);
        // The parent must be the editor itself, since pos() is relative to the parent and the
        // table counts from the corner of the dialog.
        QCOMPARE(widget->parentWidget(), editor());
        QCOMPARE(widget->pos(), geometry.topLeft());
        // For the rows marked -1 the size depends on the font, so the control is held to its own
        // size hint instead of a number.
        if (geometry.width() < 0)
            QCOMPARE(widget->size(), widget->sizeHint());
        else
            QCOMPARE(widget->size(), geometry.size());
        QCOMPARE(widget->toolTip(), hint);
        QCOMPARE(widget->statusTip(), hint);
        QCOMPARE(widget->font().bold(), bold);
        if (!text.isNull()) {
            // The kinds of control with a text are tried in turn. A row that gives a text for
            // another kind fails loudly instead of passing unchecked.
            if (auto *label = qobject_cast<QLabel *>(widget))
                QCOMPARE(label->text(), text);
            else if (auto *pressable = qobject_cast<QAbstractButton *>(widget))
                QCOMPARE(pressable->text(), text);
            else if (auto *edit = qobject_cast<QLineEdit *>(widget))
                QCOMPARE(edit->text(), text);
            else
                QFAIL("a text on a control that has none");
        }

        QStringList tabOrder;
        // The focus chain is a ring, so the walk ends when it is back at the editor. It also
        // passes through inner widgets, such as the line edit inside a spin edit; the test for the
        // parent leaves those out.
        for (QWidget *w = editor()->nextInFocusChain(); w != editor(); w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->parentWidget() == editor())
                tabOrder << w->objectName();
        }
        // indexOf gives -1 for a control that Tab does not reach, which is just what the table
        // holds for those rows.
        QCOMPARE(tabOrder.indexOf(name), tab);
    }

    // What the controls are besides where they are.
    void controls()
    {
        startWindow(NoFile);
        QVERIFY(showEditor());
        auto *nameEdit = control<QLineEdit>(QStringLiteral("edName"));
        // 14 characters is also the length to which the style lists cut or fill the names.
        QCOMPARE(nameEdit->maxLength(), 14);
        QVERIFY(!nameEdit->isReadOnly());
        QVERIFY(control<QLineEdit>(QStringLiteral("edLeft"))->isReadOnly());
        QVERIFY(control<QLineEdit>(QStringLiteral("edRight"))->isReadOnly());
        auto *preview = control<QPlainTextEdit>(QStringLiteral("mePreview"));
        QVERIFY(!preview->isReadOnly());
        QCOMPARE(preview->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(preview->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(preview->font().pixelSize(), 12);
        for (const char *shows : {"mePreview", "edName", "edLeft", "edRight"})
            QCOMPARE(control(QLatin1String(shows))->font().family(),
                     QStringLiteral("ZIR Ariz Udez-Ivadade..."));
        // The window was started without a style file, so there is no backup and nothing to undo.
        QVERIFY(!button(QStringLiteral("sbtUndo"))->isEnabled());
        for (const char *glyph : {"sbtAddStyle", "sbtDeleteStyle", "sbtRestoreText", "sbtUndo"}) {
            QCOMPARE(button(QLatin1String(glyph))->iconSize(), QSize(16, 16));
            QVERIFY(!button(QLatin1String(glyph))->icon().isNull());
        }
        QCOMPARE(button(QStringLiteral("sbtChangeColors"))->iconSize(), QSize(32, 32));
        // Undo has a picture of its own when it is off.
        const QIcon undo = button(QStringLiteral("sbtUndo"))->icon();
        QVERIFY(undo.pixmap(16, 16, QIcon::Disabled).toImage()
                != undo.pixmap(16, 16, QIcon::Normal).toImage());
        QVERIFY(!control<QLabel>(QStringLiteral("imWarning"))->pixmap().isNull());
        // The first and the last of the six spin edits stand for the rest. Three characters are
        // enough for 255 but still let 300 be typed, which the spin edit tests use.
        for (const char *spin : {"fssedRFG", "fssedBBG"}) {
            auto *edit = control<QSpinBox>(QLatin1String(spin));
            QCOMPARE(edit->minimum(), 0);
            QCOMPARE(edit->maximum(), 255);
            QCOMPARE(edit->singleStep(), 10);
            QCOMPARE(edit->findChild<QLineEdit *>()->maxLength(), 3);
        }
    }

    void spinEdits_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<TSpin>("change");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");

        QTest::newRow("42 typed") << 0 << TSpin::Type << "42"
                                  << "42";
        // The number is limited to 255 while it is typed; the field does not stay at 300 until the
        // focus leaves it.
        QTest::newRow("300 typed shows 255") << 0 << TSpin::Type << "300"
                                             << "255";
        // An emptied field shows 0 at once, so the text and the value agree. The next row shows
        // the consequence: a digit typed after that 0 must not leave "07".
        QTest::newRow("emptied shows 0") << 120 << TSpin::Empty << ""
                                         << "0";
        QTest::newRow("digit after the 0 of an emptied field") << 120 << TSpin::Type << "07"
                                                               << "7";
        // The old number is selected when the letter arrives, yet a refused key must not delete
        // the selection: 120 stays.
        QTest::newRow("letter refused") << 120 << TSpin::Type << "a"
                                        << "120";
        QTest::newRow("minus refused") << 120 << TSpin::Type << "-"
                                       << "120";
        QTest::newRow("up key steps 10") << 100 << TSpin::UpKey << ""
                                         << "110";
        // A step is 10, but 250 + 10 passes the end, so the value stops at 255 instead of staying
        // at 250 or starting again at 0.
        QTest::newRow("up key on 250 gives 255") << 250 << TSpin::UpKey << ""
                                                 << "255";
        QTest::newRow("down key on 5 gives 0") << 5 << TSpin::DownKey << ""
                                               << "0";
        QTest::newRow("up button on 250 gives 255") << 250 << TSpin::UpButton << ""
                                                    << "255";
        QTest::newRow("down button on 5 gives 0") << 5 << TSpin::DownButton << ""
                                                  << "0";
    }

    // What a spin edit shows is at once the value used: the color follows it.
    void spinEdits()
    {
        QFETCH(int, start);
        QFETCH(TSpin, change);
        QFETCH(QString, typed);
        QFETCH(QString, shown);

        startWindow(TStyleFiles::Mixed);
        // Starting from yellow gives known neighbors for the green under test: red 255 and blue 0.
        pick(mainList(), 0);
        QVERIFY(showEditor());
        auto *spin = control<TFlatSpinEdit>(QStringLiteral("fssedGFG"));
        spin->setValue(start);
        spin->setFocus();
        QTRY_VERIFY(spin->hasFocus());
        // The option is filled by hand because the spin box's own initStyleOption is protected.
        // The style needs the sub-controls in it to tell where the arrows are.
        QStyleOptionSpinBox option;
        option.initFrom(spin);
        option.subControls = QStyle::SC_All;
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        switch (change) {
        case TSpin::Type:
            typeInto(spin, typed);
            break;
        case TSpin::Empty:
            spin->selectAll();
            QTest::keyClick(spin, Qt::Key_Backspace);
            break;
        case TSpin::UpKey:
            QTest::keyClick(spin, Qt::Key_Up);
            break;
        case TSpin::DownKey:
            QTest::keyClick(spin, Qt::Key_Down);
            break;
        case TSpin::UpButton:
        case TSpin::DownButton: {
            // Asking the style for the rectangle keeps the click on the arrow wherever the style
            // in use draws it.
            const QRect arrow = spin->style()->subControlRect(
                QStyle::CC_SpinBox, &option,
                change == TSpin::UpButton ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, spin);
            QTest::mouseClick(spin, Qt::LeftButton, {}, arrow.center());
            break;
        }
        }
        QCOMPARE(spin->text(), shown);
        QCOMPARE(spin->value(), shown.toInt());
        // Yellow keeps its red and blue; green is the number shown, and the high byte is 0.
        QCOMPARE(editor()->foreground(), 255 | (shown.toInt() << 8));
    }

    void spinEditLightsUp()
    {
        startWindow(NoFile);
        QVERIFY(showEditor());
        auto *spin = control<TFlatSpinEdit>(QStringLiteral("fssedRFG"));
        auto *other = control<TFlatSpinEdit>(QStringLiteral("fssedRBG"));
        const QColor window = editor()->palette().color(QPalette::Window);
        // Reads one pixel near the left edge at half height as the fill color. The text of the
        // field must not reach that place, or its color would be read instead.
        const auto fill
            = [](QWidget *w) { return w->grab().toImage().pixelColor(4, w->height() / 2); };
        // The focus first goes to the other field, so each of the two is seen both lit and unlit
        // as the focus moves.
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(fill(spin), window);
        QCOMPARE(fill(other), TFlatSpinEdit::HotColor);
        spin->setFocus();
        QTRY_VERIFY(spin->hasFocus());
        QCOMPARE(fill(spin), TFlatSpinEdit::HotColor);
        QCOMPARE(fill(other), window);
        // Moved in the dialog's own window (the main window lies below it), from a bare place
        // of it onto the spin edit.
        QWindow *dialogWindow = editor()->windowHandle();
        // The pointer starts on a bare place so that the next move is an entry into the field. The
        // focus is on the first spin edit all this time, so the light on the other can come from
        // the mouse alone.
        QTest::mouseMove(dialogWindow, QPoint(2, 2));
        QTest::mouseMove(dialogWindow, other->mapTo(editor(), other->rect().center()));
        // The checks after a move are retried, as the change of color may need another turn of the
        // event loop.
        QTRY_COMPARE(fill(other), TFlatSpinEdit::HotColor);
        QTest::mouseMove(dialogWindow, QPoint(2, 2));
        QTRY_COMPARE(fill(other), window);
    }

    void showingStartsFromTheMainWindow_data()
    {
        QTest::addColumn<int>("chosen"); // in the main list; -1: none
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("foreground");
        QTest::addColumn<QColor>("background");

        // With no style chosen there is no name or color in the list to start from, so the editor
        // takes the silver on black that the text area shows.
        QTest::newRow("nothing chosen: the text area's colors")
            << -1 << false << "no name" << Silver << QColor(Qt::black);
        QTest::newRow("first style")
            << 0 << false << "abc" << TStyleFiles::Yellow << TStyleFiles::Navy;
        // Inverting swaps the colors on the main window's text area only for viewing. If the
        // editor took them from there, an add would save the style the wrong way round.
        QTest::newRow("first style inverted: still its own colors")
            << 0 << true << "abc" << TStyleFiles::Yellow << TStyleFiles::Navy;
        // BG=1 in the file sets the low byte, which is red, hence the color (1, 0, 0). The name
        // was cut from 20 to 14 characters.
        QTest::newRow("cut name") << 2 << false << "twenty charact" << QColor(Qt::white)
                                  << QColor(1, 0, 0);
    }

    void showingStartsFromTheMainWindow()
    {
        QFETCH(int, chosen);
        QFETCH(bool, inverted);
        QFETCH(QString, name);
        QFETCH(QColor, foreground);
        QFETCH(QColor, background);

        startWindow(TStyleFiles::Mixed);
        if (chosen >= 0)
            pick(mainList(), chosen);
        // The box is set after the pick and before the showing, so the editor opens on a main
        // window that is already inverted.
        FWindow->findChild<QAbstractButton *>(QStringLiteral("chkInvert"))->setChecked(inverted);
        QVERIFY(showEditor());
        QCOMPARE(editorList()->currentIndex(), chosen);
        QCOMPARE(nameShown(), name);
        checkShownColors(foreground, background);

        // What was edited in one showing is gone in the next.
        QTest::mouseClick(button(QStringLiteral("sbtChangeColors")), Qt::LeftButton);
        control<QLineEdit>(QStringLiteral("edName"))->setText(QStringLiteral("edited"));
        editor()->hide();
        QVERIFY(showEditor());
        checkShownColors(foreground, background);
        if (chosen >= 0)
            QCOMPARE(nameShown(), name);
    }

    // A stored color with a high byte shows its three low bytes; the first change of a spin
    // edit drops the high byte.
    void highByte()
    {
        // 2130706687 is 0x7F0000FF: low bytes 255, 0, 0, so red, with 0x7F above them. -1 has
        // every bit set, so its three low bytes give white.
        startWindow("[high]\r\nFG=2130706687\r\nBG=-1\r\n");
        pick(mainList(), 0);
        QVERIFY(showEditor());
        // Opening the editor keeps the number as stored, high byte included, although the controls
        // cannot show that byte.
        QCOMPARE(editor()->foreground(), 2130706687);
        checkShownColors(QColor(255, 0, 0), QColor(255, 255, 255));
        typeInto(control<QSpinBox>(QStringLiteral("fssedGFG")), QStringLiteral("10"));
        // The new value is 2815, built from the three spin edits alone: 0x7F is gone, while red is
        // still 255.
        QCOMPARE(editor()->foreground(), 255 + 10 * 256);
        typeInto(control<QSpinBox>(QStringLiteral("fssedBBG")), QStringLiteral("0"));
        // White without its blue is red 255 and green 255; blue is the highest of the three color
        // bytes, so the number ends up as 65535.
        QCOMPARE(editor()->background(), 0x00FFFF);
    }

    void swapTwiceGivesTheStartColors()
    {
        startWindow(TStyleFiles::Mixed);
        pick(mainList(), 0);
        QVERIFY(showEditor());
        auto *swap = button(QStringLiteral("sbtChangeColors"));
        QTest::mouseClick(swap, Qt::LeftButton);
        // The full check after the first swap shows that the spin edits, the swatches and the
        // palettes all changed places, not just the two stored numbers.
        checkShownColors(TStyleFiles::Navy, TStyleFiles::Yellow);
        QTest::mouseClick(swap, Qt::LeftButton);
        checkShownColors(TStyleFiles::Yellow, TStyleFiles::Navy);
        // Nothing was saved or applied.
        QCOMPARE(TScratch::readFile(FProgram + StyleFile), TStyleFiles::Mixed);
        // The text area still has the background of the chosen style, so a swap stays inside the
        // editor until the style is added.
        QCOMPARE(FWindow->textArea()->backgroundColor(), TStyleFiles::Navy);
    }

    void previewText()
    {
        startWindow(NoFile);
        QVERIFY(showEditor());
        // The expected text is built as bytes, a heading line and then the characters 32 to 255,
        // and turned into Unicode as a whole.
        QByteArray expected = "Color preview - Kelvane - " + webSiteAddress().toLatin1() + "\r\n";
        for (int code = 32; code < 256; ++code)
            expected += char(code);
        auto *preview = control<QPlainTextEdit>(QStringLiteral("mePreview"));
        // The memo's plain text gives the no-break space of 0xFF back as a space.
        const QString shown = TByteText::toUnicode(expected).replace(QChar::Nbsp, u' ');
        QCOMPARE(preview->toPlainText(), shown);
        // The document ends in a paragraph separator of its own, so the last real character is at
        // characterCount() - 2. Reading it here shows that the document holds the no-break space,
        // which toPlainText() hides.
        QCOMPARE(preview->document()->characterAt(preview->document()->characterCount() - 2),
                 QChar(QChar::Nbsp));
        QCOMPARE(preview->document()->blockCount(), 2);
        // A block's length counts its separator too. Without it the second line has the 256 - 32 =
        // 224 characters of the loop above.
        QCOMPARE(preview->document()->lastBlock().length() - 1, 224);

        preview->setFocus();
        QTest::keyClicks(preview, QStringLiteral("typed"));
        // Makes sure that the typing really changed the text; otherwise the check after the
        // restore would pass without a restore.
        QVERIFY(preview->toPlainText() != shown);
        QTest::mouseClick(button(QStringLiteral("sbtRestoreText")), Qt::LeftButton);
        QCOMPARE(preview->toPlainText(), shown);
    }

    void nameEdit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // The 20 characters typed stop at the 14th. The result is the same name that the lists
        // show for such a section.
        QTest::newRow("at most 14") << "twenty characters!!!"
                                    << "twenty charact";
        QTest::newRow("code page 437 letters")
            << QString::fromUtf8("caf\u00e9 \u2591") << QString::fromUtf8("caf\u00e9 \u2591");
        // The euro sign has no place in code page 437 and is dropped alone: the "b" typed after it
        // still arrives.
        QTest::newRow("a character without a byte is refused")
            << QString::fromUtf8("a\u20acb") << "ab";
    }

    void nameEdit()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);

        startWindow(NoFile);
        QVERIFY(showEditor());
        // The name is typed character by character through run(), since setText would go round the
        // refusal of single keys.
        run({TAction::Name, -1, typed});
        QCOMPARE(nameShown(), shown);
    }

    void colorDialog_data()
    {
        QTest::addColumn<TSwatch>("swatch");
        QTest::addColumn<Qt::MouseButton>("mouseButton");
        QTest::addColumn<QColor>("answer"); // invalid: cancelled
        QTest::addColumn<QColor>("foreground");
        QTest::addColumn<QColor>("background");

        const QColor teal(0, 128, 128);
        QTest::newRow("foreground chosen")
            << TSwatch::Foreground << Qt::LeftButton << teal << teal << TStyleFiles::Navy;
        // The mouse button makes no difference: the right one opens the dialog and sets the color
        // just as the left one does.
        QTest::newRow("background chosen with the right button")
            << TSwatch::Background << Qt::RightButton << teal << TStyleFiles::Yellow << teal;
        QTest::newRow("cancelled") << TSwatch::Foreground << Qt::LeftButton << QColor()
                                   << TStyleFiles::Yellow << TStyleFiles::Navy;
    }

    void colorDialog()
    {
        QFETCH(TSwatch, swatch);
        QFETCH(Qt::MouseButton, mouseButton);
        QFETCH(QColor, answer);
        QFETCH(QColor, foreground);
        QFETCH(QColor, background);

        startWindow(TStyleFiles::Mixed);
        pick(mainList(), 0);
        QVERIFY(showEditor());
        // The answer must be queued before the press, because the dialog is asked and answered
        // while the press is being handled.
        TDialogSeams::queueColor(answer);
        const bool fore = swatch == TSwatch::Foreground;
        // A press without a release is enough to open the dialog. The point (40, 40) is outside
        // the overlap of the swatches: it is (560, 120) in the dialog for the foreground and (528,
        // 152) for the background.
        QTest::mousePress(
            control(fore ? QStringLiteral("shForeground") : QStringLiteral("shBackground")),
            mouseButton, {}, QPoint(40, 40));
        const QList<TDialogSeams::TShown> shown = TDialogSeams::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.front().objectName, QStringLiteral("cdiagColors"));
        // The dialog must open on the color of the swatch that was pressed, so the user starts
        // from the color in use.
        QCOMPARE(shown.front().initialColor, fore ? TStyleFiles::Yellow : TStyleFiles::Navy);
        checkShownColors(foreground, background);

        auto *dialog = editor()->findChild<QColorDialog *>(QStringLiteral("cdiagColors"));
        QVERIFY(dialog);
        QVERIFY(!dialog->testOption(QColorDialog::ShowAlphaChannel));
        for (int slot = 0; slot < QColorDialog::customCount(); ++slot) {
            // The first six slots come from the editor's own list. The slots after them must be
            // white, so nothing from elsewhere shows up in them.
            const QColor expected
                = slot < 6 ? colorFromValue(TColorEditor::CustomColors[slot]) : QColor(Qt::white);
            QCOMPARE(QColorDialog::customColor(slot), expected);
        }
        // The loop reads the expected colors through colorFromValue. These two are written out as
        // red, green and blue, so a wrong byte order in that function would not cancel itself out.
        QCOMPARE(QColorDialog::customColor(0), QColor(50, 100, 150));
        QCOMPARE(QColorDialog::customColor(5), QColor(180, 200, 150));
    }

    // The color dialog for real: a color added to the custom colors is kept for the rest of
    // the run when the dialog is confirmed and dropped when it is cancelled, and the custom
    // colors are never written to the user's Qt-wide settings file, not when the dialog
    // closes nor when the window goes, as at the end of a run.
    void customColorsLiveForTheRunOnly_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void customColorsLiveForTheRunOnly()
    {
        QFETCH(bool, confirm);
        // The scratch folder's (tests/run-in-scratch.sh), never the user's.
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        QVERIFY(!config.isEmpty());
        // Two places are watched: the folder named by the environment and the usual one under the
        // home folder, in case the first is not used.
        const QStringList qtSettings
            = {config + QStringLiteral("/QtProject.conf"),
               QDir::homePath() + QStringLiteral("/.config/QtProject.conf")};
        // The files must be missing at the start, or finding none at the end would prove nothing.
        for (const QString &file : qtSettings)
            QVERIFY2(!QFile::exists(file), qPrintable(file));

        startWindow(TStyleFiles::Mixed);
        pick(mainList(), 0);
        QVERIFY(showEditor());
        // Builds the full set of slots that the dialog should offer, the six given colors and then
        // white. It is the expected result for a cancelled dialog.
        QList<QColor> before;
        for (int slot = 0; slot < 6; ++slot)
            before << colorFromValue(TColorEditor::CustomColors[slot]);
        while (before.size() < QColorDialog::customCount())
            before << QColor(Qt::white);

        const QColor added(12, 34, 56);
        bool addedShown = false;
        // The action is set up before the press below, because the dialog runs its own event loop
        // and the press does not return until it is closed.
        whenModalShown<QColorDialog>([&](QColorDialog *dialog) {
            dialog->setCurrentColor(added);
            const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
            // The button that adds a custom color belongs to Qt's dialog and has no name to rely
            // on here, so it is found by its English text.
            for (QPushButton *add : buttons)
                if (add->text().contains(QLatin1String("Custom")))
                    add->click();
            // The finding is kept in a variable instead of being checked on the spot: a failed
            // QVERIFY would leave this function before the dialog is closed, and the press would
            // not return.
            for (int slot = 0; slot < QColorDialog::customCount(); ++slot)
                addedShown = addedShown || QColorDialog::customColor(slot) == added;
            dialog->findChild<QDialogButtonBox *>()
                ->button(confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                ->click();
        });
        QTest::mousePress(control(QStringLiteral("shForeground")), Qt::LeftButton, {},
                          QPoint(40, 40));
        QVERIFY(addedShown);
        QCOMPARE(colorFromValue(editor()->foreground()), confirm ? added : TStyleFiles::Yellow);

        // The custom colors the next showing offers: the added one in one slot when the
        // dialog was confirmed, else those of before.
        TDialogSeams::queueColor(QColor());
        QTest::mousePress(control(QStringLiteral("shBackground")), Qt::LeftButton, {},
                          QPoint(40, 40));
        QList<QColor> after;
        for (int slot = 0; slot < QColorDialog::customCount(); ++slot)
            after << QColorDialog::customColor(slot);
        if (confirm) {
            // Which slot takes the new color is up to Qt's dialog, so the slot is looked up.
            // Putting the color there in the expected list still checks that the other slots are
            // unchanged.
            const qsizetype slot = after.indexOf(added);
            QVERIFY(slot >= 0);
            before[slot] = added;
        }
        QCOMPARE(after, before);

        // Destroying the window now brings the end of the run into the test, so that anything
        // written at that moment is found by the last check.
        FWindow.reset();
        for (const QString &file : qtSettings)
            QVERIFY2(!QFile::exists(file), qPrintable(file));
    }

    void changes_data()
    {
        QTest::addColumn<QByteArray>("styleFile"); // before; NoFile: none
        QTest::addColumn<QList<TStep>>("steps");
        QTest::addColumn<QByteArray>("fileAfter");
        QTest::addColumn<int>("mainSelection");
        QTest::addColumn<QColor>("textColor"); // of the text area afterwards
        QTest::addColumn<QColor>("backgroundColor");
        QTest::addColumn<QString>("name"); // in the name field afterwards
        QTest::addColumn<bool>("undoEnabled");

        using A = TAction;
        const QColor white(Qt::white);
        const QColor black(Qt::black);
        const QColor yellow = TStyleFiles::Yellow;
        const QColor navy = TStyleFiles::Navy;
        // After an add the editor follows the main list again: the name field returns to "abc"
        // although "new one" was just typed.
        QTest::newRow("add under a new name: last style, selection stays")
            << Three << QList<TStep> {{A::PickInMain, 0}, {A::Name, -1, "new one"}, {A::Add}}
            << Three + "[new one]\r\nFG=65535\r\nBG=8388608\r\n"
            << 0 << yellow << navy << "abc" << true;
        // The section is found without regard to letter case and keeps its own spelling. As the
        // main window shows this style, its text turns red at once.
        QTest::newRow("add in another letter case replaces in place")
            << Three
            << QList<TStep> {{A::PickInMain, 1},
                             {A::Name, -1, "DOS STYLE"},
                             {A::Foreground, -1, "255 0 0"},
                             {A::Add}}
            << QByteArray("[abc]\r\nFG=65535\r\nBG=8388608\r\n"
                          "[Dos Style]\r\nFG=255\r\nBG=0\r\n"
                          "[paper]\r\nFG=0\r\nBG=16777215\r\n")
            << 1 << QColor(255, 0, 0) << black << "Dos Style" << true;
        // Blue is the high byte of the three: 255 * 65536 = 16711680. The main window shows
        // another style, so its colors and its selection stay.
        QTest::newRow("third style changed while the main window shows the first")
            << Three
            << QList<TStep> {{A::PickInMain, 0},
                             {A::PickInEditor, 2},
                             {A::Foreground, -1, "0 0 255"},
                             {A::Add}}
            << QByteArray("[abc]\r\nFG=65535\r\nBG=8388608\r\n"
                          "[Dos Style]\r\nFG=12632256\r\nBG=0\r\n"
                          "[paper]\r\nFG=16711680\r\nBG=16777215\r\n")
            << 0 << yellow << navy << "abc" << true;
        // The list holds "abc" with 11 spaces behind it. They are dropped before the section is
        // looked up, so no second style appears. The file keeps the same bytes, yet the add counts
        // as an operation and can be undone.
        QTest::newRow("abc with its filling spaces adds into abc")
            << Three << QList<TStep> {{A::PickInMain, 0}, {A::Add}} << Three << 0 << yellow << navy
            << "abc" << true;
        // The section in the file still has its 20 characters, so the 14 typed do not match it.
        // The old section stays and a new one is added.
        QTest::newRow("a cut name adds a section of its 14 characters")
            << QByteArray("[twenty characters!!!]\r\nFG=1\r\nBG=2\r\n")
            << QList<TStep> {{A::PickInMain, 0}, {A::Add}}
            << QByteArray("[twenty characters!!!]\r\nFG=1\r\nBG=2\r\n"
                          "[twenty charact]\r\nFG=1\r\nBG=2\r\n")
            << 0 << QColor(1, 0, 0) << QColor(2, 0, 0) << "twenty charact" << true;
        // There was no file before, so there is no earlier state to go back to: no backup is made
        // and undo stays off.
        QTest::newRow("first style of a new file: nothing chosen, colors kept")
            << NoFile << QList<TStep> {{A::Name, -1, "first"}, {A::Add}}
            << QByteArray("[first]\r\nFG=12632256\r\nBG=0\r\n") << -1 << Silver << black << "first"
            << false;
        QTest::newRow("delete the style picked in the editor")
            << Three << QList<TStep> {{A::PickInMain, 0}, {A::PickInEditor, 1}, {A::Delete}}
            << QByteArray("[abc]\r\nFG=65535\r\nBG=8388608\r\n"
                          "[paper]\r\nFG=0\r\nBG=16777215\r\n")
            << 0 << yellow << navy << "abc" << true;
        // Index 2 is gone once the style is deleted, so the selection moves up to 1 and the text
        // area takes the colors of that style.
        QTest::newRow("delete the last style while the main window shows it")
            << Three << QList<TStep> {{A::PickInMain, 2}, {A::Delete}}
            << QByteArray("[abc]\r\nFG=65535\r\nBG=8388608\r\n"
                          "[Dos Style]\r\nFG=12632256\r\nBG=0\r\n")
            << 1 << Silver << black << "Dos Style" << true;
        // Nothing is written, so no backup appears either and undo stays off.
        QTest::newRow("delete with nothing chosen does nothing")
            << Three << QList<TStep> {{A::Delete}} << Three << -1 << Silver << black << "no name"
            << false;
        // The undo brings back the old file byte for byte and uses up the backup, so it cannot be
        // undone in turn.
        QTest::newRow("undo after an add")
            << Three << QList<TStep> {{A::PickInMain, 0}, {A::Name, -1, "x"}, {A::Add}, {A::Undo}}
            << Three << 0 << yellow << navy << "abc" << false;
        QTest::newRow("undo after a delete")
            << Three << QList<TStep> {{A::PickInMain, 1}, {A::Delete}, {A::Undo}} << Three << 1
            << Silver << black << "Dos Style" << false;
        QTest::newRow("reopened after an add: undo offered again")
            << Three << QList<TStep> {{A::PickInMain, 2}, {A::Name, -1, "x"}, {A::Add}, {A::Reopen}}
            << Three + "[x]\r\nFG=0\r\nBG=16777215\r\n"
            << 2 << black << white << "paper" << true;
        // The delete moved the selection up to the new last style; the undo keeps it there.
        QTest::newRow("reopened after an undo: no undo")
            << Three << QList<TStep> {{A::PickInMain, 2}, {A::Delete}, {A::Undo}, {A::Reopen}}
            << Three << 1 << Silver << black << "Dos Style" << false;
    }

    // Each add, delete and undo is in the style file, the main list and the text area when
    // its button comes back; the editor's list then mirrors the main list and its selection.
    void changes()
    {
        QFETCH(QByteArray, styleFile);
        QFETCH(QList<TStep>, steps);
        QFETCH(QByteArray, fileAfter);
        QFETCH(int, mainSelection);
        QFETCH(QColor, textColor);
        QFETCH(QColor, backgroundColor);
        QFETCH(QString, name);
        QFETCH(bool, undoEnabled);

        startWindow(styleFile);
        QVERIFY(showEditor());
        // The steps run in order on one window, so each of them starts from what the last one left
        // behind.
        for (const TStep &step : std::as_const(steps)) {
            run(step);
            if (step.action == TAction::PickInMain) {
                editor()->hide(); // the main window is picked from with the editor closed
                QVERIFY(showEditor());
            }
        }
        QCOMPARE(TDialogSeams::takeShown().size(), 0); // no error
        QCOMPARE(fileState(FProgram + StyleFile), fileAfter);

        // A second store reads the file from disk. Comparing with it shows that the window's
        // styles match what the next start would load, not merely what the editor meant to save.
        TStyleStore reloaded(FProgram);
        reloaded.load();
        QCOMPARE(FWindow->styles(), reloaded.styles());
        QStringList names;
        for (const TColorStyle &style : reloaded.styles())
            names << TByteText::toUnicode(style.Name);
        QCOMPARE(itemTexts(mainList()), names);
        QCOMPARE(itemTexts(editorList()), names);
        QCOMPARE(mainList()->currentIndex(), mainSelection);
        // Both lists are held to the same index, because the editor's list takes over the main
        // selection after a change, also when another style had been picked in the editor.
        QCOMPARE(editorList()->currentIndex(), mainSelection);
        QCOMPARE(FWindow->textArea()->textColor(), textColor);
        QCOMPARE(FWindow->textArea()->backgroundColor(), backgroundColor);
        QCOMPARE(nameShown(), name);
        QCOMPARE(button(QStringLiteral("sbtUndo"))->isEnabled(), undoEnabled);
        // The same flag is checked on the button and on the backup file, as the one without the
        // other would offer an undo that cannot work or hide one that can.
        QCOMPARE(QFile::exists(FProgram + BackupFile), undoEnabled);
        // The rows that leave undo enabled make a single change, so the backup must be the file
        // they started with.
        if (undoEnabled && styleFile != NoFile)
            QCOMPARE(TScratch::readFile(FProgram + BackupFile), styleFile);
    }

    void refusedAdds_data()
    {
        QTest::addColumn<TRefusal>("refusal");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message"); // a part of the error box's text; "%1": the file
        // The space comes from the user here and is refused, unlike the filling spaces of a listed
        // name, which are left out of the name field.
        QTest::newRow("trailing space") << TRefusal::TrailingSpace << "abc "
                                        << "cannot begin or end with a space";
        QTest::newRow("empty name") << TRefusal::EmptyName << ""
                                    << "A style needs a name.";
        QTest::newRow("style file is a folder") << TRefusal::StyleFileIsAFolder << "new"
                                                << "%1";
    }

    // A refused add says why in the error box and changes nothing: no file, no backup, no
    // list, no undo.
    void refusedAdds()
    {
        QFETCH(TRefusal, refusal);
        QFETCH(QString, name);
        QFETCH(QString, message);

        // For the folder case the window starts without a style file, so that the name is free for
        // the folder made next.
        startWindow(refusal == TRefusal::StyleFileIsAFolder ? NoFile : Three);
        if (refusal == TRefusal::StyleFileIsAFolder)
            QVERIFY(QDir(FProgram).mkdir(StyleFile));
        else
            pick(mainList(), 1);
        // Loads the styles again after the folder was made, so the lists noted below already
        // reflect what is on disk.
        FWindow->LoadStyles();
        const QStringList itemsBefore = itemTexts(mainList());
        // Hidden entries are counted too, so a temporary file left behind by the failed write
        // would be noticed.
        const QStringList entriesBefore
            = QDir(FProgram).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const int selectionBefore = mainList()->currentIndex();
        QVERIFY(showEditor());
        run({TAction::Name, -1, name});
        QCOMPARE(nameShown(), name);
        // The answer for the error box is queued before the add, which opens the box and waits for
        // it.
        TDialogSeams::queueAnswer(QMessageBox::Ok);
        run({TAction::Add});

        const QList<TDialogSeams::TShown> shown = TDialogSeams::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.front().objectName, QStringLiteral("errorBox"));
        // The row cannot know the path of the scratch folder, so "%1" is replaced here by the full
        // name of the style file.
        const QString expected
            = message.contains(QLatin1String("%1")) ? message.arg(FProgram + StyleFile) : message;
        QVERIFY2(shown.front().text.contains(expected), qPrintable(shown.front().text));
        // The folder must still be a folder: the failed add may neither remove it nor put a file
        // in its place.
        if (refusal == TRefusal::StyleFileIsAFolder)
            QVERIFY(QFileInfo(FProgram + StyleFile).isDir());
        else
            QCOMPARE(TScratch::readFile(FProgram + StyleFile), Three);
        QCOMPARE(QDir(FProgram).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 entriesBefore);
        QCOMPARE(itemTexts(mainList()), itemsBefore);
        QCOMPARE(itemTexts(editorList()), itemsBefore);
        QCOMPARE(mainList()->currentIndex(), selectionBefore);
        QVERIFY(!button(QStringLiteral("sbtUndo"))->isEnabled());
    }

    void undoOfferedExactlyWithABackup_data()
    {
        QTest::addColumn<bool>("backup");
        QTest::newRow("backup") << true;
        QTest::newRow("no backup") << false;
    }

    void undoOfferedExactlyWithABackup()
    {
        QFETCH(bool, backup);
        startWindow(Three);
        // The backup is put there after the window has started and before the editor is shown, so
        // the check for it must happen at the showing.
        if (backup)
            TScratch::writeFile(FProgram + BackupFile, "[old]\r\n");
        QVERIFY(showEditor());
        QCOMPARE(button(QStringLiteral("sbtUndo"))->isEnabled(), backup);
        if (!backup)
            return;
        QTest::mouseClick(button(QStringLiteral("sbtUndo")), Qt::LeftButton);
        // The undo takes over the backup's bytes as they are; the content differs from the three
        // styles, so an untouched file would be noticed.
        QCOMPARE(TScratch::readFile(FProgram + StyleFile), QByteArray("[old]\r\n"));
        // The main list is loaded again as part of the undo and shows the name filled up to 14
        // characters, 3 letters and 11 spaces.
        QCOMPARE(itemTexts(mainList()), QStringList {QStringLiteral("old           ")});
        QVERIFY(!button(QStringLiteral("sbtUndo"))->isEnabled());
    }
};

// The full main is needed because the tests build real windows, which require a QApplication.
QTEST_MAIN(TestColorEditor)
#include "tst_coloreditor.moc"
