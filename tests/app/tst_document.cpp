// SPDX-License-Identifier: GPL-3.0-or-later
// The document operations of the main window: open, drop, new, save, save as, the save
// prompt and closing, driven through the window's actions and its real dialogs.
#include "app/mKelvane.h"
#include "app/startup.h"
#include "app/textarea/textarea.h"
#include "common/modalanswer.h"
#include "common/filesizelimit.h"
#include "common/scratch.h"
#include "platform/errors.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMimeData>
#include <QTest>


namespace {

using TSeen = std::shared_ptr<TModalAnswer::TSeen>;

// The operations a row of stateTable can name. The switch there turns each one into an edit or a
// triggered action.
enum class TOp { Change, Open, New, Save, SaveAs };

// Disarms an answer that was only a guard against an unexpected dialog.
bool disarm(const TSeen &seen)
{
    // The record is shared with the code that answers the dialog, so the result tells whether the
    // dialog really appeared. Tests assert it either way: true for a dialog that had to show,
    // false for one that had to stay away.
    seen->armed = false;
    return seen->answered;
}

} // namespace

// Lets QTest keep a TOp in its data table, which stores values as QVariant. The macro has to stand
// outside the namespace that holds the enum.
Q_DECLARE_METATYPE(TOp)

class TestDocument : public QObject
{
    Q_OBJECT

    QString FDir;
    // Has a CRLF break and no final line break. The tests edit and save it, so init() writes it
    // anew.
    QString FDocA; // an existing document
    // Has bare LF breaks, so loading it also shows the conversion to CRLF: "second\ndocument\n"
    // appears as "second\r\ndocument\r\n" in the text area.
    QString FDocB; // another one

    std::unique_ptr<TKelvane> makeWindow()
    {
        const QString program = TScratch::folder(QStringLiteral("program"));
        const QString temp = TScratch::folder(QStringLiteral("temp"));
        return std::make_unique<TKelvane>(TKelvaneFolders { program, temp });
    }

    // Finds the action by its object name, so renaming an action in the window breaks these tests
    // at run time, not at compile time. Answers to dialogs must be set up before this call,
    // because the action runs, dialogs included, before trigger() returns. A failed QVERIFY2
    // leaves only this helper; the calling test goes on.
    static void trigger(TKelvane &window, const char *action)
    {
        auto *a = window.findChild<QAction *>(QLatin1String(action));
        QVERIFY2(a, action);
        a->trigger();
    }

    // Drops the data on the shown window, as the desktop does.
    static void dropOn(TKelvane &window, QMimeData &mime)
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPointF at(window.width() / 2, window.height() / 2);
        // A drop follows only an accepted drag enter, so both events are sent in that order. They
        // carry just a pointer to the data, which has to outlive them. The window may open the
        // file after the drop event has returned, hence the waiting checks in the callers.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
    }

    // Brings a fresh window into one of the four document states.
    void enterState(TKelvane &window, bool titled, bool modified)
    {
        // The file has to be opened before the edit: loading leaves the document unmodified, so
        // the reverse order would lose the modified state. The comparisons at the end make sure a
        // test doesn't start from a wrong state.
        if (titled)
            window.OpenDocument(FDocA);
        if (modified)
            window.textArea()->replaceSelection("x");
        QCOMPARE(window.fileName().isEmpty(), !titled);
        QCOMPARE(window.isModified(), modified);
    }

