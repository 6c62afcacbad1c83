// SPDX-License-Identifier: GPL-3.0-or-later
// Code page 437 art that was read as Windows-1252 and saved as UTF-8, through the real window:
// the status bar offers to show it repaired, the offer's button (by mouse and by keyboard)
// shows the art as opening the original file shows it, and a save asks which bytes to write.
#include "app/mKelvane.h"
#include "app/textarea/textarea.h"
#include "common/artfixtures.h"
#include "common/modalanswer.h"
#include "common/namedchild.h"
#include "common/scratch.h"
#include "common/windowfixture.h"
#include "document/document.h"
#include "platform/gui/dialogseams.h"
#include "platform/textencoding.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace {

// Code page 437 art: half and full blocks, shades, a double frame round a name.
const QByteArray kArt = QByteArrayLiteral(" \xDC\xDC\xDC\xDC   \xDC\xDC\xDC\xDC\r\n"
                                          "\xDB\xDB\xDF\xDF\xDB\xDB \xDB\xDB\xB2\xB1\xB0\r\n"
                                          "\xC9\xCD\xCD\xCD\xCD\xCD\xBB\r\n"
                                          "\xBA Ada \xBA\r\n"
                                          "\xC8\xCD\xCD\xCD\xCD\xCD\xBC\r\n");

using TArtFixtures::misreadAsUtf8;

enum class TClick { Mouse, Keyboard, Mnemonic };
enum class TAnswer { Repaired, KeepFile, Escape };

} // namespace

Q_DECLARE_METATYPE(TClick)
Q_DECLARE_METATYPE(TAnswer)

class TestRepairOffer : public QObject, public TWindowFixture
{
    Q_OBJECT

    QString FDocs;

    QToolButton *offer() { return child<QToolButton>(QStringLiteral("sbtShowRepaired")); }
    // The button is made when a file is first offered the repair.
    bool offerShown()
    {
        const auto *button = FWindow->findChild<QToolButton *>(QStringLiteral("sbtShowRepaired"));
        return button && button->isVisible();
    }

    // The text as the window shows it, without the caret.
    QImage shownText()
    {
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        FWindow->textArea()->viewport()->repaint();
        return FWindow->textArea()->viewport()->grab().toImage().convertToFormat(
            QImage::Format_RGB32);
    }

    QString encodingWord()
    {
        auto *label = FWindow->findChild<QLabel *>(QStringLiteral("lbEncoding"));
        return label && label->isVisibleTo(FWindow.get()) ? label->text() : QString();
    }

private slots:
    void init()
    {
        FDocs = TScratch::folder(QStringLiteral("docs"));
        FWindow = makeWindow();
        QVERIFY(showActive());
    }

    void cleanup()
    {
        verifyNoAnswerLeft();
        closeWindow();
    }

