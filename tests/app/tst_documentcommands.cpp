// SPDX-License-Identifier: GPL-3.0-or-later
// The document commands of the main window: open, drop, new, save, save as, the save prompt
// and closing, driven through the window's actions. The prompt's own look is checked on the
// real message box; elsewhere the user's answers come through the dialog seams.
#include "app/find/findbar.h"
#include "app/startup.h"
#include "app/textarea/textarea.h"
#include "common/drop.h"
#include "common/filesizelimit.h"
#include "common/modalanswer.h"
#include "common/scratch.h"
#include "common/throws.h"
#include "common/windowfixture.h"
#include "document/document.h"
#include "platform/gui/dialogseams.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using TSeen = std::shared_ptr<TModalAnswer::TSeen>;

// What one stateTable row does to the document. Change edits the text directly, while the other
// four go through the window's actions, so those are the ones that can show dialogs.
enum class TOp { Change, Open, New, Save, SaveAs };
// What is opened, in turn, before the status bar is looked at.
enum class TOpen { Utf8, Cp437, New, Missing };
// The word "UTF-8" in the status bar.
enum class TWord { NeverMade, Shown, Hidden };

// The UTF-8 byte order mark. Tests put it in front of kBoxUtf8 for the file on disk, and expect it
// there again after a save. It is kept apart because the document's text does not hold it.
const QByteArray kMark = QByteArrayLiteral("\xEF\xBB\xBF");
// A UTF-8 box and the code page 437 box with the same cells.
const QByteArray kBoxUtf8 = QString(QStringLiteral(u"┌─┐\r\n└─┘")).toUtf8();
// One byte per cell, so this is 3 + 2 + 3 = 8 bytes, while kBoxUtf8 needs three bytes for each box
// character and comes to 9 + 2 + 9 = 20. The line break is CR LF in both, so loading the UTF-8
// file must give exactly these bytes as the document's text.
const QByteArray kBoxCells = QByteArrayLiteral("\xDA\xC4\xBF\r\n\xC0\xC4\xD9");
// The document's name after an operation.
enum class TName { Untitled, A, B, Saved };
// The answer given to a file dialog that the operation shows.
enum class TFileAnswer { Choose, Cancel };
// The command that shows the save dialog: Save As, Save of an untitled document, or New
// with unsaved changes answered Yes on an untitled document.
enum class TSaveBy { SaveAs, SaveUntitled, PromptYes };
// After No to replacing a file, the save dialog again: cancelled, or another name chosen.
enum class TAfterNo { Cancel, OtherName };

// Disarms an answer that was only a guard against an unexpected dialog.
bool disarm(const TSeen &seen)
{
    // The flag is cleared first, so the answer cannot hit a later dialog. The result says whether
    // the expected box did show, which is why tests wrap this call in QVERIFY. The pointer is
    // const here, but what it points to is shared with the waiting answer and can be changed.
    seen->armed = false;
    return seen->answered;
}

// About 6 MiB of text: more than a load takes at once, so it goes on in pieces.
QByteArray bigText()
{
    // Each line is 79 bytes plus a bare LF, 80 in all. The LF matters: saveWhileABigFileLoads
    // compares the saved file with this text byte for byte, so the line ends must come through
    // unchanged.
    QByteArray line(79, '\xB1');
    line += '\n';
    QByteArray text;
    // 6 << 20 is 6291456, which is not a multiple of 80. The loop therefore stops after 78644
    // whole lines, at 6291520 bytes, and the text ends with a complete line.
    while (text.size() < (6 << 20))
        text += line;
    return text;
}

} // namespace

// The test tables store their cells by meta type, so each type used in addColumn and QFETCH is
// declared here. The macro specialises a Qt template and so has to stand at global scope, after
// the unnamed namespace is closed.
Q_DECLARE_METATYPE(TOp)
Q_DECLARE_METATYPE(QList<TOpen>)
Q_DECLARE_METATYPE(TWord)
Q_DECLARE_METATYPE(TName)
Q_DECLARE_METATYPE(TFileAnswer)
Q_DECLARE_METATYPE(TSaveBy)
Q_DECLARE_METATYPE(TAfterNo)

class TestDocumentCommands : public QObject, public TWindowFixture
{
    Q_OBJECT

    QString FDir;
    // FDir ends with a separator, so a file name is simply appended to it. The three paths below
    // are set again by init() before each test row.
    QString FDocA; // an existing document
    QString FDocB; // another one
    QString FSaved; // where Save As writes
    // Each window starts over fresh folders.
    std::unique_ptr<TKelvane> makeWindow()
    {
        // This may clear the window's own folders but must leave FDir alone, since several tests
        // write their files there before they make the window. The call below has to name the base
        // class, because without it this method would call itself.
        makeFolders();
        return TWindowFixture::makeWindow();
    }

    QString pathOf(TName name) const
    {
        // The switch has no default, so a compiler can point out a new name that is not handled.
        // Untitled falls out to the null string at the end, which compares equal to the empty
        // fileName() of an untitled document.
        switch (name) {
        case TName::A:
            return FDocA;
        case TName::B:
            return FDocB;
        case TName::Saved:
            return FSaved;
        case TName::Untitled:
            break;
        }
        return QString();
    }

    // Brings a fresh window into one of the four document states.
    void enterState(TKelvane &window, bool titled, bool modified)
    {
        // Opening comes before the edit, since a load replaces the text and leaves the document
        // unmodified. With the steps turned round, the state "titled and modified" could not be
        // reached.
        if (titled)
            window.OpenDocument(FDocA);
        // The text area starts out read-only, as saveWorksWhileReadOnly checks, but an edit made
        // from code still goes in. The "x" lands at the caret, which is at the start of the text
        // after a load.
        if (modified)
            window.textArea()->replaceSelection("x");
        // Checked here so that a test does not go on to judge an operation from a starting state
        // it never had.
        QCOMPARE(window.fileName().isEmpty(), !titled);
        QCOMPARE(window.isModified(), modified);
    }

