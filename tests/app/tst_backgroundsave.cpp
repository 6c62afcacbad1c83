// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a big document from the main window while the window goes on: Save returns at once
// and the event loop keeps turning while the file is written, the text takes edits meanwhile
// (the file holds the text at Save), a failure keeps the old file and the modified flag and
// is shown, and every command that needs the saved document (closing, Open, New, the
// prompt's Yes) waits for the write to end.
#include "app/palette/charsetpalette.h"
#include "app/textarea/textarea.h"
#include "common/filesizelimit.h"
#include "common/modalanswer.h"
#include "common/scratch.h"
#include "common/windowfixture.h"
#include "document/document.h"
#include "platform/gui/dialogseams.h"

#include <QAction>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace {

// Big enough to be written in the background (from 1 MiB on), in eight pieces of the copy.
constexpr qsizetype kBigSize = qsizetype(2) << 20;

// An edit the user makes on the window's text area.
using TEdit = std::function<void(TKelvane &)>;
// The text after an edit, from the text before it.
using TExpected = std::function<QByteArray(QByteArray)>;

// What follows a save at once.
enum class TNext { Close, Open, New, SaveAs };

QByteArray bigText()
{
    QByteArray line(78, '\xB1');
    line += "\r\n";
    QByteArray text;
    text.reserve(kBigSize);
    while (text.size() < kBigSize)
        text += line;
    return text;
}

// Counts the turns of the event loop, from its timers, while the document is being saved.
class TLoopWatch
{
public:
    explicit TLoopWatch(TDocument *document)
    {
        FTimer.setInterval(0);
        QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [this, document] {
            if (document->isSaving())
                ++FTurnsWhileSaving;
        });
        FTimer.start();
    }
    // Also read by a save's worker.
    int turnsWhileSaving() const { return FTurnsWhileSaving; }

private:
    QTimer FTimer;
    std::atomic<int> FTurnsWhileSaving = 0;
};

// Saves of the document take a while, as on a slow disk, without a file big enough to take
// that long: the worker stops once it has copied holdAt bytes of the text, until `until` holds
// (asked every millisecond on the worker's thread) or for at most mostMs. What the test does
// right after Save thus meets the save still running, with its copy not yet done.
void slowSaves(TDocument *document, std::function<bool()> until, int mostMs,
               qsizetype holdAt = kBigSize / 2)
{
    // Each save runs a copy of the hook, which holds its worker once.
    document->setSaveCopyHook(
        [until = std::move(until), mostMs, holdAt, held = false](qsizetype copied) mutable {
            if (held || copied < holdAt)
                return;
            held = true;
            const QDeadlineTimer deadline(mostMs);
            while (!until() && !deadline.hasExpired())
                QThread::msleep(1);
        });
}

// How long a save is held when the window's thread waits for it without turning its loop.
constexpr int kHeldWhileBlocked = 250;

} // namespace

Q_DECLARE_METATYPE(TEdit)
Q_DECLARE_METATYPE(TExpected)
Q_DECLARE_METATYPE(TNext)

class TestBackgroundSave : public QObject, public TWindowFixture
{
    Q_OBJECT

    QString FDocs;
    QString FPath; // the document, "old" on disk
    QString FOther;
    QByteArray FBig;

    // A shown window whose document is FPath with the big text in place of "old": titled,
    // modified, editable.
    std::unique_ptr<TKelvane> windowWithBigChange()
    {
        makeFolders();
        auto window = makeWindow();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("the window was not shown");
        window->OpenDocument(FPath);
        auto *readOnly = window->findChild<QAction *>(QStringLiteral("tbtToggleReadOnly"));
        if (readOnly->isChecked())
            readOnly->trigger();
        window->textArea()->setSelection(0, 3);
        window->textArea()->replaceSelection(FBig);
        return window;
    }

    static QString statusText(TKelvane &window)
    {
        return window.findChild<QStatusBar *>(QStringLiteral("sbarMain"))->currentMessage();
    }

private slots:
    void initTestCase() { FBig = bigText(); }