    void offeredShownAndSaved_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<TClick>("click");
        QTest::addColumn<TAnswer>("answer");
        QTest::addColumn<bool>("repairedOnDisk");
        QTest::newRow("mouse, save repaired")
            << QByteArray("\r\n") << TClick::Mouse << TAnswer::Repaired << true;
        QTest::newRow("keyboard, keep the file")
            << QByteArray("\r\n") << TClick::Keyboard << TAnswer::KeepFile << false;
        QTest::newRow("LF lines, save repaired")
            << QByteArray("\n") << TClick::Mouse << TAnswer::Repaired << true;
        QTest::newRow("LF lines, Escape keeps the file")
            << QByteArray("\n") << TClick::Keyboard << TAnswer::Escape << false;
        QTest::newRow("Alt+R, save repaired")
            << QByteArray("\r\n") << TClick::Mnemonic << TAnswer::Repaired << true;
    }
    void offeredShownAndSaved()
    {
        QFETCH(QByteArray, lineEnd);
        QFETCH(TClick, click);
        QFETCH(TAnswer, answer);
        QFETCH(bool, repairedOnDisk);
        const QByteArray original = QByteArray(kArt).replace("\r\n", lineEnd);
        const QByteArray misread = misreadAsUtf8(original);
        const QString originalPath = FDocs + QStringLiteral("original.nfo");
        const QString path = FDocs + QStringLiteral("misread.nfo");
        TScratch::writeFile(originalPath, original);
        TScratch::writeFile(path, misread);

        // The original file as the window shows it; no offer for it.
        FWindow->OpenDocument(originalPath);
        QVERIFY(!offerShown());
        const QByteArray originalHeld = FWindow->document()->text();
        const QImage originalShown = shownText();

        // The misread file shows as letters, with the offer beside the document's status.
        FWindow->OpenDocument(path);
        QVERIFY(offerShown());
        // In front of the document's status, at the right of the status bar.
        const QWidget *status = child(QStringLiteral("paDocumentStatus"));
        QVERIFY(status);
        QTRY_VERIFY(offer()->geometry().right() < status->geometry().left());
        QCOMPARE(offer()->parentWidget(), status->parentWidget());
        QCOMPARE(offer()->text(), QStringLiteral("Show as &repaired code page 437"));
        QCOMPARE(offer()->accessibleName(), QStringLiteral("Show as repaired code page 437"));
        QVERIFY(!offer()->accessibleDescription().isEmpty());
        QVERIFY(shownText() != originalShown);

        if (click == TClick::Mouse) {
            QTest::mouseClick(offer(), Qt::LeftButton);
        } else if (click == TClick::Mnemonic) {
            FWindow->textArea()->setFocus();
            // A mnemonic presses the button as a click shown briefly.
            QTest::keyClick(FWindow->textArea(), Qt::Key_R, Qt::AltModifier);
            QTRY_VERIFY(!offerShown());
        } else {
            // Reached through the focus chain like the other controls (Tab types a tab in
            // the text, Shift+Tab leaves it), pressed with Space.
            FWindow->textArea()->setFocus();
            for (int tabs = 0; tabs < 40 && !offer()->hasFocus(); ++tabs)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QVERIFY(offer()->hasFocus());
            QTest::keyClick(offer(), Qt::Key_Space);
            QVERIFY(FWindow->textArea()->hasFocus()); // the keyboard goes on in the text
        }
        QVERIFY(!offerShown());
        QCOMPARE(FWindow->document()->text(), originalHeld);
        QCOMPARE(shownText(), originalShown);
        QCOMPARE(encodingWord(), QStringLiteral("Code page 437 (repaired)"));
        QVERIFY(!FWindow->isModified());

        // Save asks; the answer decides the bytes on disk.
        switch (answer) {
        case TAnswer::Repaired:
            TDialogSeams::queueAnswer(QMessageBox::Yes);
            break;
        case TAnswer::KeepFile:
            TDialogSeams::queueAnswer(QMessageBox::No);
            break;
        case TAnswer::Escape:
            break;
        }
        std::shared_ptr<TModalAnswer::TSeen> seen;
        if (answer == TAnswer::Escape)
            seen = TModalAnswer::messageBoxEscape();
        trigger(*FWindow, "actionSave");
        if (seen) {
            QVERIFY(seen->answered);
            QCOMPARE(seen->objectName, QStringLiteral("repairSavePrompt"));
            QCOMPARE(seen->defaultButton, QStringLiteral("Save &repaired bytes"));
        } else {
            QCOMPARE(shownDialogs(), QStringList {QStringLiteral("repairSavePrompt")});
        }
        QTRY_VERIFY(!FWindow->document()->isSaving());
        QCOMPARE(TScratch::readFile(path), repairedOnDisk ? original : misread);
        QCOMPARE(shownText(), originalShown);

        // Once the repaired bytes are on disk the file is plain code page 437: no question.
        // Kept as UTF-8, the next save asks again.
        if (!repairedOnDisk)
            TDialogSeams::queueAnswer(QMessageBox::No);
        trigger(*FWindow, "actionSave");
        QCOMPARE(shownDialogs(),
                 repairedOnDisk ? QStringList() : QStringList {QStringLiteral("repairSavePrompt")});
        QCOMPARE(TScratch::readFile(path), repairedOnDisk ? original : misread);
        QCOMPARE(encodingWord(),
                 repairedOnDisk ? QString() : QStringLiteral("Code page 437 (repaired)"));
    }

    // Files that are no misread art are not offered a repair, and an edit withdraws it.
    void noOfferForOtherFilesOrAfterAnEdit()
    {
        const QString prose = FDocs + QStringLiteral("prose.nfo");
        TScratch::writeFile(prose, QStringLiteral(u"Grüße aus München, Jürgen Weiß.\n").toUtf8());
        FWindow->OpenDocument(prose);
        QVERIFY(!offerShown());

        const QString path = FDocs + QStringLiteral("misread.nfo");
        TScratch::writeFile(path, misreadAsUtf8(kArt));
        FWindow->OpenDocument(path);
        QVERIFY(offerShown());
        FWindow->document()->replace(0, 0, "x", TUndoHistory::TKind::Typing);
        QVERIFY(!offerShown());
    }
};

QTEST_MAIN(TestRepairOffer)
#include "tst_repairoffer.moc"