    // A window whose document is a big file still loading, after a document of the given
    // state.
    std::unique_ptr<TKelvane> windowLoadingBigFile(bool titledBefore, QString &bigFile)
    {
        // Handed back through the parameter, since the caller needs the path to compare with the
        // window's name and the written file. The file is complete on disk before the window is
        // made.
        bigFile = FDir + QStringLiteral("big.nfo");
        TScratch::writeFile(bigFile, bigText());
        auto window = makeWindow();
        // Unmodified on purpose: these tests are about the load, and no unsaved change should play
        // a part in it. With titledBefore the window holds FDocA, which must still be untouched at
        // the end.
        enterState(*window, titledBefore, false);
        window->OpenDocument(bigFile);
        return window;
    }

private slots:
    // QtTest runs this before each test and each data row, so what one row wrote to the documents
    // does not reach the next. FSaved gets a path but no file, because stateTable takes its
    // existence as proof that something was saved.
    void init()
    {
        FDir = TScratch::folder(QStringLiteral("docs"));
        FDocA = FDir + QStringLiteral("a.nfo");
        FDocB = FDir + QStringLiteral("b.nfo");
        FSaved = FDir + QStringLiteral("saved.nfo");
        // The two files differ in their line breaks: FDocA has CR LF and no final break, FDocB has
        // LF and a final one. Loading FDocB therefore gives a text that differs from its bytes on
        // disk.
        TScratch::writeFile(FDocA, "first\r\ndocument");
        TScratch::writeFile(FDocB, "second\ndocument\n");
    }

    // The dialog answers are queued through static functions and do not belong to a window, so one
    // that no dialog used could be taken by a later test. QtTest calls this after each row, failed
    // ones included.
    void cleanup() { verifyNoAnswerLeft(); }

    void startsUntitledAndUnmodified()
    {
        auto window = makeWindow();
        QVERIFY(window->fileName().isEmpty());
        QVERIFY(!window->isModified());
        QVERIFY(!window->document()->text().isEmpty()); // the start-up text
        QCOMPARE(window->windowTitle(), QStringLiteral("Ostreva Kelvane"));
    }

    // The prompt is expected exactly where a modified document would be lost, that is for Open and
    // New. Save and Save As never expect it. Rows that show no file dialog still carry "choose" in
    // that column, where it has no effect.
    void stateTable_data()
    {
        QTest::addColumn<bool>("titled");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<TOp>("op");
        QTest::addColumn<TFileAnswer>("fileAnswer");
        QTest::addColumn<bool>("prompted");
        QTest::addColumn<TName>("expectedName");
        QTest::addColumn<bool>("expectedModified");

        const TFileAnswer choose = TFileAnswer::Choose;
        const TFileAnswer cancel = TFileAnswer::Cancel;
        QTest::newRow("untitled: change")
            << false << false << TOp::Change << choose << false << TName::Untitled << true;
        QTest::newRow("untitled: open")
            << false << false << TOp::Open << choose << false << TName::B << false;
        QTest::newRow("untitled: new")
            << false << false << TOp::New << choose << false << TName::Untitled << false;
        QTest::newRow("untitled: save")
            << false << false << TOp::Save << choose << false << TName::Saved << false;
        QTest::newRow("untitled: save as")
            << false << false << TOp::SaveAs << choose << false << TName::Saved << false;
        QTest::newRow("untitled modified: change")
            << false << true << TOp::Change << choose << false << TName::Untitled << true;
        QTest::newRow("untitled modified: open")
            << false << true << TOp::Open << choose << true << TName::B << false;
        QTest::newRow("untitled modified: new")
            << false << true << TOp::New << choose << true << TName::Untitled << false;
        QTest::newRow("untitled modified: save")
            << false << true << TOp::Save << choose << false << TName::Saved << false;
        // A cancelled save dialog has to leave both name and flag alone, so the expected end state
        // is the starting state: untitled and modified.
        QTest::newRow("untitled modified: save, dialog cancelled")
            << false << true << TOp::Save << cancel << false << TName::Untitled << true;
        QTest::newRow("untitled modified: save as, dialog cancelled")
            << false << true << TOp::SaveAs << cancel << false << TName::Untitled << true;
        QTest::newRow("titled: change")
            << true << false << TOp::Change << choose << false << TName::A << true;
        QTest::newRow("titled: open")
            << true << false << TOp::Open << choose << false << TName::B << false;
        QTest::newRow("titled: open, dialog cancelled")
            << true << false << TOp::Open << cancel << false << TName::A << false;
        QTest::newRow("titled: new")
            << true << false << TOp::New << choose << false << TName::Untitled << false;
        QTest::newRow("titled: save")
            << true << false << TOp::Save << choose << false << TName::A << false;
        QTest::newRow("titled: save as")
            << true << false << TOp::SaveAs << choose << false << TName::Saved << false;
        QTest::newRow("titled modified: open")
            << true << true << TOp::Open << choose << true << TName::B << false;
        QTest::newRow("titled modified: new")
            << true << true << TOp::New << choose << true << TName::Untitled << false;
        QTest::newRow("titled modified: save")
            << true << true << TOp::Save << choose << false << TName::A << false;
        QTest::newRow("titled modified: save as")
            << true << true << TOp::SaveAs << choose << false << TName::Saved << false;
        // Save As on a titled document can be abandoned too: the name stays FDocA and the change
        // stays unsaved, although Save would have written without asking.
        QTest::newRow("titled modified: save as, dialog cancelled")
            << true << true << TOp::SaveAs << cancel << false << TName::A << true;
    }
    // Each row enters its state, queues the answers, triggers the operation and then compares
    // dialogs, name, flag, text and files. Answers must be queued before the trigger, because the
    // dialogs come up and are answered while that call runs.
    void stateTable()
    {
        QFETCH(bool, titled);
        QFETCH(bool, modified);
        QFETCH(TOp, op);
        QFETCH(TFileAnswer, fileAnswer);
        QFETCH(bool, prompted);
        QFETCH(TName, expectedName);
        QFETCH(bool, expectedModified);

        auto window = makeWindow();
        enterState(*window, titled, modified);
        const QByteArray before = window->document()->text();
        // The prompt is answered "No" (go on without saving) when it shows; a file dialog
        // gets the row's answer.
        if (prompted)
            TDialogSeams::queueAnswer(QMessageBox::No);
        // Open needs a file that exists, the save operations one that does not. If FSaved existed,
        // the save dialog would be followed by the question about replacing it, for which no
        // answer is queued here.
        const QString chosen = op == TOp::Open ? FDocB : FSaved;
        // An empty name stands for a cancelled dialog. This is called in the branches that expect
        // a file dialog and nowhere else, since a name queued without a dialog would be left over.
        const auto answerFileDialog = [&] {
            TDialogSeams::queueFileName(fileAnswer == TFileAnswer::Choose ? chosen : QString());
        };
        // Built in the order in which the user sees the dialogs. The prompt goes in before the
        // switch adds a file dialog, so "titled modified: open" expects savePrompt and then
        // odNFOFile.
        QStringList expectedDialogs;
        if (prompted)
            expectedDialogs << QStringLiteral("savePrompt");
        switch (op) {
        case TOp::Change:
            window->textArea()->replaceSelection("y");
            break;
        case TOp::Open:
            answerFileDialog();
            expectedDialogs << QStringLiteral("odNFOFile");
            trigger(*window, "actionOpen");
            break;
        case TOp::New:
            trigger(*window, "actionNew");
            break;
        case TOp::Save:
            // A titled document is written to its own file without a dialog, so in that case no
            // name is queued and none is expected.
            if (!titled) {
                answerFileDialog();
                expectedDialogs << QStringLiteral("sdNFOFile");
            }
            trigger(*window, "actionSave");
            break;
        case TOp::SaveAs:
            answerFileDialog();
            expectedDialogs << QStringLiteral("sdNFOFile");
            trigger(*window, "actionSaveAs");
            break;
        }
        // Compares the order as well as the names, and fails on a dialog too many just as on one
        // too few.
        QCOMPARE(shownDialogs(), expectedDialogs);

        const QString expectedPath = pathOf(expectedName);
        QCOMPARE(window->fileName(), expectedPath);
        QCOMPARE(window->isModified(), expectedModified);
        // A save operation that ends unmodified must have written its file. For "titled: save"
        // this is true and FDocA is compared with the text. For "untitled modified: save, dialog
        // cancelled" the row expects a modified document, so this is false and FSaved must not
        // exist.
        const bool wrote = (op == TOp::Save || op == TOp::SaveAs) && !expectedModified;
        if (wrote)
            QCOMPARE(TScratch::readFile(expectedPath), window->document()->text());
        else
            QVERIFY(!QFile::exists(FSaved));
        if (op == TOp::New)
            QVERIFY(window->document()->text().isEmpty());
        // Holds for the open dialog as well as the save dialog: cancelling either one may not
        // touch the text.
        if (fileAnswer == TFileAnswer::Cancel)
            QCOMPARE(window->document()->text(), before);
    }

