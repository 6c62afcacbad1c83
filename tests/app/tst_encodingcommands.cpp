// SPDX-License-Identifier: GPL-3.0-or-later
// View > Encoding through the real window: its radio group of the three tables and UTF-8, a
// choice reading the file's bytes again (the text area's characters as assistive technology
// reads them, the status part, the check), the save prompt first when the text was changed,
// and how long a choice lasts.
#include "app/palette/charsetpalette.h"
#include "app/textarea/textarea.h"
#include "common/scratch.h"
#include "common/windowfixture.h"
#include "document/document.h"
#include "platform/gui/dialogseams.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QTest>

namespace {

// Code page 437 art: shades, a double frame and a "Ç"; in the other tables the signs and
// letters of the same bytes.
const QByteArray kArt = QByteArrayLiteral("\xB0\xB1\xB2 \xC9\xCD\xBB \x80");
// A UTF-8 box and letter, and the code page 437 cells they stand for.
const QByteArray kUtf8Art = QString(QStringLiteral(u"┌─┐ é")).toUtf8();
const QByteArray kUtf8ArtCells = QByteArrayLiteral("\xDA\xC4\xBF \x82");

// The items of the radio group, in the menu's order.
const char *const kItems[]
    = {"mmiEncodingCp437", "mmiEncodingWindows1252", "mmiEncodingLatin1", "mmiEncodingUtf8"};

enum class TAnswer { Yes, No, Cancel };

// What is done after a choice of Windows-1252 before the file is opened again.
enum class TThen { Nothing, Save, OpenOther, New, OtherAndBack };

} // namespace

Q_DECLARE_METATYPE(TAnswer)
Q_DECLARE_METATYPE(TThen)

class TestEncodingCommands : public QObject, public TWindowFixture
{
    Q_OBJECT

    QString FDir;

    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("art.nfo"))
    {
        const QString path = FDir + name;
        TScratch::writeFile(path, bytes);
        return path;
    }

    // The text area's characters, as assistive technology reads them.
    QString shownText()
    {
        QAccessibleInterface *area = QAccessible::queryAccessibleInterface(FWindow->textArea());
        QAccessibleTextInterface *text = area ? area->textInterface() : nullptr;
        return text ? text->text(0, text->characterCount()) : QStringLiteral("(no text)");
    }

    // The encoding the status part names; "" while it names none.
    QString statusEncoding()
    {
        auto *label = FWindow->findChild<QLabel *>(QStringLiteral("lbEncoding"));
        return label && !label->isHidden() ? label->text() : QString();
    }

    // The checked items of the radio group.
    QStringList checkedItems()
    {
        QStringList checked;
        for (const char *name : kItems) {
            const QAction *item = child<QAction>(QLatin1String(name));
            if (item && item->isChecked())
                checked << QLatin1String(name);
        }
        return checked;
    }