private slots:
    // QTest runs this before each test function and each data row, so a row that saves over a
    // document doesn't affect the next one.
    void init()
    {
        FDir = TScratch::folder(QStringLiteral("docs"));
        FDocA = FDir + QStringLiteral("a.nfo");
        FDocB = FDir + QStringLiteral("b.nfo");
        TScratch::writeFile(FDocA, "first\r\ndocument");
        TScratch::writeFile(FDocB, "second\ndocument\n");
    }

    void startsUntitledAndUnmodified()
    {
        auto window = makeWindow();
        QVERIFY(window->fileName().isEmpty());
        QVERIFY(!window->isModified());
        QVERIFY(!window->textArea()->text().isEmpty()); // the start-up text
        QCOMPARE(window->windowTitle(), QStringLiteral("Ostreva Kelvane"));
    }

    void stateTable_data()
    {
        QTest::addColumn<bool>("titled");
        QTest::addColumn<bool>("modified");
        // A row gives the starting state, the operation and the expected end state. The prompt is
        // expected only where Open or New would discard changes; Save and Save As go ahead without
        // asking.
        QTest::addColumn<TOp>("op");
        QTest::addColumn<bool>("prompted");
        // Holds short tokens instead of paths because QTest runs the data slot before init(), when
        // the paths for the coming row are not set yet. stateTable() translates them.
        QTest::addColumn<QString>("expectedName"); // "a", "b", "saved" or "" (untitled)
        QTest::addColumn<bool>("expectedModified");

        QTest::newRow("untitled: change") << false << false << TOp::Change << false << "" << true;
        QTest::newRow("untitled: open") << false << false << TOp::Open << false << "b" << false;
        QTest::newRow("untitled: new") << false << false << TOp::New << false << "" << false;
        QTest::newRow("untitled: save") << false << false << TOp::Save << false << "saved" << false;
        QTest::newRow("untitled: save as") << false << false << TOp::SaveAs << false << "saved"
                                           << false;
        QTest::newRow("untitled modified: change") << false << true << TOp::Change << false << ""
                                                   << true;
        QTest::newRow("untitled modified: open") << false << true << TOp::Open << true << "b"
                                                 << false;
        QTest::newRow("untitled modified: new") << false << true << TOp::New << true << ""
                                                << false;
        QTest::newRow("untitled modified: save") << false << true << TOp::Save << false << "saved"
                                                 << false;
        QTest::newRow("titled: change") << true << false << TOp::Change << false << "a" << true;
        QTest::newRow("titled: open") << true << false << TOp::Open << false << "b" << false;
        QTest::newRow("titled: new") << true << false << TOp::New << false << "" << false;
        QTest::newRow("titled: save") << true << false << TOp::Save << false << "a" << false;
        QTest::newRow("titled: save as") << true << false << TOp::SaveAs << false << "saved"
                                         << false;
        QTest::newRow("titled modified: open") << true << true << TOp::Open << true << "b"
                                               << false;
        QTest::newRow("titled modified: new") << true << true << TOp::New << true << "" << false;
        QTest::newRow("titled modified: save") << true << true << TOp::Save << false << "a"
                                               << false;
        QTest::newRow("titled modified: save as") << true << true << TOp::SaveAs << false
                                                  << "saved" << false;
    }
    void stateTable()
    {
        QFETCH(bool, titled);
        QFETCH(bool, modified);
        QFETCH(TOp, op);
        QFETCH(bool, prompted);
        QFETCH(QString, expectedName);
        QFETCH(bool, expectedModified);

        auto window = makeWindow();
        enterState(*window, titled, modified);
        // The target for whichever row goes through the save dialog.
        const QString saved = FDir + QStringLiteral("saved.nfo");
        // The prompt is answered "No" (go on without saving) if it shows.
        const TSeen prompt = TModalAnswer::messageBox(QMessageBox::No);
        TSeen dialog;
        switch (op) {
        case TOp::Change:
            window->textArea()->replaceSelection("y");
            break;
        case TOp::Open:
            // Set up before the trigger, as the dialog opens while the action is still running.
            dialog = TModalAnswer::fileDialog(FDocB);
            trigger(*window, "actionOpen");
            break;
        case TOp::New:
            trigger(*window, "mmiNew");
            break;
        case TOp::Save:
            // A titled document is saved under its own name, so no dialog answer is prepared and
            // the pointer stays null. The check after the switch then skips it.
            if (!titled)
                dialog = TModalAnswer::fileDialog(saved);
            trigger(*window, "mmiSave");
            break;
        case TOp::SaveAs:
            dialog = TModalAnswer::fileDialog(saved);
            trigger(*window, "mmiSaveAs");
            break;
        }
        // Catches both mistakes, a prompt that is missing and one that shows without need.
        QCOMPARE(disarm(prompt), prompted);
        if (dialog)
            QVERIFY(disarm(dialog));

        // The empty token ends in an empty QString, which is what fileName() returns for an
        // untitled document.
        const QString expectedPath = expectedName == QLatin1String("a") ? FDocA
                : expectedName == QLatin1String("b")                    ? FDocB
                : expectedName == QLatin1String("saved")                ? saved
                                                                        : QString();
        QCOMPARE(window->fileName(), expectedPath);
        QCOMPARE(window->isModified(), expectedModified);
        // The bytes on disk must equal text() exactly, so the text area already holds the CRLF
        // breaks that are written to the file.
        if (op == TOp::Save || op == TOp::SaveAs)
            QCOMPARE(TScratch::readFile(expectedPath), window->textArea()->text());
        // New leaves an empty text, unlike a fresh window, which shows its start-up text while
        // also being untitled.
        if (op == TOp::New)
            QVERIFY(window->textArea()->text().isEmpty());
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
        // Cancel lets the test read the prompt and then check that the refused New changed neither
        // name nor flag.
        const TSeen prompt = TModalAnswer::messageBox(QMessageBox::Cancel);
        trigger(*window, "mmiNew");
        QVERIFY(disarm(prompt));
        QCOMPARE(prompt->title, QStringLiteral("Ostreva Kelvane"));
        const QString expected = titled
                ? QStringLiteral("The current file was changed and is not saved yet.\r\n\r\n")
                        + FDocA + QStringLiteral("\r\n\r\nDo you want to save now?")
                : QStringLiteral("The current file was changed and is not saved yet."
                                 "\r\n\r\nDo you want to save now?");
        QCOMPARE(prompt->text, expected);
        // The label of a standard button depends on the style and translation, so it is read from
        // a message box built only for this comparison and not shown.
        QCOMPARE(prompt->defaultButton, QMessageBox(QMessageBox::NoIcon, QString(), QString(),
                                                    QMessageBox::Yes)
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
        // Taken after the edit, so the comparison below would notice both a cleared text and a
        // lost change.
        const QByteArray text = window->textArea()->text();
        const TSeen prompt = TModalAnswer::messageBoxEscape();
        trigger(*window, "mmiNew");
        QVERIFY(disarm(prompt));
        QCOMPARE(window->textArea()->text(), text);
        QVERIFY(window->isModified());
    }

    // One Open leads through two dialogs: Yes in the prompt starts a save, and the untitled
    // document needs a name for it. Cancelling there has to stop the whole chain, so no answer for
    // an open dialog is prepared.
    void yesOnUntitledAsksForANameAndCancelAbandonsTheOpen()
    {
        auto window = makeWindow();
        enterState(*window, false, true);
        const TSeen prompt = TModalAnswer::messageBox(QMessageBox::Yes);
        // An empty file name stands for Cancel in the file dialog.
        const TSeen saveDialog = TModalAnswer::fileDialog(QString()); // cancel
        trigger(*window, "actionOpen");
        QVERIFY(disarm(prompt));
        QVERIFY(disarm(saveDialog));
        QCOMPARE(saveDialog->objectName, QStringLiteral("sdNFOFile"));
        QCOMPARE(saveDialog->title, QStringLiteral("save...nfo.file"));
        QCOMPARE(saveDialog->initialFile, QString());
        QVERIFY(window->fileName().isEmpty());
        QVERIFY(window->isModified());
    }

    void yesOnTitledSavesAndIsNotAskedAgain()
    {
        auto window = makeWindow();
        enterState(*window, true, true);
        const TSeen prompt = TModalAnswer::messageBox(QMessageBox::Yes);
        // The titled document is saved without a name dialog, so the next dialog is the one for
        // opening. Cancelling it must not undo the save, which the checks on the file and the flag
        // confirm.
        const TSeen openDialog = TModalAnswer::fileDialog(QString()); // cancel the Open
        trigger(*window, "actionOpen");
        QVERIFY(disarm(prompt));
        QVERIFY(disarm(openDialog));
        QCOMPARE(openDialog->title, QStringLiteral("open...nfo.file"));
        QCOMPARE(openDialog->initialFile, QStringLiteral("a.nfo"));
        QCOMPARE(TScratch::readFile(FDocA), window->textArea()->text());
        QVERIFY(!window->isModified());

        // After the save nothing is left to lose, so this prompt is a guard that must stay
        // unanswered. The open dialog still appears and needs its own answer.
        const TSeen again = TModalAnswer::messageBox(QMessageBox::Cancel);
        const TSeen newDialog = TModalAnswer::fileDialog(QString());
        trigger(*window, "actionOpen");
        QVERIFY(!disarm(again));
        disarm(newDialog);
    }

    void saveWritesCrLfAndKeepsEveryOtherByte()
    {
        // Holds each kind of line break once, LF, CR and CRLF, in 30 bytes. The loop adds the 254
        // byte values other than CR and LF, the zero byte among them, for 284 bytes in total.
        QByteArray original = "line one\nline two\rline three\r\n";
        for (int b = 0; b < 256; ++b)
            if (b != '\r' && b != '\n')
                original.append(char(b));
        const QString path = FDir + QStringLiteral("bytes.nfo");
        TScratch::writeFile(path, original); // no final line break

        auto window = makeWindow();
        window->OpenDocument(path);
        window->textArea()->replaceSelection("\xDB");
        trigger(*window, "mmiSave");
        QVERIFY(!window->isModified());

        QByteArray expected = original;
        // CRLF has to be reduced first. If single CRs went first, "a\r\nb" would become "a\n\nb"
        // and end with two breaks. The lone LF and the lone CR grow by one byte each, so 284 bytes
        // become 286.
        expected.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
        QByteArray saved = TScratch::readFile(path);
        // The byte typed into the document is the only addition: 287 against 286.
        QCOMPARE(saved.size(), expected.size() + 1);
        // Take out the inserted byte, wherever the caret was.
        qsizetype at = 0;
        // Stops at the first difference, or at the end of expected, where saved still has one byte
        // more. If the caret stood just before the \xDB already in the data, the scan stops on the
        // second of the two equal bytes, and removing either gives the same result.
        while (at < expected.size() && saved[at] == expected[at])
            ++at;
        QCOMPARE(saved[at], '\xDB');
        saved.remove(at, 1);
        QCOMPARE(saved, expected);
    }

    void aFailedSaveKeepsTheOldFileAndTheFlag()
    {
        const QString path = FDir + QStringLiteral("big.nfo");
        TScratch::writeFile(path, "old");
        auto window = makeWindow();
        window->OpenDocument(path);
        // Makes the document larger than the 65536 bytes allowed below, so the write has to fail.
        window->textArea()->replaceSelection(QByteArray(200000, '\xB1'));

        const TSeen error = TModalAnswer::messageBox(QMessageBox::Ok);
        {
            // The limit object lives only in this block, so it is gone before the checks that
            // follow.
            TFileSizeLimit full(65536);
            QVERIFY(full.isActive());
            trigger(*window, "mmiSave");
        }

        QVERIFY(disarm(error));
        QCOMPARE(error->objectName, QStringLiteral("errorBox"));
        QCOMPARE(error->title, QStringLiteral("Ostreva Kelvane"));
        QVERIFY2(error->text.contains(path), qPrintable(error->text));
        // Writing straight into the target would have destroyed the old content before the
        // failure; it must still be complete.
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
        // Two dialogs follow one another: first the choice of the name, then the error box once
        // writing has failed.
        const TSeen dialog = TModalAnswer::fileDialog(target);
        const TSeen error = TModalAnswer::messageBox(QMessageBox::Ok);
        {
            TFileSizeLimit full(65536);
            QVERIFY(full.isActive());
            trigger(*window, "mmiSaveAs");
        }
        QVERIFY(disarm(dialog));
        QVERIFY(disarm(error));
        QVERIFY2(error->text.contains(target), qPrintable(error->text));
        // A failed save must not leave a partial file under the new name, and the document keeps
        // the name it had before.
        QVERIFY(!QFile::exists(target));
        QCOMPARE(window->fileName(), FDocA);
        QVERIFY(window->isModified());
    }

    void aFailedLoadKeepsTheDocument()
    {
        auto window = makeWindow();
        enterState(*window, true, true);
        const QByteArray text = window->textArea()->text();
        const QString missing = FDir + QStringLiteral("missing.nfo");
        // The result of this guard is not checked, so the test holds whether or not OpenDocument
        // asks before the reload.
        const TSeen prompt = TModalAnswer::messageBox(QMessageBox::No);
        window->OpenDocument(FDocA); // reload: a real open
        disarm(prompt);
        // Makes the document modified again after the reload, so the test can see whether a failed
        // load clears the flag.
        window->textArea()->replaceSelection("z");
        const QByteArray changed = window->textArea()->text();

        try {
            // OpenDocument reports failure by throwing. QFAIL is reached only if it returns
            // normally.
            window->OpenDocument(missing);
            QFAIL("loading a missing file should fail");
        } catch (const TKelvaneError &error) {
            QVERIFY(error.message().contains(missing));
        }
        // The text must match the state after the last edit, so the load may replace the document
        // only once the file has been read.
        QCOMPARE(window->textArea()->text(), changed);
        QCOMPARE(window->fileName(), FDocA);
        QVERIFY(window->isModified());
        Q_UNUSED(text);
    }

    void dropOpensTheFirstLocalFile()
    {
        auto window = makeWindow();
        enterState(*window, false, false);
        QMimeData mime;
        // FDocB comes first on purpose: a window that took the last entry or sorted the names
        // would not end up with it. The web address checks that a mixed list is accepted.
        mime.setUrls({ QUrl::fromLocalFile(FDocB), QUrl::fromLocalFile(FDocA),
                       QUrl(QStringLiteral("https://example.invalid/c.nfo")) });
        dropOn(*window, mime);
        QTRY_COMPARE(window->fileName(), FDocB);
        QCOMPARE(window->textArea()->text(), QByteArray("second\r\ndocument\r\n"));
        QVERIFY(!window->isModified());
    }

    void dropWithCancelOpensNothing()
    {
        auto window = makeWindow();
        enterState(*window, true, true);
        const TSeen prompt = TModalAnswer::messageBox(QMessageBox::Cancel);
        QMimeData mime;
        mime.setUrls({ QUrl::fromLocalFile(FDocB) });
        dropOn(*window, mime);
        // Waits for the prompt, which may appear only after the drop event has been handled.
        QTRY_VERIFY(prompt->answered);
        QCOMPARE(window->fileName(), FDocA);
        QVERIFY(window->isModified());
    }

    void closingAsksAndCancelKeepsTheWindowOpen()
    {
        auto window = makeWindow();
        window->show();
        enterState(*window, true, true);
        const TSeen cancel = TModalAnswer::messageBox(QMessageBox::Cancel);
        // close() returns false when the window refuses the close event, which is how Cancel shows
        // up here.
        QVERIFY(!window->close());
        QVERIFY(disarm(cancel));
        QVERIFY(window->isVisible());

        // Cancel kept the changes, so the second attempt asks again. No closes the window without
        // saving.
        const TSeen no = TModalAnswer::messageBox(QMessageBox::No);
        QVERIFY(window->close());
        QVERIFY(disarm(no));
        QVERIFY(!window->isVisible());
    }

    void closingUnmodifiedAsksNothing()
    {
        auto window = makeWindow();
        window->show();
        // Would answer Cancel if a prompt appeared, so an unwanted one makes close() return false
        // instead of blocking the test.
        const TSeen guard = TModalAnswer::messageBox(QMessageBox::Cancel);
        QVERIFY(window->close());
        QVERIFY(!disarm(guard));
    }

    void anUnreadableCommandLineFileKeepsTheStartUpText()
    {
        const QString missing = FDir + QStringLiteral("not-there.nfo");
        // startKelvane() shows a message box for a file it cannot load, where OpenDocument() alone
        // throws. The window still comes up, untitled and unmodified.
        const TSeen error = TModalAnswer::messageBox(QMessageBox::Ok);
        TKelvaneWindows windows = startKelvane(
                TKelvaneFolders { TScratch::folder(QStringLiteral("program")),
                                  TScratch::folder(QStringLiteral("temp")) },
                missing);
        QVERIFY(disarm(error));
        QVERIFY(error->text.contains(missing));
        QVERIFY(windows.kelvane->fileName().isEmpty());
        QVERIFY(!windows.kelvane->isModified());
        QVERIFY(!windows.kelvane->textArea()->text().isEmpty());
    }

    void commandLineFileShowsWithoutPrompt()
    {
        // The start-up text does not count as a change, so replacing it with the given file must
        // not raise the save prompt.
        const TSeen guard = TModalAnswer::messageBox(QMessageBox::Cancel);
        TKelvaneWindows windows = startKelvane(
                TKelvaneFolders { TScratch::folder(QStringLiteral("program")),
                                  TScratch::folder(QStringLiteral("temp")) },
                FDocB);
        QVERIFY(!disarm(guard));
        QCOMPARE(windows.kelvane->fileName(), FDocB);
        QVERIFY(!windows.kelvane->isModified());
        QCOMPARE(windows.kelvane->textArea()->text(), QByteArray("second\r\ndocument\r\n"));
    }
};

// Creates a full QApplication, which the windows and dialogs in these tests need.
QTEST_MAIN(TestDocument)
#include "tst_document.moc"