    // The file is written whatever the read-only state: read-only keeps the user from
    // changing the text, not from saving it.
    void saveWorksWhileReadOnly()
    {
        auto window = makeWindow();
        enterState(*window, true, true);
        QVERIFY(window->textArea()->isReadOnly()); // as at a first start
        trigger(*window, "actionSave");
        QVERIFY(!window->isModified());
        QCOMPARE(TScratch::readFile(FDocA), window->document()->text());
        // The comparison above would also hold if the edit had been lost from both sides. The file
        // began with "first", so a leading "x" shows that the change itself reached the disk.
        QVERIFY(TScratch::readFile(FDocA).startsWith('x'));
    }

    void promptText_data()
    {
        QTest::addColumn<bool>("titled");
        QTest::newRow("untitled") << false;
        QTest::newRow("titled") << true;
    }
    void promptText()
    {
        QFETCH(bool, titled);
        auto window = makeWindow();
        enterState(*window, titled, true);
        // Armed before the trigger, because the real message box blocks inside that call until it
        // is answered. Set up afterwards, the answer would never get its turn.
        const TSeen prompt = TModalAnswer::messageBox(QMessageBox::Cancel);
        trigger(*window, "actionNew");
        QVERIFY(disarm(prompt));
        QCOMPARE(prompt->objectName, QStringLiteral("savePrompt"));
        QCOMPARE(prompt->title, QStringLiteral("Ostreva Kelvane"));
        // The titled form puts the path in a paragraph of its own. The untitled form leaves out
        // that paragraph with its blank line, so there is no gap where a name would be.
        const QString expected = titled
            ? QStringLiteral("The current file was changed and is not saved yet.\r\n\r\n") + FDocA
                + QStringLiteral("\r\n\r\nDo you want to save now?")
            : QStringLiteral("The current file was changed and is not saved yet."
                             "\r\n\r\nDo you want to save now?");
        QCOMPARE(prompt->text, expected);
        // The expected label is read from a throwaway box with the same standard button. That way
        // the check follows whatever text, language and shortcut mark Qt gives the button here.
        QCOMPARE(prompt->defaultButton,
                 QMessageBox(QMessageBox::NoIcon, QString(), QString(), QMessageBox::Yes)
                     .button(QMessageBox::Yes)
                     ->text());
        // Cancel leaves everything as it was.
        QCOMPARE(window->isModified(), true);
        QCOMPARE(window->fileName(), titled ? FDocA : QString());
    }

    void escapeAnswersCancel()
    {
        auto window = makeWindow();
        enterState(*window, true, true);
        const QByteArray text = window->document()->text();
        // Escape is pressed on the real box instead of choosing a button, so this covers the box's
        // own escape handling. The New must then be abandoned, with text and flag as before.
        const TSeen prompt = TModalAnswer::messageBoxEscape();
        trigger(*window, "actionNew");
        QVERIFY(disarm(prompt));
        QCOMPARE(window->document()->text(), text);
        QVERIFY(window->isModified());
    }

    void yesOnUntitledAsksForANameAndCancelAbandonsTheOpen()
    {
        auto window = makeWindow();
        enterState(*window, false, true);
        TDialogSeams::queueAnswer(QMessageBox::Yes);
        // This is the one file name queued. When the save dialog is cancelled the Open must stop
        // there, so no open dialog comes up to ask for a second name.
        TDialogSeams::queueFileName(QString()); // cancel the save dialog
        trigger(*window, "actionOpen");
        const QList<TDialogSeams::TShown> shown = TDialogSeams::takeShown();
        // The prompt and the save dialog, and nothing after them. The size is checked before at(1)
        // is used below.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(1).objectName, QStringLiteral("sdNFOFile"));
        QCOMPARE(shown.at(1).title, QStringLiteral("save...nfo.file"));
        // An untitled document has no name to offer, so the dialog starts with an empty one.
        QCOMPARE(shown.at(1).initialName, QString());
        QVERIFY(window->fileName().isEmpty());
        QVERIFY(window->isModified());
    }

