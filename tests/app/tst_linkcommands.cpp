// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's link menu, character palette and web commands, and what the status bar
// says when a command is refused, driven through the real window: documents are opened from
// files, menus and the palette are used with the keyboard and the mouse, and every address
// that would reach the desktop is caught by the desktop seam.
#include "app/palette/charsetpalette.h"
#include "app/textarea/textarea.h"
#include "common/scratch.h"
#include "common/throws.h"
#include "common/windowfixture.h"
#include "document/document.h"
#include "platform/bytetext.h"
#include "platform/gui/desktopurl.h"
#include "platform/gui/dialogseams.h"
#include "widgets/toolbarimages.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

const QString kReady = QStringLiteral("Ready.");
const QString kRefused = QStringLiteral("This address cannot be opened: ");
const QString kNoBrowser = QStringLiteral("No web browser could be started for this address: ");
const QString kReadOnly
    = QStringLiteral("The text is read-only. To change it, press \"Toggle Read Only\"%1 on the "
                     "tool bar.");

QStringList captionsOf(const QMenu *menu)
{
    QStringList captions;
    const QList<QAction *> actions = menu->actions();
    for (const QAction *action : actions)
        captions << action->text();
    return captions;
}

QStringList statusTipsOf(const QMenu *menu)
{
    QStringList tips;
    const QList<QAction *> actions = menu->actions();
    for (const QAction *action : actions)
        tips << action->statusTip();
    return tips;
}

// A caption as the menu shows it: "&&" is one "&", a single "&" marks the accelerator.
QString shownCaption(const QString &caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

QStringList urlStrings(const QList<QUrl> &urls)
{
    QStringList strings;
    for (const QUrl &url : urls)
        strings << url.toString(QUrl::FullyEncoded);
    return strings;
}

// Twelve addresses on a line, separated by spaces.
QByteArray twelveAddresses(const QByteArray &scheme = "http://")
{
    QByteArray text;
    for (int i = 0; i < 12; ++i)
        text += scheme + "h" + QByteArray::number(i) + ".example/ ";
    return text;
}

QList<QByteArray> lastNineOfTwelve(const QByteArray &scheme = "http://")
{
    QList<QByteArray> links;
    for (int i = 3; i < 12; ++i)
        links << scheme + "h" + QByteArray::number(i) + ".example/";
    return links;
}

// A text big enough to load in pieces, with one address at its very end.
QByteArray bigTextWithAddressAtEnd()
{
    QByteArray line(79, '\xB1');
    line += "\r\n";
    QByteArray text;
    while (text.size() < (6 << 20))
        text += line;
    return text + "www.last.example";
}

enum class TEdit { Type, Palette, Save, FailedOpen };
// How an item of the link menu is chosen.
enum class TChoice { Digit, Click };
enum class TPaletteEnd { Choose, Escape };
// Where the mouse rests while the palette is used from the keyboard.
enum class TMouse { OnButton, OnAnotherWindow };

} // namespace

Q_DECLARE_METATYPE(TEdit)
Q_DECLARE_METATYPE(TChoice)
Q_DECLARE_METATYPE(TPaletteEnd)
Q_DECLARE_METATYPE(TMouse)

class TestLinkCommands : public QObject, public TWindowFixture
{
    Q_OBJECT

    QString FDocs;

    QMenu *linkMenu() { return child<QMenu>(QStringLiteral("pmHyperLinks")); }
    QAction *linkButton() { return child<QAction>(QStringLiteral("tbtHyperLinks")); }
    QStatusBar *statusBar() { return child<QStatusBar>(QStringLiteral("sbarMain")); }