    void init()
    {
        FDocs = TScratch::folder(QStringLiteral("docs"));
        FPath = FDocs + QStringLiteral("a.nfo");
        FOther = FDocs + QStringLiteral("b.nfo");
        TScratch::writeFile(FPath, "old");
        TScratch::writeFile(FOther, "another document");
    }

    void cleanup() { verifyNoAnswerLeft(); }

    // Save returns before the file is written; the event loop turns meanwhile, the status
    // bar says what goes on, and the document takes its saved state once the file is whole.
    void saveReturnsAndTheLoopTurns()
    {
        const auto window = windowWithBigChange();
        QVERIFY(window->isModified());
        const TLoopWatch watch(window->document());
        // Held until the loop has turned: a save that kept the loop waiting fails below.
        slowSaves(
            window->document(), [&watch] { return watch.turnsWhileSaving() > 0; }, 10000);

        trigger(*window, "actionSave");
        QVERIFY(window->document()->isSaving());
        QCOMPARE(statusText(*window), QStringLiteral("Saving..."));
        QVERIFY(window->isModified());
        QTRY_VERIFY_WITH_TIMEOUT(!window->document()->isSaving(), 60000);

        QVERIFY(watch.turnsWhileSaving() > 0);
        QVERIFY(TScratch::readFile(FPath) == FBig);
        QVERIFY(!window->isModified());
        QCOMPARE(statusText(*window), QStringLiteral("Ready."));
        QCOMPARE(shownDialogs(), QStringList());
    }

    void editsGoOnDuringTheSave_data()
    {
        QTest::addColumn<TEdit>("edit");
        // The text after the edit, from the text at Save ("ab" at the start, the caret at 5,
        // "cd" at 10 undone).
        QTest::addColumn<TExpected>("expected");
        const QByteArray typed = "keys typed at once, none lost";
        QTest::newRow("typing") << TEdit([typed](TKelvane &window) {
            QTest::keyClicks(window.textArea(), QString::fromLatin1(typed));
        }) << TExpected([typed](QByteArray text) { return text.insert(5, typed); });
        QTest::newRow("Backspace") << TEdit([](TKelvane &window) {
            QTest::keyClick(window.textArea(), Qt::Key_Backspace);
        }) << TExpected([](QByteArray text) { return text.remove(4, 1); });
        QTest::newRow("Delete") << TEdit([](TKelvane &window) {
            QTest::keyClick(window.textArea(), Qt::Key_Delete);
        }) << TExpected([](QByteArray text) { return text.remove(5, 1); });
        QTest::newRow("paste") << TEdit([](TKelvane &window) {
            QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
            QTest::keyClick(window.textArea(), Qt::Key_V, Qt::ControlModifier);
        }) << TExpected([](QByteArray text) { return text.insert(5, "pasted"); });
        QTest::newRow("cut") << TEdit([](TKelvane &window) {
            window.textArea()->setSelection(0, 10);
            QTest::keyClick(window.textArea(), Qt::Key_X, Qt::ControlModifier);
        }) << TExpected([](QByteArray text) { return text.remove(0, 10); });
        QTest::newRow("undo") << TEdit([](TKelvane &window) {
            QTest::keyClick(window.textArea(), Qt::Key_Z, Qt::ControlModifier);
        }) << TExpected([](QByteArray text) { return text.remove(0, 2); });
        QTest::newRow("redo") << TEdit([](TKelvane &window) {
            QTest::keyClick(window.textArea(), Qt::Key_Y, Qt::ControlModifier);
        }) << TExpected([](QByteArray text) { return text.insert(10, "cd"); });
        QTest::newRow("the character palette") << TEdit([](TKelvane &window) {
            window.findChild<TCharsetPalette *>(QStringLiteral("pmCharset"))->choose(0xB2);
        }) << TExpected([](QByteArray text) { return text.insert(5, '\xB2'); });
    }