    // Yes on an untitled document and a chosen name: the document is then titled with that
    // name and not modified, even though the Open that asked is then cancelled.
    void yesOnUntitledSavesUnderTheChosenName()
    {
        auto window = makeWindow();
        enterState(*window, false, true);
        TDialogSeams::queueAnswer(QMessageBox::Yes);
        // File names are used up in the order they are queued: this one goes to the save dialog,
        // the empty one after it to the open dialog. Swapped, the save would be cancelled and the
        // open dialog never reached.
        TDialogSeams::queueFileName(FSaved);
        TDialogSeams::queueFileName(QString()); // cancel the open dialog
        trigger(*window, "actionOpen");
        QCOMPARE(shownDialogs(),
                 (QStringList {QStringLiteral("savePrompt"), QStringLiteral("sdNFOFile"),
                               QStringLiteral("odNFOFile")}));
        QCOMPARE(window->fileName(), FSaved);
        QVERIFY(!window->isModified());
        QCOMPARE(TScratch::readFile(FSaved), window->document()->text());

        // Save now writes that file again and asks nothing.
        QVERIFY(QFile::remove(FSaved));
        // The document is unmodified at this point, and Save has to write all the same. The file
        // was removed just before, so the comparison below cannot pass on the copy from the first
        // save.
        trigger(*window, "actionSave");
        QCOMPARE(shownDialogs(), QStringList());
        QCOMPARE(TScratch::readFile(FSaved), window->document()->text());
    }

    void yesOnTitledSavesAndIsNotAskedAgain()
    {
        auto window = makeWindow();
        enterState(*window, true, true);
        TDialogSeams::queueAnswer(QMessageBox::Yes);
        TDialogSeams::queueFileName(QString()); // cancel the Open
        trigger(*window, "actionOpen");
        const QList<TDialogSeams::TShown> shown = TDialogSeams::takeShown();
        // The prompt and the open dialog. A save dialog between them would make three: Yes on a
        // titled document saves under the name it has.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(1).title, QStringLiteral("open...nfo.file"));
        // The open dialog starts at the current document's own path.
        QCOMPARE(shown.at(1).initialName, FDocA);
        QCOMPARE(TScratch::readFile(FDocA), window->document()->text());
        QVERIFY(!window->isModified());

        // The same Open once more. The first one saved the change before it was cancelled, so the
        // document is no longer modified and the open dialog comes without the prompt.
        TDialogSeams::queueFileName(QString());
        trigger(*window, "actionOpen");
        QCOMPARE(shownDialogs(), QStringList {QStringLiteral("odNFOFile")});
    }

    // Saving under the name of a file that is there asks first, in every way the save dialog
    // is reached: Yes writes over it, No shows the dialog again and leaves the file as it
    // was, byte for byte, unless another name is chosen then.
    void replacingAFileAsks_data()
    {
        QTest::addColumn<TSaveBy>("by");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<TAfterNo>("afterNo");

        const auto yes = QMessageBox::Yes;
        const auto no = QMessageBox::No;
        const auto cancel = TAfterNo::Cancel;
        const auto other = TAfterNo::OtherName;
        // In the "yes" rows the last column is a filler, as the save dialog does not come back
        // after Yes.
        QTest::newRow("save as, yes") << TSaveBy::SaveAs << yes << cancel;
        QTest::newRow("save as, no, cancel") << TSaveBy::SaveAs << no << cancel;
        QTest::newRow("save as, no, another name") << TSaveBy::SaveAs << no << other;
        QTest::newRow("save untitled, yes") << TSaveBy::SaveUntitled << yes << cancel;
        QTest::newRow("save untitled, no, cancel") << TSaveBy::SaveUntitled << no << cancel;
        QTest::newRow("prompt's save, yes") << TSaveBy::PromptYes << yes << cancel;
        QTest::newRow("prompt's save, no, cancel") << TSaveBy::PromptYes << no << cancel;
        QTest::newRow("prompt's save, no, another name") << TSaveBy::PromptYes << no << other;
    }
    // FDocB plays the file that is in the way. The test queues the whole conversation first,
    // triggers the command that leads to the save dialog, and then checks the question, both files
    // and the window.
    void replacingAFileAsks()
    {
        QFETCH(TSaveBy, by);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(TAfterNo, afterNo);

        auto window = makeWindow();
        // Save and the prompt's Yes reach the save dialog only from an untitled document, so Save
        // As is the one case that starts with a titled one.
        const bool titled = by == TSaveBy::SaveAs;
        enterState(*window, titled, true);
        const QString startName = window->fileName();
        const QByteArray text = window->document()->text();
        // Read from the disk as bytes. FDocB has LF line breaks, so a load and save in between
        // would show up as a difference.
        const QByteArray existing = TScratch::readFile(FDocB);
        // No file has this name, so choosing it after No brings no second question.
        const QString other = FDir + QStringLiteral("other.nfo");

        QStringList expected;
        // The answer to the save prompt has to be queued ahead of the one to the replace question.
        // For "prompt's save, no, another name" the answers are Yes, No and the names FDocB,
        // other.nfo, giving savePrompt, sdNFOFile, replacePrompt, sdNFOFile.
        if (by == TSaveBy::PromptYes) {
            TDialogSeams::queueAnswer(QMessageBox::Yes);
            expected << QStringLiteral("savePrompt");
        }
        TDialogSeams::queueFileName(FDocB);
        TDialogSeams::queueAnswer(answer);
        expected << QStringLiteral("sdNFOFile") << QStringLiteral("replacePrompt");
        if (answer == QMessageBox::No) {
            TDialogSeams::queueFileName(afterNo == TAfterNo::OtherName ? other : QString());
            expected << QStringLiteral("sdNFOFile");
        }
        switch (by) {
        case TSaveBy::SaveAs:
            trigger(*window, "actionSaveAs");
            break;
        case TSaveBy::SaveUntitled:
            trigger(*window, "actionSave");
            break;
        case TSaveBy::PromptYes:
            trigger(*window, "actionNew");
            break;
        }

        const QList<TDialogSeams::TShown> shown = TDialogSeams::takeShown();
        QStringList names;
        for (const TDialogSeams::TShown &dialog : shown)
            names << dialog.objectName;
        QCOMPARE(names, expected);
        // The position is looked up in the expected list, which is valid because the comparison
        // above has just shown both lists to be equal. It is 1 without the save prompt and 2 with
        // it.
        const TDialogSeams::TShown &question
            = shown.at(expected.indexOf(QStringLiteral("replacePrompt")));
        QCOMPARE(question.title, QStringLiteral("Ostreva Kelvane"));
        QCOMPARE(question.text,
                 QLatin1Char('"') + FDocB
                     + QStringLiteral("\" already exists.\r\nDo you want to replace it?"));
        if (answer == QMessageBox::No)
            QCOMPARE(shown.last().initialName, FDocB); // the dialog again, at that name

        const bool replaced = answer == QMessageBox::Yes;
        const bool savedElsewhere = !replaced && afterNo == TAfterNo::OtherName;
        // After Yes the file holds the document's text; after No it must still be the bytes read
        // before the command, even when the text went to another name.
        QCOMPARE(TScratch::readFile(FDocB), replaced ? text : existing);
        QCOMPARE(QFile::exists(other), savedElsewhere);
        if (savedElsewhere)
            QCOMPARE(TScratch::readFile(other), text);
        const bool saved = replaced || savedElsewhere;
        // A New that goes through and one that is abandoned both end untitled here, so the name
        // cannot tell them apart. The flag and the text do.
        if (by == TSaveBy::PromptYes) {
            // Saved: the New goes on. Not saved: the New is abandoned, nothing lost.
            QVERIFY(window->fileName().isEmpty());
            QCOMPARE(window->isModified(), !saved);
            QCOMPARE(window->document()->text(), saved ? QByteArray() : text);
        } else {
            // In order: the replaced file's name, the other name, or the name from before when
            // nothing was saved.
            QCOMPARE(window->fileName(), replaced ? FDocB : savedElsewhere ? other : startName);
            QCOMPARE(window->isModified(), !saved);
            QCOMPARE(window->document()->text(), text);
        }
    }