private slots:
    void init()
    {
        FDir = TScratch::folder(QStringLiteral("docs"));
        makeFolders("[Options]\r\nReadOnly=0\r\n");
        FWindow = makeWindow();
    }

    void cleanup()
    {
        closeWindow();
        verifyNoAnswerLeft();
    }

    // The submenu holds the four choices as one radio group; the document's encoding is
    // checked from the start.
    void radioGroup()
    {
        auto *menu = child<QMenu>(QStringLiteral("mmiEncoding"));
        QVERIFY(menu);
        QStringList captions;
        const QList<QAction *> items = menu->actions();
        for (const QAction *item : items) {
            captions << item->text();
            QVERIFY(item->isCheckable());
            QVERIFY(item->actionGroup() && item->actionGroup()->isExclusive());
            QCOMPARE(item->actionGroup(), items.first()->actionGroup());
            QVERIFY(!item->statusTip().isEmpty());
        }
        QCOMPARE(captions, (QStringList {"Code page 437", "Windows-1252", "ISO-8859-1", "UTF-8"}));
        QCOMPARE(checkedItems(), QStringList {"mmiEncodingCp437"});
        FWindow->OpenDocument(write(kUtf8Art));
        QCOMPARE(checkedItems(), QStringList {"mmiEncodingUtf8"});
    }

    // A choice reads the file's bytes again through it: the text shows (and tells) the
    // table's characters, the status part names the encoding and the check moves to it.
    void choiceReadsTheBytesAgain_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("status");

        QTest::newRow("art as Windows-1252")
            << kArt << QStringList {"mmiEncodingWindows1252"} << QStringLiteral(u"°±² ÉÍ» €")
            << kArt << QStringLiteral("Windows-1252");
        QTest::newRow("art as ISO-8859-1")
            << kArt << QStringList {"mmiEncodingLatin1"} << QStringLiteral(u"°±² ÉÍ» \u0080")
            << kArt << QStringLiteral("ISO-8859-1");
        QTest::newRow("art as Windows-1252, then as code page 437 again")
            << kArt << QStringList {"mmiEncodingWindows1252", "mmiEncodingCp437"}
            << QStringLiteral(u"░▒▓ ╔═╗ Ç") << kArt << QString();
        QTest::newRow("UTF-8 art as code page 437")
            << kUtf8Art << QStringList {"mmiEncodingCp437"} << QStringLiteral(u"ΓöîΓöÇΓöÉ ├⌐")
            << kUtf8Art << QString();
        QTest::newRow("UTF-8 art as Windows-1252, then as UTF-8 again")
            << kUtf8Art << QStringList {"mmiEncodingWindows1252", "mmiEncodingUtf8"}
            << QStringLiteral(u"┌─┐ é") << kUtf8ArtCells << QStringLiteral("UTF-8");
    }
    void choiceReadsTheBytesAgain()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, chosen);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, status);
        const QString path = write(file);
        FWindow->OpenDocument(path);
        if (chosen.size() == 1)
            QVERIFY(shownText() != text);
        for (const QString &item : std::as_const(chosen))
            trigger(*FWindow, qPrintable(item));
        QCOMPARE(shownText(), text);
        QCOMPARE(FWindow->document()->text(), bytes);
        QCOMPARE(statusEncoding(), status);
        QCOMPARE(checkedItems(), QStringList {chosen.last()});
        QCOMPARE(FWindow->fileName(), path);
        QVERIFY(!FWindow->isModified());
        QCOMPARE(shownDialogs(), QStringList());
    }

    // The character palette shows the characters of the document's table.
    void paletteFollowsTheTable()
    {
        auto *palette = child<TCharsetPalette>(QStringLiteral("pmCharset"));
        QVERIFY(palette);
        const auto nameOf = [palette](int code) {
            QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(palette);
            return menu->child(code - TCharsetPalette::kFirstCode)->text(QAccessible::Name);
        };
        QCOMPARE(nameOf(201), QStringLiteral(u"╔ 0201"));
        FWindow->OpenDocument(write(kArt));
        trigger(*FWindow, "mmiEncodingWindows1252");
        QCOMPARE(palette->table(), TTextEncoding::Windows1252);
        QCOMPARE(nameOf(201), QStringLiteral(u"É 0201"));
        trigger(*FWindow, "mmiEncodingLatin1");
        QCOMPARE(nameOf(164), QStringLiteral(u"¤ 0164"));
        trigger(*FWindow, "mmiEncodingCp437");
        QCOMPARE(palette->table(), TTextEncoding::Cp437);
        QCOMPARE(nameOf(201), QStringLiteral(u"╔ 0201"));
    }

    // An untitled text has no file to read again: its bytes show through the chosen table.
    void untitledTextShowsItsBytesThroughTheChoice()
    {
        trigger(*FWindow, "actionNew");
        FWindow->textArea()->replaceSelection(kArt);
        trigger(*FWindow, "mmiEncodingWindows1252");
        QCOMPARE(shownText(), QStringLiteral(u"°±² ÉÍ» €"));
        QCOMPARE(FWindow->document()->text(), kArt);
        QCOMPARE(checkedItems(), QStringList {"mmiEncodingWindows1252"});
        QVERIFY(FWindow->isModified());
        // UTF-8 needs a file to read: nothing changes.
        trigger(*FWindow, "mmiEncodingUtf8");
        QCOMPARE(shownText(), QStringLiteral(u"°±² ÉÍ» €"));
        QCOMPARE(checkedItems(), QStringList {"mmiEncodingWindows1252"});
        QCOMPARE(shownDialogs(), QStringList());
    }

    // With changes not saved, the save prompt comes first: Cancel keeps the document and its
    // changes in the table they were made in; No reads the file as it is on the disk; Yes
    // saves the changes and reads them back through the choice.
    void changedTextAsksFirst_data()
    {
        QTest::addColumn<TAnswer>("answer");
        QTest::newRow("Cancel") << TAnswer::Cancel;
        QTest::newRow("No") << TAnswer::No;
        QTest::newRow("Yes") << TAnswer::Yes;
    }
    void changedTextAsksFirst()
    {
        QFETCH(TAnswer, answer);
        const QString path = write(kArt);
        FWindow->OpenDocument(path);
        FWindow->textArea()->setCursorPosition(0);
        FWindow->textArea()->replaceSelection("\xDB");
        const QByteArray edited = "\xDB" + kArt;
        QVERIFY(FWindow->isModified());

        TDialogSeams::queueAnswer(answer == TAnswer::Yes      ? QMessageBox::Yes
                                      : answer == TAnswer::No ? QMessageBox::No
                                                              : QMessageBox::Cancel);
        trigger(*FWindow, "mmiEncodingWindows1252");
        QCOMPARE(shownDialogs(), QStringList {"savePrompt"});

        switch (answer) {
        case TAnswer::Cancel:
            QCOMPARE(FWindow->document()->text(), edited);
            QCOMPARE(shownText(), QStringLiteral(u"█░▒▓ ╔═╗ Ç"));
            QVERIFY(FWindow->isModified());
            QCOMPARE(checkedItems(), QStringList {"mmiEncodingCp437"});
            QCOMPARE(statusEncoding(), QString());
            QCOMPARE(TScratch::readFile(path), kArt);
            return;
        case TAnswer::No:
            QCOMPARE(FWindow->document()->text(), kArt);
            QCOMPARE(shownText(), QStringLiteral(u"°±² ÉÍ» €"));
            QCOMPARE(TScratch::readFile(path), kArt);
            break;
        case TAnswer::Yes:
            QCOMPARE(TScratch::readFile(path), edited);
            QCOMPARE(FWindow->document()->text(), edited);
            QCOMPARE(shownText(), QStringLiteral(u"Û°±² ÉÍ» €"));
            break;
        }
        QVERIFY(!FWindow->isModified());
        QCOMPARE(checkedItems(), QStringList {"mmiEncodingWindows1252"});
        QCOMPARE(statusEncoding(), QStringLiteral("Windows-1252"));
    }

    // A choice made while a big file still loads (in pieces, from the event loop) reads that
    // file again once it has loaded, not the document before it.
    void choiceWhileAFileLoads()
    {
        QByteArray big;
        while (big.size() < (6 << 20))
            big += QByteArray(78, '\xB0') + "\x80\r\n";
        const QString bigFile = write(big, QStringLiteral("big.nfo"));
        FWindow->OpenDocument(write(kArt));
        FWindow->OpenDocument(bigFile);
        QVERIFY(FWindow->document()->isLoading());
        trigger(*FWindow, "mmiEncodingWindows1252");
        QTRY_VERIFY_WITH_TIMEOUT(!FWindow->document()->isLoading(), 60000);
        QCOMPARE(FWindow->fileName(), bigFile);
        QCOMPARE(FWindow->document()->text(), big);
        QCOMPARE(statusEncoding(), QStringLiteral("Windows-1252"));
        QCOMPARE(checkedItems(), QStringList {"mmiEncodingWindows1252"});
        QCOMPARE(shownDialogs(), QStringList());
    }

    // The choice lasts while its document is open: reading the file again (after a save,
    // too) keeps it; another file, or a new text, forgets it, and each file opens as its
    // bytes suggest again.
    void choiceLastsWhileTheDocumentIsOpen_data()
    {
        QTest::addColumn<TThen>("then");
        QTest::addColumn<bool>("kept");
        QTest::newRow("the file again") << TThen::Nothing << true;
        QTest::newRow("saved, then the file again") << TThen::Save << true;
        QTest::newRow("another file") << TThen::OpenOther << false;
        QTest::newRow("another file, then the file again") << TThen::OtherAndBack << false;
        QTest::newRow("New, then the file again") << TThen::New << false;
    }
    void choiceLastsWhileTheDocumentIsOpen()
    {
        QFETCH(TThen, then);
        QFETCH(bool, kept);
        const QString path = write(kArt);
        const QString other = write(kArt, QStringLiteral("other.nfo"));
        FWindow->OpenDocument(path);
        trigger(*FWindow, "mmiEncodingWindows1252");
        QCOMPARE(statusEncoding(), QStringLiteral("Windows-1252"));

        QString opened = path;
        switch (then) {
        case TThen::Nothing:
            break;
        case TThen::Save:
            FWindow->textArea()->setCursorPosition(0);
            FWindow->textArea()->replaceSelection("\xC9");
            trigger(*FWindow, "actionSave");
            QCOMPARE(TScratch::readFile(path), "\xC9" + kArt);
            break;
        case TThen::OpenOther:
            opened = other;
            break;
        case TThen::OtherAndBack:
            FWindow->OpenDocument(other);
            break;
        case TThen::New:
            trigger(*FWindow, "actionNew");
            break;
        }
        FWindow->OpenDocument(opened);
        QCOMPARE(FWindow->fileName(), opened);
        QCOMPARE(statusEncoding(), kept ? QStringLiteral("Windows-1252") : QString());
        QCOMPARE(checkedItems(),
                 QStringList {kept ? "mmiEncodingWindows1252" : "mmiEncodingCp437"});
        QVERIFY(shownText().endsWith(kept ? QChar(u'€') : QChar(u'Ç')));
        QCOMPARE(shownDialogs(), QStringList());
    }
};

QTEST_MAIN(TestEncodingCommands)
#include "tst_encodingcommands.moc"