    // While the file is written the text takes every edit at once; the file holds the text as
    // it was when Save was chosen, the document stays modified after the save, and the next
    // save writes the edited text.
    void editsGoOnDuringTheSave()
    {
        QFETCH(TEdit, edit);
        QFETCH(TExpected, expected);
        const auto window = windowWithBigChange();
        TTextArea *area = window->textArea();
        area->setFocus();
        area->setCursorPosition(0);
        QTest::keyClicks(area, QStringLiteral("ab")); // to undo
        area->setCursorPosition(10);
        QTest::keyClicks(area, QStringLiteral("cd")); // to do again
        QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
        area->setCursorPosition(5);
        // Bytes of its own: sharing the document's would let its edits copy them first.
        const TTextBuffer &buffer = window->document()->buffer();
        const QByteArray saved(buffer.data(), buffer.size());
        QVERIFY(saved == "ab" + FBig);
        // The worker is held before it copies anything until the edit is made: the edit's
        // bytes are all still to be written.
        std::atomic<bool> edited = false;
        slowSaves(
            window->document(), [&edited] { return edited.load(); }, 10000, 0);

        trigger(*window, "actionSave");
        QVERIFY(window->document()->isSaving());
        edit(*window);
        QVERIFY(window->document()->isSaving());
        QVERIFY(window->document()->text() == expected(saved));
        edited = true;
        QTRY_VERIFY_WITH_TIMEOUT(!window->document()->isSaving(), 60000);
        QVERIFY(TScratch::readFile(FPath) == saved);
        QVERIFY(window->isModified());
        QVERIFY(window->document()->text() == expected(saved));

        trigger(*window, "actionSave");
        QTRY_VERIFY_WITH_TIMEOUT(!window->document()->isSaving(), 60000);
        QVERIFY(TScratch::readFile(FPath) == expected(saved));
        QVERIFY(!window->isModified());
    }

    void aFailedBackgroundSave_data()
    {
        QTest::addColumn<bool>("saveAs");
        QTest::newRow("Save") << false;
        QTest::newRow("Save As") << true;
    }

    // The disk is full for the worker's write: the old file stays whole, no new one appears,
    // the message names the file and the reason, and name and modified flag stay.
    void aFailedBackgroundSave()
    {
        QFETCH(bool, saveAs);
        const auto window = windowWithBigChange();
        const QString target = saveAs ? FDocs + QStringLiteral("new.nfo") : FPath;
        {
            const TFileSizeLimit full(65536);
            QVERIFY(full.isActive());
            if (saveAs)
                TDialogSeams::queueFileName(target);
            TDialogSeams::queueAnswer(QMessageBox::Ok); // the error box
            trigger(*window, saveAs ? "actionSaveAs" : "actionSave");
            QVERIFY(window->document()->isSaving());
            QTRY_VERIFY_WITH_TIMEOUT(!window->document()->isSaving(), 60000);
        }
        const QList<TDialogSeams::TShown> shown = TDialogSeams::takeShown();
        QCOMPARE(shown.size(), saveAs ? 2 : 1);
        QCOMPARE(shown.last().objectName, QStringLiteral("errorBox"));
        QVERIFY2(shown.last().text.contains(target), qPrintable(shown.last().text));
        const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
        QVERIFY2(shown.last().text.contains(reason), qPrintable(shown.last().text));
        QCOMPARE(TScratch::readFile(FPath), QByteArray("old"));
        QCOMPARE(TScratch::rawNames(QFile::encodeName(FDocs)),
                 (QList<QByteArray> {"a.nfo", "b.nfo"}));
        QCOMPARE(window->fileName(), FPath);
        QVERIFY(window->isModified());
        QVERIFY(statusText(*window) != QStringLiteral("Saving..."));
    }

    void whatFollowsWaits_data()
    {
        QTest::addColumn<TNext>("next");
        QTest::newRow("closing") << TNext::Close;
        QTest::newRow("Open") << TNext::Open;
        QTest::newRow("New") << TNext::New;
        QTest::newRow("Save As") << TNext::SaveAs;
    }