    // The real question: No is its default, and Escape answers No.
    void replaceQuestionDefaultsToNo()
    {
        auto window = makeWindow();
        enterState(*window, true, true);
        // The file dialogs are answered through the seams, while no answer is queued for the
        // question, so it comes up as a real message box.
        TDialogSeams::queueFileName(FDocB);
        TDialogSeams::queueFileName(QString()); // the dialog again: cancelled
        const TSeen question = TModalAnswer::messageBoxEscape();
        trigger(*window, "actionSaveAs");
        QVERIFY(disarm(question));
        QCOMPARE(question->objectName, QStringLiteral("replacePrompt"));
        QCOMPARE(question->defaultButton,
                 QMessageBox(QMessageBox::NoIcon, QString(), QString(), QMessageBox::No)
                     .button(QMessageBox::No)
                     ->text());
        // The seams list just the two file dialogs, since the question between them was shown for
        // real. The second save dialog is proof that Escape counted as No.
        QCOMPARE(shownDialogs(),
                 (QStringList {QStringLiteral("sdNFOFile"), QStringLiteral("sdNFOFile")}));
        QCOMPARE(TScratch::readFile(FDocB), QByteArray("second\ndocument\n"));
        QCOMPARE(window->fileName(), FDocA);
        QVERIFY(window->isModified());
    }

    // The open dialog for real: a letter typed into its name field brings up the completion
    // list, and Enter there opens the file. The list closes with the dialog, so the next key
    // goes to the window again: a letter into the text area, Escape to the find bar.
    void completionListClosesWithTheOpenDialog_data()
    {
        QTest::addColumn<bool>("findBarOpen");
        QTest::newRow("a letter reaches the text area") << false;
        QTest::newRow("Escape closes the find bar") << true;
    }
    void completionListClosesWithTheOpenDialog()
    {
        QFETCH(bool, findBarOpen);
        auto window = makeWindow();
        QVERIFY(showActive(*window));
        auto *readOnly = window->findChild<QAction *>(QStringLiteral("tbtToggleReadOnly"));
        // Read-only stops typed keys, unlike the edits that other tests make from code, so it is
        // switched off for the letter to have an effect. The action is a toggle and is triggered
        // only if it is checked.
        if (readOnly->isChecked())
            readOnly->trigger();
        // The open dialog starts at the current document, so having FDocA open puts it in the
        // folder where "b" can be completed to b.nfo.
        window->OpenDocument(FDocA);
        window->textArea()->setFocus();
        auto *findBar = window->findChild<TFindBar *>();
        QVERIFY(findBar);
        if (findBarOpen) {
            // Keys are sent to the native window and not to a widget, here and below. They then
            // take the way real keys take, through open popups, shortcuts and focus, which is what
            // this test is about.
            QTest::keyClick(window->windowHandle(), Qt::Key_F, Qt::ControlModifier);
            QVERIFY(findBar->isVisible());
        }

        // Shared and captured by value, so the flag stays valid for the callback however long that
        // is kept.
        auto listShown = std::make_shared<bool>(false);
        // Registered before the trigger, since the dialog's own event loop runs inside it. Each
        // way out of the callback has to close the dialog, by reject() or by Enter, or the trigger
        // would not return.
        whenModalShown<QFileDialog>([listShown](QFileDialog *dialog) {
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QCompleter *completer = name ? name->completer() : nullptr;
            if (!completer) {
                dialog->reject();
                return;
            }
            // The folder is read in the background; the list offers "b.nfo" once it is in.
            for (int tries = 0; tries < 500 && !completer->popup()->isVisible(); ++tries) {
                // Typed afresh in each round, because an entry made before the folder was read
                // does not bring up the list by itself. The waits add up to about 5 seconds (500
                // rounds of 10 ms) before the test gives up.
                name->clear();
                QTest::keyClicks(name, QStringLiteral("b"));
                QTest::qWait(10);
            }
            *listShown = completer->popup()->isVisible();
            if (!*listShown) {
                dialog->reject();
                return;
            }
            // Down moves to the first entry of the list, and Return takes it and opens the file.
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Down);
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
        });
        trigger(*window, "actionOpen");
        QVERIFY(*listShown);
        QCOMPARE(window->fileName(), FDocB);
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        // The window manager gives the focus back to the window (the offscreen platform
        // leaves that to the program); a popup left open would keep it.
        window->activateWindow();
        const bool active = QTest::qWaitForWindowActive(window.get(), 1000);
        Q_UNUSED(active); // what counts is where the next key goes