    // Writes the bytes to a file and opens it as the document.
    void open(const QByteArray &bytes, const QString &name = QStringLiteral("doc.nfo"))
    {
        const QString path = FDocs + name;
        TScratch::writeFile(path, bytes);
        FWindow->OpenDocument(path);
        QCOMPARE(FWindow->fileName(), path);
    }

private slots:
    void init()
    {
        FDocs = TScratch::folder(QStringLiteral("docs"));
        // Editable, as a user who released the read-only button in an earlier run left it.
        makeFolders("[Options]\r\nReadOnly=0\r\n");
        FWindow = makeWindow();
        TDesktopSeam::startRecording();
    }

    void cleanup()
    {
        QCOMPARE(TDesktopSeam::takeOpened(), QList<QUrl>());
        TDesktopSeam::stopRecording();
        TDialogSeams::clear();
        closeWindow();
    }

    // The links of an opened document, in document order, each an item with the globe, the
    // caption "&" + index + " " + the link, and the link as its status-bar hint.
    void openedDocumentFillsTheMenu_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<QByteArray>>("links");

        QTest::newRow("two, in document order")
            << QByteArray("see http://host.example/a and www.b.example\r\nbye")
            << QList<QByteArray> {"http://host.example/a", "www.b.example"};
        QTest::newRow("letter case kept") << QByteArray("HTTP://HOST.EXAMPLE/X\r\n")
                                          << QList<QByteArray> {"HTTP://HOST.EXAMPLE/X"};
        QTest::newRow("the same address twice")
            << QByteArray("www.a.example www.a.example")
            << QList<QByteArray> {"www.a.example", "www.a.example"};
        QTest::newRow("twelve addresses: the last nine") << twelveAddresses() << lastNineOfTwelve();
        QTest::newRow("none") << QByteArray("no addresses here\r\n") << QList<QByteArray>();
        QTest::newRow("other schemes start no address")
            << QByteArray("file:///etc/passwd javascript:alert(1) ftp://host.example/")
            << QList<QByteArray>();
        QTest::newRow("https as written")
            << QByteArray("see https://host.example/a and HTTPS://WWW.B.EXAMPLE\r\nbye")
            << QList<QByteArray> {"https://host.example/a", "HTTPS://WWW.B.EXAMPLE"};
        QTest::newRow("twelve https addresses: the last nine")
            << twelveAddresses("https://") << lastNineOfTwelve("https://");
        QTest::newRow("empty file") << QByteArray() << QList<QByteArray>();
    }

    void openedDocumentFillsTheMenu()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<QByteArray>, links);

        open(text);
        QCOMPARE(FWindow->hyperlinks(), links);
        QStringList captions;
        QStringList tips;
        for (qsizetype i = 0; i < links.size(); ++i) {
            captions << QStringLiteral("&%1 %2").arg(i).arg(QString::fromLatin1(links[i]));
            tips << QStringLiteral("Visit: ") + QString::fromLatin1(links[i]);
        }
        QCOMPARE(captionsOf(linkMenu()), captions);
        QCOMPARE(statusTipsOf(linkMenu()), tips);
        const QImage globe = ilToolbar(tiGlobe).pixmap(16, 16).toImage();
        const QList<QAction *> items = linkMenu()->actions();
        for (const QAction *item : items)
            QCOMPARE(item->icon().pixmap(16, 16).toImage(), globe);
        QCOMPARE(linkButton()->isEnabled(), !links.isEmpty());
        QVERIFY(!FWindow->isModified());
    }

    // Captions of long addresses lose whole middle parts until they fit 300 pixels of the
    // window's font (the middle parts here are each too wide to keep); the address stays
    // whole in the hint.
    void longAddressesAreShortened_data()
    {
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<QString>("caption"); // as the menu shows it

        const QByteArray deep = "http://host.example/" + QByteArray(60, 'a') + "/"
            + QByteArray(60, 'b') + "/" + QByteArray(60, 'c') + "/page.html";
        QTest::newRow("deep path") << deep << QStringLiteral("0 http://host.example/.../page.html");
        const QByteArray oneSlash = "www.host.example/" + QByteArray(80, 'x');
        QTest::newRow("one slash: never shortened")
            << oneSlash << QStringLiteral("0 ") + QString::fromLatin1(oneSlash);
        // However wide, a caption keeps its menu narrower than a screen.
        QTest::newRow("a long last part is cut at its end")
            << "http://host.example/" + QByteArray(200, 'q')
            << QStringLiteral("0 http:/.../") + QString(90, QLatin1Char('q'))
                + QStringLiteral("...");
        // The "&" of the address counts as one character in the measuring and shows as
        // itself; the accelerator stays the index.
        const QByteArray ampersands = "http://host.example/" + QByteArray(60, 'a') + "&b/"
            + QByteArray(60, 'c') + "/x.php?a=1&b=2";
        QTest::newRow("ampersands")
            << ampersands << QStringLiteral("0 http://host.example/.../x.php?a=1&b=2");
    }

    void longAddressesAreShortened()
    {
        QFETCH(QByteArray, link);
        QFETCH(QString, caption);

        open("top\r\n" + link + "\r\nbottom");
        const QList<QAction *> items = linkMenu()->actions();
        QCOMPARE(items.size(), 1);
        QCOMPARE(shownCaption(items[0]->text()), caption);
        QCOMPARE(QKeySequence::mnemonic(items[0]->text()), QKeySequence(Qt::ALT | Qt::Key_0));
        QCOMPARE(items[0]->statusTip(), QStringLiteral("Visit: ") + QString::fromLatin1(link));
    }

    // A tab belongs to an address (it ends only at a space or a line break); a menu would
    // take what follows a tab for a shortcut, so it shows as a space.
    void tabInAnAddressShowsAsSpace()
    {
        open("http://a.example\tb c");
        QCOMPARE(FWindow->hyperlinks(), QList<QByteArray> {"http://a.example\tb"});
        QCOMPARE(captionsOf(linkMenu()), QStringList {"&0 http://a.example b"});
        QCOMPARE(statusTipsOf(linkMenu()), QStringList {"Visit: http://a.example b"});
    }

    // Opening another document replaces the items (the old ones are freed); New empties the
    // menu and disables its button.
    void nextDocumentAndNewReplaceTheLinks()
    {
        open("www.one.example www.two.example");
        QList<QPointer<QAction>> oldItems;
        for (QAction *item : linkMenu()->actions())
            oldItems << item;
        QCOMPARE(oldItems.size(), 2);

        open("http://three.example", QStringLiteral("other.nfo"));
        QCOMPARE(captionsOf(linkMenu()), QStringList {"&0 http://three.example"});
        for (const QPointer<QAction> &item : oldItems)
            QVERIFY(item.isNull());
        QVERIFY(linkButton()->isEnabled());

        QPointer<QAction> last = linkMenu()->actions().value(0);
        child<QAction>(QStringLiteral("actionNew"))->trigger();
        QVERIFY(FWindow->hyperlinks().isEmpty());
        QVERIFY(linkMenu()->isEmpty());
        QVERIFY(last.isNull());
        QVERIFY(!linkButton()->isEnabled());
    }

    // Only opening a document scans it: a text put in otherwise (as the start-up text is)
    // leaves the menu empty.
    void startUpTextIsNotScanned()
    {
        QVERIFY(!linkButton()->isEnabled());
        QVERIFY(linkMenu()->isEmpty());
        QVERIFY(FWindow->hyperlinks().isEmpty());

        FWindow->document()->setText("http://set.example/ without opening");
        QVERIFY(!linkButton()->isEnabled());
        QVERIFY(linkMenu()->isEmpty());
    }

    // Typing, the palette, saving and a load that fails leave the links of the opened
    // document as they were.
    void onlyOpeningRescans_data()
    {
        QTest::addColumn<TEdit>("edit");
        QTest::newRow("typing an address") << TEdit::Type;
        QTest::newRow("a character from the palette") << TEdit::Palette;
        QTest::newRow("saving") << TEdit::Save;
        QTest::newRow("a failed open") << TEdit::FailedOpen;
    }

    void onlyOpeningRescans()
    {
        QFETCH(TEdit, edit);

        open("http://kept.example/");
        TTextArea *area = FWindow->textArea();
        area->setCursorPosition(0);
        switch (edit) {
        case TEdit::Type:
            QVERIFY(showActive());
            area->setFocus();
            QTRY_VERIFY(area->hasFocus());
            QTest::keyClicks(area, QStringLiteral("www.typed.example "));
            QVERIFY(FWindow->document()->text().startsWith("www.typed.example "));
            break;
        case TEdit::Palette:
            child<TCharsetPalette>(QStringLiteral("pmCharset"))->choose(0xB0);
            QVERIFY(FWindow->document()->text().startsWith("\xB0"));
            break;
        case TEdit::Save:
            area->replaceSelection("www.saved.example ");
            child<QAction>(QStringLiteral("actionSave"))->trigger();
            QVERIFY(TScratch::readFile(FWindow->fileName()).startsWith("www.saved.example "));
            break;
        case TEdit::FailedOpen:
            KELVANE_VERIFY_THROWS_NAMING(
                FWindow->OpenDocument(FDocs + QStringLiteral("missing.nfo")),
                QStringLiteral("missing.nfo"));
            break;
        }
        QCOMPARE(FWindow->hyperlinks(), QList<QByteArray> {"http://kept.example/"});
        QCOMPARE(captionsOf(linkMenu()), QStringList {"&0 http://kept.example/"});
        QVERIFY(linkButton()->isEnabled());
    }

    // A big file loads in pieces; its links are those of the whole text, once it is in.
    void bigFileIsScannedWhenLoaded()
    {
        open("www.before.example");
        const QString path = FDocs + QStringLiteral("big.nfo");
        TScratch::writeFile(path, bigTextWithAddressAtEnd());
        FWindow->OpenDocument(path);
        QVERIFY(FWindow->document()->isLoading());
        QCOMPARE(FWindow->hyperlinks(), QList<QByteArray> {"www.before.example"});
        QTRY_VERIFY_WITH_TIMEOUT(!FWindow->document()->isLoading(), 60000);
        QCOMPARE(FWindow->fileName(), path);
        QCOMPARE(FWindow->hyperlinks(), QList<QByteArray> {"www.last.example"});
        QVERIFY(!FWindow->isModified());
    }

    // Choosing a link: only an http or https address reaches the desktop; anything else is
    // refused with a word in the status bar and opens nothing.
    void chosenLinks_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("opened"); // "" when refused

        QTest::newRow("http") << QByteArray("http://host.example/a")
                              << QStringLiteral("http://host.example/a");
        QTest::newRow("www gets http")
            << QByteArray("www.host.example/x") << QStringLiteral("http://www.host.example/x");
        QTest::newRow("https") << QByteArray("https://host.example/a")
                               << QStringLiteral("https://host.example/a");
        QTest::newRow("https written with www") << QByteArray("https://www.host.example/p")
                                                << QStringLiteral("https://www.host.example/p");
        QTest::newRow("HTTPS in capitals") << QByteArray("HTTPS://WWW.HOST.EXAMPLE/P")
                                           << QStringLiteral("https://www.host.example/P");
        QTest::newRow("https user name")
            << QByteArray("https://good.example@evil.example/") << QString();
        QTest::newRow("shell characters stay path bytes")
            << QByteArray("http://host.example/$(reboot);ls&x='y'")
            << QStringLiteral("http://host.example/$(reboot);ls&x='y'");
        QTest::newRow("backquotes") << QByteArray("http://host.example/`id`") << QString();
        QTest::newRow("pipe") << QByteArray("http://host.example/a|sh") << QString();
        QTest::newRow("javascript") << QByteArray("www.javascript:alert(1)") << QString();
        QTest::newRow("user name") << QByteArray("http://good.example@evil.example/") << QString();
        QTest::newRow("bare http://") << QByteArray("http://") << QString();
        QTest::newRow("control byte") << QByteArray("http://host.example/\x01x") << QString();
        QTest::newRow("escape byte") << QByteArray("http://host.example/\x1b[2J") << QString();
        QTest::newRow("NUL") << QByteArray("http://host.example/\0x", 22) << QString();
        QTest::newRow("frame byte after it") << QByteArray("www.host.example\xB3") << QString();
        QTest::newRow("one MiB long")
            << "http://host.example/" + QByteArray(1 << 20, 'a') << QString();
    }

    void chosenLinks()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, opened);

        open(text);
        QCOMPARE(linkMenu()->actions().size(), 1);
        statusBar()->showMessage(kReady);
        linkMenu()->actions().constFirst()->trigger();

        const QList<QUrl> handed = TDesktopSeam::takeOpened();
        if (!opened.isEmpty()) {
            QCOMPARE(urlStrings(handed), QStringList {opened});
            QVERIFY(handed[0].scheme() == QLatin1String("http")
                    || handed[0].scheme() == QLatin1String("https"));
            QCOMPARE(statusBar()->currentMessage(), kReady);
            return;
        }
        QCOMPARE(handed, QList<QUrl>());
        const QString message = statusBar()->currentMessage();
        if (text.size() < 100) {
            QCOMPARE(message, kRefused + TByteText::toUnicode(text));
        } else {
            // However long the address, the message stays short.
            QVERIFY2(message.startsWith(kRefused + QStringLiteral("http://host.example/aaa")),
                     qPrintable(message.left(100)));
            QVERIFY2(message.size() < 400, qPrintable(QString::number(message.size())));
        }
        QVERIFY(!FWindow->isModified());
    }

    // The link menu drops from its button; a highlighted item shows its link in the status
    // bar, and the digit of an item opens its link.
    void linkChosenByItsDigit()
    {
        open("www.zero.example http://one.example/x www.two.example");
        QVERIFY(showActive());
        QString highlightedHint;
        const auto chosen = whenMenuShown([&](QMenu *menu) {
            QTest::keyClick(menu, Qt::Key_Down);
            highlightedHint = statusBar()->currentMessage();
            QTest::keyClick(menu, Qt::Key_1);
        });
        QTest::mouseClick(child<QToolButton>(QStringLiteral("tbtHyperLinks")), Qt::LeftButton);
        QTRY_VERIFY(*chosen);
        QCOMPARE(highlightedHint, QStringLiteral("Visit: www.zero.example"));
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(urlStrings(TDesktopSeam::takeOpened()),
                 QStringList {QStringLiteral("http://one.example/x")});
    }

    // What a chosen link leads to, said in the status bar: a refused address, or one that the
    // desktop could not open (no browser). The menu closes as the link is chosen and the
    // hint under the mouse would come back; the message takes its place and stays until the
    // mouse goes to another control.
    void linkMessagesOutlastTheMenu_data()
    {
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<TChoice>("choice");
        QTest::addColumn<bool>("noBrowser");
        QTest::addColumn<QString>("message");

        const QByteArray refused = "http://host.example/`id`";
        const QByteArray fine = "https://host.example/a";
        QTest::newRow("refused, chosen by its digit")
            << refused << TChoice::Digit << false << kRefused + QString::fromLatin1(refused);
        QTest::newRow("refused, clicked")
            << refused << TChoice::Click << false << kRefused + QString::fromLatin1(refused);
        QTest::newRow("no browser, chosen by its digit")
            << fine << TChoice::Digit << true << kNoBrowser + QString::fromLatin1(fine);
        QTest::newRow("no browser, clicked")
            << fine << TChoice::Click << true << kNoBrowser + QString::fromLatin1(fine);
    }

    void linkMessagesOutlastTheMenu()
    {
        QFETCH(QByteArray, link);
        QFETCH(TChoice, choice);
        QFETCH(bool, noBrowser);
        QFETCH(QString, message);

        open("top\r\n" + link + "\r\nbottom");
        QVERIFY(showActive());
        TDesktopSeam::setRefusing(noBrowser);
        auto *button = child<QToolButton>(QStringLiteral("tbtHyperLinks"));
        QTest::mouseMove(button);
        QTRY_COMPARE(statusBar()->currentMessage(), linkButton()->statusTip());

        const auto chosen = whenMenuShown([&](QMenu *menu) {
            if (choice == TChoice::Digit) {
                QTest::keyClick(menu, Qt::Key_0);
            } else {
                const QRect item = menu->actionGeometry(menu->actions().constFirst());
                QTest::mouseMove(menu, item.center());
                QTest::mouseClick(menu, Qt::LeftButton, {}, item.center());
            }
        });
        // Dropped from the keyboard: a click on the button would leave its release to come
        // after the menu, at the button, as though the mouse had gone back there.
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        QTRY_VERIFY(*chosen);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(urlStrings(TDesktopSeam::takeOpened()),
                 noBrowser ? QStringList {QString::fromLatin1(link)} : QStringList());
        // Whatever the closing menu has left to do is done, and the message is still there.
        QTest::qWait(100);
        QCOMPARE(statusBar()->currentMessage(), message);

        // The next hint takes its place.
        QTest::mouseMove(child<QToolButton>(QStringLiteral("tbtCharset")));
        QTRY_COMPARE(statusBar()->currentMessage(),
                     child<QAction>(QStringLiteral("tbtCharset"))->statusTip());
    }

    // The Internet menu's pages, when the desktop has no browser, say so too.
    void webCommandWithoutBrowser()
    {
        TDesktopSeam::setRefusing(true);
        child<QAction>(QStringLiteral("mmiVisitHP"))->trigger();
        QCOMPARE(urlStrings(TDesktopSeam::takeOpened()),
                 QStringList {QStringLiteral("https://ostreva.example/")});
        QCOMPARE(statusBar()->currentMessage(),
                 kNoBrowser + QStringLiteral("https://ostreva.example/"));
    }

    // A key meant to change a read-only text changes nothing; the status bar says how to
    // make the text editable, naming the toggle as the window has it (with its shortcut,
    // when it has one). Keys that change nothing say nothing.
    void readOnlyKeysSayHowToEdit_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QKeySequence>("toggleShortcut");
        QTest::addColumn<QString>("message"); // "" when nothing is said

        const QKeySequence none;
        const QString said = kReadOnly.arg(QString());
        QTest::newRow("a letter") << QKeySequence(Qt::Key_A) << none << said;
        QTest::newRow("Enter") << QKeySequence(Qt::Key_Return) << none << said;
        QTest::newRow("Backspace") << QKeySequence(Qt::Key_Backspace) << none << said;
        QTest::newRow("Ctrl+V") << QKeySequence(Qt::CTRL | Qt::Key_V) << none << said;
        QTest::newRow("Ctrl+Z") << QKeySequence(Qt::CTRL | Qt::Key_Z) << none << said;
        QTest::newRow("the toggle's shortcut is named")
            << QKeySequence(Qt::Key_A) << QKeySequence(Qt::CTRL | Qt::Key_R)
            << kReadOnly.arg(QStringLiteral(" (Ctrl+R)"));
        QTest::newRow("an arrow key says nothing")
            << QKeySequence(Qt::Key_Right) << none << QString();
        QTest::newRow("Ctrl+C says nothing")
            << QKeySequence(Qt::CTRL | Qt::Key_C) << none << QString();
    }

    void readOnlyKeysSayHowToEdit()
    {
        QFETCH(QKeySequence, key);
        QFETCH(QKeySequence, toggleShortcut);
        QFETCH(QString, message);

        open("abcdef");
        QVERIFY(showActive());
        auto *toggle = child<QAction>(QStringLiteral("tbtToggleReadOnly"));
        toggle->setShortcut(toggleShortcut);
        toggle->trigger();
        TTextArea *area = FWindow->textArea();
        QVERIFY(area->isReadOnly());
        area->setFocus();
        QTRY_VERIFY(area->hasFocus());
        area->setSelection(1, 3);
        statusBar()->showMessage(kReady);

        QTest::keySequence(area, key);
        QCOMPARE(FWindow->document()->text(), QByteArray("abcdef"));
        QVERIFY(!FWindow->isModified());
        QCOMPARE(statusBar()->currentMessage(), message.isEmpty() ? kReady : message);
    }

    // An insert from the palette is an edit as typing is: Ctrl+Z takes it back, and then
    // the typing before it.
    void paletteInsertIsUndoneLikeTyping()
    {
        open("abc");
        QVERIFY(showActive());
        TTextArea *area = FWindow->textArea();
        area->setFocus();
        QTRY_VERIFY(area->hasFocus());
        area->setCursorPosition(3);
        QTest::keyClicks(area, QStringLiteral("de"));

        auto *button = child<QToolButton>(QStringLiteral("tbtCharset"));
        auto *palette = child<TCharsetPalette>(QStringLiteral("pmCharset"));
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Down);
        QTRY_VERIFY(palette->isVisible());
        QTest::keyClick(palette, Qt::Key_Return);
        QTRY_VERIFY(!palette->isVisible());
        QCOMPARE(FWindow->document()->text(), QByteArray("abcde\xA0"));

        area->setFocus();
        QTRY_VERIFY(area->hasFocus());
        QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(FWindow->document()->text(), QByteArray("abcde"));
        QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(FWindow->document()->text(), QByteArray("abc"));
        QVERIFY(!area->isUndoAvailable());
        // And done again in the same steps.
        QTest::keyClick(area, Qt::Key_Y, Qt::ControlModifier);
        QTest::keyClick(area, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(FWindow->document()->text(), QByteArray("abcde\xA0"));
    }

    // Each web command hands exactly its page, on the program's own reserved host, to the
    // desktop and changes nothing else.
    void webCommands_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("address");

        QTest::newRow("home page") << "mmiVisitHP"
                                   << "https://ostreva.example/";
        QTest::newRow("program page") << "mmiOnTheWeb"
                                      << "https://ostreva.example/?cat=projects.kelvane";
        QTest::newRow("sponsor page") << "mmiVisitSponsor"
                                      << "https://ostreva.example/programme/kelvane/us/sponsor.php";
    }

    void webCommands()
    {
        QFETCH(QString, action);
        QFETCH(QString, address);

        open("www.doc.example");
        const QByteArray before = FWindow->document()->text();
        child<QAction>(action)->trigger();
        const QList<QUrl> handed = TDesktopSeam::takeOpened();
        QCOMPARE(urlStrings(handed), QStringList {address});
        QVERIFY(handed[0].host().endsWith(QLatin1String(".example")));
        QCOMPARE(FWindow->document()->text(), before);
        QVERIFY(!FWindow->isModified());
        QCOMPARE(captionsOf(linkMenu()), QStringList {"&0 www.doc.example"});
    }

    // The palette drops from tbtCharset; chosen by keyboard, its character replaces the
    // selection while the text is editable. While an item is highlighted its hint shows in
    // the status bar; once the palette closes, the hint under the mouse comes back.
    void paletteInsertsItsCharacter_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("code");
        QTest::addColumn<TPaletteEnd>("end");
        QTest::addColumn<qsizetype>("anchor");
        QTest::addColumn<qsizetype>("caret");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<TMouse>("mouse");

        const TPaletteEnd choose = TPaletteEnd::Choose;
        const TMouse onButton = TMouse::OnButton;
        QTest::newRow("0176 replaces the selection")
            << false << 176 << choose << qsizetype(2) << qsizetype(4)
            << QByteArray("ab\xB0"
                          "ef")
            << onButton;
        QTest::newRow("0255 at the caret") << false << 255 << choose << qsizetype(3) << qsizetype(3)
                                           << QByteArray("abc\xFF"
                                                         "def")
                                           << onButton;
        QTest::newRow("0160 over a backward selection")
            << false << 160 << choose << qsizetype(6) << qsizetype(1) << QByteArray("a\xA0")
            << onButton;
        QTest::newRow("read-only: nothing") << true << 176 << choose << qsizetype(2) << qsizetype(4)
                                            << QByteArray("abcdef") << onButton;
        QTest::newRow("escape: nothing") << false << 176 << TPaletteEnd::Escape << qsizetype(2)
                                         << qsizetype(4) << QByteArray("abcdef") << onButton;
        QTest::newRow("mouse on another window")
            << false << 176 << choose << qsizetype(2) << qsizetype(4)
            << QByteArray("ab\xB0"
                          "ef")
            << TMouse::OnAnotherWindow;
    }

    void paletteInsertsItsCharacter()
    {
        QFETCH(bool, readOnly);
        QFETCH(int, code);
        QFETCH(TPaletteEnd, end);
        QFETCH(qsizetype, anchor);
        QFETCH(qsizetype, caret);
        QFETCH(QByteArray, expected);
        QFETCH(TMouse, mouse);

        open("abcdef");
        QVERIFY(showActive());
        if (readOnly)
            QTest::mouseClick(child<QToolButton>(QStringLiteral("tbtToggleReadOnly")),
                              Qt::LeftButton);
        QCOMPARE(FWindow->textArea()->isReadOnly(), readOnly);
        FWindow->textArea()->setSelection(anchor, caret);

        auto *button = child<QToolButton>(QStringLiteral("tbtCharset"));
        auto *palette = child<TCharsetPalette>(QStringLiteral("pmCharset"));
        QTest::mouseMove(button);
        QString restingHint = child<QAction>(QStringLiteral("tbtCharset"))->statusTip();
        QTRY_COMPARE(statusBar()->currentMessage(), restingHint);
        QWidget elsewhere;
        if (mouse == TMouse::OnAnotherWindow) {
            // Leaving the window for another shows the window's own hint.
            elsewhere.setGeometry(FWindow->frameGeometry().right() + 20, FWindow->y(), 60, 60);
            elsewhere.show();
            QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));
            QTest::mouseMove(elsewhere.windowHandle(), elsewhere.rect().center());
            restingHint = kReady;
            QTRY_COMPARE(statusBar()->currentMessage(), restingHint);
        }

        button->setFocus();
        QTest::keyClick(button, Qt::Key_Down);
        QTRY_VERIFY(palette->isVisible());
        QCOMPARE(QApplication::activePopupWidget(), palette);
        for (int c = TCharsetPalette::kFirstCode; c < code; ++c)
            QTest::keyClick(palette, Qt::Key_Down);
        QCOMPARE(palette->highlightedCode(), code);
        QCOMPARE(statusBar()->currentMessage(), TCharsetPalette::hint());

        QTest::keyClick(palette, end == TPaletteEnd::Choose ? Qt::Key_Return : Qt::Key_Escape);
        QTRY_VERIFY(!palette->isVisible());
        QCOMPARE(FWindow->document()->text(), expected);
        QCOMPARE(FWindow->isModified(), expected != "abcdef");
        QTRY_COMPARE(statusBar()->currentMessage(), restingHint);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(TDialogSeams::takeShown().size(), 0);
    }
};

QTEST_MAIN(TestLinkCommands)
#include "tst_linkcommands.moc"