    // A command right after Save waits for the file to be written: the document is saved
    // by then, so no prompt is asked, and the command goes on with the saved document.
    void whatFollowsWaits()
    {
        QFETCH(TNext, next);
        const auto window = windowWithBigChange();
        slowSaves(
            window->document(), [] { return false; }, kHeldWhileBlocked);
        trigger(*window, "actionSave");
        QVERIFY(window->document()->isSaving());

        // A save prompt now would ask about changes already being saved: it is answered
        // Cancel, so that the test fails instead of waiting for a user.
        const auto prompt = TModalAnswer::messageBox(QMessageBox::Cancel);
        const QString copy = FDocs + QStringLiteral("copy.nfo");
        switch (next) {
        case TNext::Close:
            QVERIFY(window->close());
            QCOMPARE(shownDialogs(), QStringList());
            break;
        case TNext::Open:
            TDialogSeams::queueFileName(FOther);
            trigger(*window, "actionOpen");
            QCOMPARE(shownDialogs(), QStringList {QStringLiteral("odNFOFile")});
            QCOMPARE(window->fileName(), FOther);
            break;
        case TNext::New:
            trigger(*window, "actionNew");
            QCOMPARE(shownDialogs(), QStringList());
            QVERIFY(window->fileName().isEmpty());
            break;
        case TNext::SaveAs:
            TDialogSeams::queueFileName(copy);
            trigger(*window, "actionSaveAs");
            QTRY_VERIFY_WITH_TIMEOUT(!window->document()->isSaving(), 60000);
            QVERIFY(TScratch::readFile(copy) == FBig);
            QCOMPARE(window->fileName(), copy);
            break;
        }
        prompt->armed = false;
        QVERIFY(!prompt->answered);
        QVERIFY(!window->document()->isSaving());
        QVERIFY(TScratch::readFile(FPath) == FBig);
        QVERIFY(!window->isModified());
    }

    // Closing waits for a save that then fails: the failure is shown first, then the prompt
    // asks about the changes that are still not saved.
    void closingAfterASaveThatFails()
    {
        const auto window = windowWithBigChange();
        slowSaves(
            window->document(), [] { return false; }, kHeldWhileBlocked);
        const TFileSizeLimit full(65536);
        QVERIFY(full.isActive());
        trigger(*window, "actionSave");
        QVERIFY(window->document()->isSaving());
        TDialogSeams::queueAnswer(QMessageBox::Ok); // the error box
        TDialogSeams::queueAnswer(QMessageBox::Cancel); // the prompt
        QVERIFY(!window->close());
        QCOMPARE(shownDialogs(),
                 (QStringList {QStringLiteral("errorBox"), QStringLiteral("savePrompt")}));
        QVERIFY(window->isVisible());
        QVERIFY(window->isModified());
        QCOMPARE(TScratch::readFile(FPath), QByteArray("old"));
    }

    void theSavePromptWaitsForItsWrite_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("the write succeeds") << false;
        QTest::newRow("the write fails") << true;
    }

    // Yes in the prompt writes the big document before New goes on; the window paints
    // meanwhile. A failed write stops New and leaves the document as it was.
    void theSavePromptWaitsForItsWrite()
    {
        QFETCH(bool, fails);
        const auto window = windowWithBigChange();
        const QByteArray text = window->document()->text();
        const TLoopWatch watch(window->document());
        // Held until the loop has turned: a wait that kept the loop still fails below.
        slowSaves(
            window->document(), [&watch] { return watch.turnsWhileSaving() > 0; }, 10000);
        TDialogSeams::queueAnswer(QMessageBox::Yes);
        if (fails)
            TDialogSeams::queueAnswer(QMessageBox::Ok); // the error box
        {
            std::optional<TFileSizeLimit> full;
            if (fails)
                full.emplace(65536);
            trigger(*window, "actionNew");
        }
        QVERIFY(!window->document()->isSaving());
        QVERIFY(watch.turnsWhileSaving() > 0);
        if (fails) {
            QCOMPARE(shownDialogs(),
                     (QStringList {QStringLiteral("savePrompt"), QStringLiteral("errorBox")}));
            QCOMPARE(TScratch::readFile(FPath), QByteArray("old"));
            QVERIFY(window->document()->text() == text);
            QCOMPARE(window->fileName(), FPath);
            QVERIFY(window->isModified());
        } else {
            QCOMPARE(shownDialogs(), QStringList {QStringLiteral("savePrompt")});
            QVERIFY(TScratch::readFile(FPath) == text);
            QVERIFY(window->document()->text().isEmpty());
            QVERIFY(window->fileName().isEmpty());
            QVERIFY(!window->isModified());
        }
    }
};

QTEST_MAIN(TestBackgroundSave)
#include "tst_backgroundsave.moc"