        if (findBarOpen) {
            QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
            QVERIFY(!findBar->isVisible());
        } else {
            QTest::keyClick(window->windowHandle(), Qt::Key_Q);
            QVERIFY(window->isModified());
            // Neither document contains a "q", so finding one means that this key press arrived in
            // the text.
            QVERIFY(window->document()->text().contains('q'));
        }
    }

    // While a big file is still loading, the name and the text are those of the document
    // before it; Save and Save As first finish the load, so they offer and write the new one.
    void saveWhileABigFileLoads_data()
    {
        QTest::addColumn<bool>("titledBefore");
        QTest::addColumn<bool>("saveAs");
        QTest::newRow("save as, after a titled document") << true << true;
        QTest::newRow("save as, after an untitled document") << false << true;
        QTest::newRow("save, after a titled document") << true << false;
        QTest::newRow("save, after an untitled document") << false << false;
    }
    void saveWhileABigFileLoads()
    {
        QFETCH(bool, titledBefore);
        QFETCH(bool, saveAs);
        QString bigFile;
        auto window = windowLoadingBigFile(titledBefore, bigFile);
        // Makes sure that the load is in fact unfinished. If the file were read in one go, the
        // checks below would pass without testing anything.
        QVERIFY(window->document()->isLoading());

        if (saveAs) {
            TDialogSeams::queueFileName(FSaved);
            trigger(*window, "actionSaveAs");
            const QList<TDialogSeams::TShown> shown = TDialogSeams::takeShown();
            QCOMPARE(shown.size(), 1);
            // The name offered is that of the big file, which shows that the load was finished
            // before the dialog was set up.
            QCOMPARE(shown.at(0).initialName, bigFile);
        } else {
            trigger(*window, "actionSave");
            // Even after an untitled document Save asks for no name, because by then the document
            // is the loaded file.
            QCOMPARE(shownDialogs(), QStringList());
        }
        // A document this big is written in the background.
        QTRY_VERIFY_WITH_TIMEOUT(!window->document()->isSaving(), 60000);
        const QString written = saveAs ? FSaved : bigFile;
        QCOMPARE(window->fileName(), written);
        QVERIFY(!window->isModified());
        // Its lines end in LF alone, as the file's do.
        QCOMPARE(TScratch::readFile(written), bigText());
        // A save that still used the earlier name would have written over this file.
        QCOMPARE(TScratch::readFile(FDocA), QByteArray("first\r\ndocument"));
    }

    void saveWritesCrLfAndKeepsEveryOtherByte()
    {
        QByteArray original = "line one\nline two\rline three\r\n";
        // Adds the 254 byte values that are not line breaks, zero included, after 30 bytes that
        // contain one LF, one CR and one CR LF. The file is 284 bytes long.
        for (int b = 0; b < 256; ++b)
            if (b != '\r' && b != '\n')
                original.append(char(b));
        const QString path = FDir + QStringLiteral("bytes.nfo");
        TScratch::writeFile(path, original); // no final line break

        auto window = makeWindow();
        window->OpenDocument(path);
        window->textArea()->replaceSelection("\xDB");
        trigger(*window, "actionSave");
        QVERIFY(!window->isModified());

        QByteArray expected = original;
        // All breaks are brought to LF before they become CR LF. CR LF has to go first: if the
        // single CR were replaced before it, each pair would turn into two breaks. The lone LF and
        // the lone CR grow by one byte each, so 284 bytes become 286.
        expected.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
        QByteArray saved = TScratch::readFile(path);
        QCOMPARE(saved.size(), expected.size() + 1);
        // Take out the inserted byte, wherever the caret was.
        qsizetype at = 0;
        // Finds the first byte that differs. The saved file is one byte longer than expected, as
        // checked above, so saved[at] is still in range if the inserted byte is the very last one.
        while (at < expected.size() && saved[at] == expected[at])
            ++at;
        QCOMPARE(saved[at], '\xDB');
        saved.remove(at, 1);
        QCOMPARE(saved, expected);
    }

    // "UTF-8" shows beside the hints while a document of UTF-8 text art is open; a window
    // that opened none shows the hints as they always were.
    void utf8InTheStatusBar_data()
    {
        // NeverMade and Hidden look alike on screen but differ in the window: the label exists
        // once a UTF-8 file has been opened, and is hidden afterwards. A file that cannot be read
        // leaves the UTF-8 document in place, so the word stays.
        QTest::addColumn<QList<TOpen>>("opened");
        QTest::addColumn<TWord>("word");
        QTest::newRow("a UTF-8 file") << QList<TOpen> {TOpen::Utf8} << TWord::Shown;
        QTest::newRow("then New") << QList<TOpen> {TOpen::Utf8, TOpen::New} << TWord::Hidden;
        QTest::newRow("then a code page 437 file")
            << QList<TOpen> {TOpen::Utf8, TOpen::Cp437} << TWord::Hidden;
        QTest::newRow("then a file that cannot be read")
            << QList<TOpen> {TOpen::Utf8, TOpen::Missing} << TWord::Shown;
        QTest::newRow("a code page 437 file") << QList<TOpen> {TOpen::Cp437} << TWord::NeverMade;
        QTest::newRow("a code page 437 file and New")
            << QList<TOpen> {TOpen::Cp437, TOpen::New} << TWord::NeverMade;
    }
    void utf8InTheStatusBar()
    {
        QFETCH(QList<TOpen>, opened);
        QFETCH(TWord, word);
        const QString utf8 = FDir + QStringLiteral("box-utf8.nfo");
        const QString cp437 = FDir + QStringLiteral("box.nfo");
        TScratch::writeFile(utf8, kMark + kBoxUtf8);
        TScratch::writeFile(cp437, kBoxCells);
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *bar = window->findChild<QStatusBar *>(QStringLiteral("sbarMain"));
        const QString message = bar->currentMessage();
        // Taken before any file is opened, as the picture that the hints are compared with at the
        // end.
        const QImage atStart = bar->grab().toImage();
        // Left of the document's part (its name and state), which opening a file changes.
        auto *part = window->findChild<QWidget *>(QStringLiteral("paDocumentStatus"));
        QVERIFY(part);
        const int partAtStart = part->x();
        for (const TOpen open : opened) {
            switch (open) {
            case TOpen::Utf8:
                window->OpenDocument(utf8);
                break;
            case TOpen::Cp437:
                window->OpenDocument(cp437);
                break;
            case TOpen::New:
                trigger(*window, "actionNew");
                break;
            case TOpen::Missing:
                // Called directly, OpenDocument reports a failure by throwing, and the error must
                // name the file. The window's own commands are the ones that turn it into an error
                // box.
                KELVANE_VERIFY_THROWS_NAMING(window->OpenDocument(FDir + QStringLiteral("none")),
                                             QStringLiteral("none"));
                break;
            }
        }
        auto *label = window->findChild<QLabel *>(QStringLiteral("lbEncoding"));
        QCOMPARE(label != nullptr, word != TWord::NeverMade);
        if (label) {
            QCOMPARE(label->text(), QStringLiteral("UTF-8"));
            QCOMPARE(label->isVisible(), word == TWord::Shown);
        }
        // The hints keep their place.
        QCOMPARE(bar->currentMessage(), message);
        // With the word on view the bar is meant to look different, so the pictures are compared
        // in the other cases only.
        if (word != TWord::Shown) {
            // The document's part can move when its text changes. The smaller of the two positions
            // is used: with 500 at the start and 460 now, the first 460 pixels are compared, which
            // lie outside that part in both pictures.
            const QRect hints(0, 0, std::min(partAtStart, part->x()), bar->height());
            QCOMPARE(bar->grab().toImage().copy(hints), atStart.copy(hints));
        }
    }

    // A document of UTF-8 text art is saved as UTF-8, with its byte order mark, by Save and
    // Save As; a code page 437 file opened after it is saved as its bytes.
    void utf8ArtSavedAsUtf8()
    {
        const QString path = FDir + QStringLiteral("box-utf8.nfo");
        TScratch::writeFile(path, kMark + kBoxUtf8);
        auto window = makeWindow();
        window->OpenDocument(path);
        // In memory the document is one byte per cell without the mark, whatever the file's
        // encoding was. The form on disk is made again when saving.
        QCOMPARE(window->document()->text(), kBoxCells);
        trigger(*window, "actionSave");
        QCOMPARE(TScratch::readFile(path), kMark + kBoxUtf8);

        // Position 1 is right after the first corner, so the inserted cell must come out as the
        // second character of the UTF-8 file.
        window->textArea()->setCursorPosition(1);
        window->textArea()->replaceSelection("\xDB");
        TDialogSeams::queueFileName(FSaved);
        trigger(*window, "actionSaveAs");
        QCOMPARE(TScratch::readFile(FSaved),
                 kMark + QString(QStringLiteral(u"┌█─┐\r\n└─┘")).toUtf8());

        const QString cp437 = FDir + QStringLiteral("box.nfo");
        TScratch::writeFile(cp437, kBoxCells);
        window->OpenDocument(cp437);
        trigger(*window, "actionSave");
        // Neither the mark nor the conversion may carry over: the encoding belongs to the document
        // that was loaded, not to the window.
        QCOMPARE(TScratch::readFile(cp437), kBoxCells);
    }

    void aFailedSaveKeepsTheOldFileAndTheFlag()
    {
        const QString path = FDir + QStringLiteral("big.nfo");
        TScratch::writeFile(path, "old");
        auto window = makeWindow();
        window->OpenDocument(path);
        // 200000 bytes are well beyond the 65536 allowed below, so the save cannot succeed. An
        // "old" file that short would show at once if it had been partly overwritten.
        window->textArea()->replaceSelection(QByteArray(200000, '\xB1'));

        const TSeen error = TModalAnswer::messageBox(QMessageBox::Ok);
        {
            // The limit lasts as long as this object, so the braces keep it to the save alone. The
            // check after it makes the test stop here if the limit could not be set.
            TFileSizeLimit full(65536);
            QVERIFY(full.isActive());
            trigger(*window, "actionSave");
        }

        QVERIFY(disarm(error));
        QCOMPARE(error->objectName, QStringLiteral("errorBox"));
        QCOMPARE(error->title, QStringLiteral("Ostreva Kelvane"));
        QVERIFY2(error->text.contains(path), qPrintable(error->text));
        QCOMPARE(TScratch::readFile(path), QByteArray("old"));
        QVERIFY(window->isModified());
        QCOMPARE(window->fileName(), path);
    }

    void aFailedSaveAsKeepsNameAndFlag()
    {
        auto window = makeWindow();
        enterState(*window, true, true);
        window->textArea()->replaceSelection(QByteArray(200000, '\xB2'));
        const QString target = FDir + QStringLiteral("new.nfo");
        TDialogSeams::queueFileName(target);
        // The target does not exist, so no replace question comes in between and this answer goes
        // to the error box.
        TDialogSeams::queueAnswer(QMessageBox::Ok); // the error box
        {
            TFileSizeLimit full(65536);
            QVERIFY(full.isActive());
            trigger(*window, "actionSaveAs");
        }
        const QList<TDialogSeams::TShown> shown = TDialogSeams::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(1).objectName, QStringLiteral("errorBox"));
        QVERIFY2(shown.at(1).text.contains(target), qPrintable(shown.at(1).text));
        // A failed save may not leave a partly written file under the new name.
        QVERIFY(!QFile::exists(target));
        // The window takes the new name only with a successful save; here it still has the old
        // one.
        QCOMPARE(window->fileName(), FDocA);
        QVERIFY(window->isModified());
    }

    void aFailedLoadKeepsTheDocument()
    {
        auto window = makeWindow();
        enterState(*window, true, true);
        TDialogSeams::queueAnswer(QMessageBox::No);
        window->OpenDocument(FDocA); // a real load: the edit is gone again
        QCOMPARE(window->document()->text(), TScratch::readFile(FDocA));
        window->textArea()->replaceSelection("z");
        // The "z" makes the text differ from the file, as checked below. A failed load that
        // emptied the text or read the old file again would therefore be noticed.
        const QByteArray changed = window->document()->text();
        QVERIFY(changed != TScratch::readFile(FDocA));

        const QString missing = FDir + QStringLiteral("missing.nfo");
        KELVANE_VERIFY_THROWS_NAMING(window->OpenDocument(missing), missing);
        QCOMPARE(window->document()->text(), changed);
        QCOMPARE(window->fileName(), FDocA);
        QVERIFY(window->isModified());
        TDialogSeams::clear(); // the reload asked no prompt: the document was not modified
    }

    void dropOpensTheFirstLocalFile()
    {
        auto window = makeWindow();
        enterState(*window, false, false);
        QMimeData mime;
        // Two local files and a web address. FDocA after FDocB shows that the first one is taken
        // and not the last.
        mime.setUrls({QUrl::fromLocalFile(FDocB), QUrl::fromLocalFile(FDocA),
                      QUrl(QStringLiteral("https://example.invalid/c.nfo"))});
        dropOnWindow(*window, mime);
        // Polled, because the file need not be open yet when the drop returns.
        QTRY_COMPARE(window->fileName(), FDocB);
        // The file has LF line breaks on disk; in the document they are CR LF.
        QCOMPARE(window->document()->text(), QByteArray("second\r\ndocument\r\n"));
        QVERIFY(!window->isModified());
    }

    // A folder cannot be loaded: the error names it and the document stays as it was.
    void aDroppedFolderKeepsTheDocument()
    {
        auto window = makeWindow();
        enterState(*window, true, true);
        const QByteArray text = window->document()->text();
        // The two answers are used in this order. No to the prompt lets the load go ahead, and it
        // is the load that then fails.
        TDialogSeams::queueAnswer(QMessageBox::No); // the save prompt
        TDialogSeams::queueAnswer(QMessageBox::Ok); // the error box
        QMimeData mime;
        // The trailing separator is taken off, so that the error text can be searched for the
        // plain folder path.
        const QString folder = FDir.chopped(1);
        mime.setUrls({QUrl::fromLocalFile(folder)});
        dropOnWindow(*window, mime);
        // Both answers used up means that the prompt and the error box have been shown, so the
        // checks can begin.
        QTRY_COMPARE(TDialogSeams::pendingAnswers(), 0);
        const QList<TDialogSeams::TShown> shown = TDialogSeams::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(1).objectName, QStringLiteral("errorBox"));
        QVERIFY2(shown.at(1).text.contains(folder), qPrintable(shown.at(1).text));
        QCOMPARE(window->document()->text(), text);
        QCOMPARE(window->fileName(), FDocA);
        QVERIFY(window->isModified());
    }

    void dropWithCancelOpensNothing()
    {
        auto window = makeWindow();
        enterState(*window, true, true);
        TDialogSeams::queueAnswer(QMessageBox::Cancel);
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(FDocB)});
        dropOnWindow(*window, mime);
        // Waits for the prompt to be answered. Without this, the unchanged name below would pass
        // even before the drop had been handled.
        QTRY_COMPARE(TDialogSeams::pendingAnswers(), 0);
        QCOMPARE(shownDialogs(), QStringList {QStringLiteral("savePrompt")});
        QCOMPARE(window->fileName(), FDocA);
        QVERIFY(window->isModified());
    }

    void closingAsksAndCancelKeepsTheWindowOpen()
    {
        auto window = makeWindow();
        window->show();
        enterState(*window, true, true);
        TDialogSeams::queueAnswer(QMessageBox::Cancel);
        // close() returns false when the window refuses. The window was shown first, so that the
        // visibility checks have something to tell.
        QVERIFY(!window->close());
        QCOMPARE(shownDialogs(), QStringList {QStringLiteral("savePrompt")});
        QVERIFY(window->isVisible());

        // The same window again, this time answered No: it closes without saving and is asked just
        // once more.
        TDialogSeams::queueAnswer(QMessageBox::No);
        QVERIFY(window->close());
        QCOMPARE(shownDialogs(), QStringList {QStringLiteral("savePrompt")});
        QVERIFY(!window->isVisible());
    }

    // Yes at closing, and the save fails: the window stays open and no closing step runs
    // (the instance is still counted).
    void aSaveThatFailsAtClosingKeepsTheWindowOpen()
    {
        auto window = makeWindow();
        window->show();
        enterState(*window, true, true);
        window->textArea()->replaceSelection(QByteArray(200000, '\xB0'));
        // Read while the window is open, so it can be compared after the refused close. The check
        // on "Instances=1" makes sure that there is a count to lose.
        const QByteArray counter = TScratch::readFile(FTemp + QStringLiteral("nfoinst.tmp"));
        QVERIFY(counter.contains("Instances=1"));
        TDialogSeams::queueAnswer(QMessageBox::Yes);
        TDialogSeams::queueAnswer(QMessageBox::Ok); // the error box
        {
            TFileSizeLimit full(65536);
            QVERIFY(full.isActive());
            // Closed inside the block, because the save that has to fail runs during this call.
            QVERIFY(!window->close());
        }
        const QList<TDialogSeams::TShown> shown = TDialogSeams::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(1).objectName, QStringLiteral("errorBox"));
        QVERIFY2(shown.at(1).text.contains(FDocA), qPrintable(shown.at(1).text));
        QVERIFY(window->isVisible());
        QVERIFY(window->isModified());
        QCOMPARE(TScratch::readFile(FDocA), QByteArray("first\r\ndocument"));
        QCOMPARE(TScratch::readFile(FTemp + QStringLiteral("nfoinst.tmp")), counter);

        // With the limit gone, the window is closed without saving, so that it does not ask again
        // when the test ends. The record of this last prompt is then taken and dropped.
        TDialogSeams::queueAnswer(QMessageBox::No);
        QVERIFY(window->close());
        TDialogSeams::takeShown();
    }

    void closingUnmodifiedAsksNothing()
    {
        auto window = makeWindow();
        window->show();
        // The window has its start-up text but no change by the user, so there is nothing to ask
        // about.
        QVERIFY(window->close());
        QCOMPARE(shownDialogs(), QStringList());
    }

    void anUnreadableCommandLineFileKeepsTheStartUpText()
    {
        const QString missing = FDir + QStringLiteral("not-there.nfo");
        // Queued before the start, since the error box comes up while startKelvane is still
        // running.
        TDialogSeams::queueAnswer(QMessageBox::Ok);
        const std::unique_ptr<TKelvane> window
            = startKelvane(TKelvaneFolders {TScratch::folder(QStringLiteral("program")),
                                            TScratch::folder(QStringLiteral("temp"))},
                           missing);
        const QList<TDialogSeams::TShown> shown = TDialogSeams::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.at(0).text.contains(missing));
        // The name of the file that failed is not kept, so the window is left in the state of a
        // start without a file.
        QVERIFY(window->fileName().isEmpty());
        QVERIFY(!window->isModified());
        QVERIFY(!window->document()->text().isEmpty());
    }

    void commandLineFileShowsWithoutPrompt()
    {
        const std::unique_ptr<TKelvane> window
            = startKelvane(TKelvaneFolders {TScratch::folder(QStringLiteral("program")),
                                            TScratch::folder(QStringLiteral("temp"))},
                           FDocB);
        // Loading over the start-up text raises no prompt, because that text does not count as an
        // unsaved change.
        QCOMPARE(shownDialogs(), QStringList());
        QCOMPARE(window->fileName(), FDocB);
        QVERIFY(!window->isModified());
        QCOMPARE(window->document()->text(), QByteArray("second\r\ndocument\r\n"));
    }
};

// Supplies main() and the application object, and runs the private slots as tests. The class with
// Q_OBJECT is defined in this source file, so the generated moc code has to be included after it.
QTEST_MAIN(TestDocumentCommands)
#include "tst_documentcommands.moc"
