// SPDX-License-Identifier: GPL-3.0-or-later
// The View menu, the web addresses in the text and the document's part of the status bar,
// through the real window: documents opened from files, the mouse and keys on the text area,
// addresses caught by the desktop seam, and the status part read as assistive technology
// reads it.
#include "app/documentstatus.h"
#include "app/mKelvane.h"
#include "app/palette/charsetpalette.h"
#include "app/textarea/textarea.h"
#include "common/namedchild.h"
#include "common/scratch.h"
#include "document/document.h"
#include "platform/gui/desktopurl.h"
#include "platform/gui/dialogseams.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>

#include <memory>

namespace {

// A document of `lines` lines, each `columns` full blocks wide.
QByteArray blocks(int columns, int lines)
{
    QByteArray text;
    for (int line = 0; line < lines; ++line)
        text += QByteArray(columns, '\xDB') + "\r\n";
    return text;
}

QStringList urlStrings(const QList<QUrl> &urls)
{
    QStringList strings;
    for (const QUrl &url : urls)
        strings << url.toString(QUrl::FullyEncoded);
    return strings;
}

// The accessibility events sent for the status part, as assistive technology would hear them.
QList<QAccessible::Event> gStatusEvents;
void recordEvent(QAccessibleEvent *event)
{
    if (qobject_cast<TDocumentStatus *>(event->object()))
        gStatusEvents << event->type();
}

const QString kRefused = QStringLiteral("This address cannot be opened: ");

} // namespace

class TestViewCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<TKelvane> FWindow;
    QString FDocs;
    QString FProgram;

    template <typename T = QWidget>
    T *child(const QString &name)
    {
        return namedChild<T>(FWindow.get(), name);
    }

    TTextArea *area() { return FWindow->textArea(); }

    void makeWindow(const QByteArray &options = "ReadOnly=0\r\n")
    {
        TScratch::writeFile(FProgram + QStringLiteral("kelvane.ini"), "[Options]\r\n" + options);
        FWindow = std::make_unique<TKelvane>(
            TKelvaneFolders {FProgram, TScratch::folder(QStringLiteral("temp"))});
    }

    bool showWindow()
    {
        FWindow->show();
        FWindow->activateWindow();
        return QTest::qWaitForWindowActive(FWindow.get());
    }

    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("doc.nfo"))
    {
        const QString path = FDocs + name;
        TScratch::writeFile(path, bytes);
        return path;
    }

    // Whether the whole text shows: nothing to scroll, and the cell behind the widest line
    // inside the view.
    bool showsAllText()
    {
        return area()->horizontalScrollBar()->maximum() == 0
            && area()->verticalScrollBar()->maximum() == 0;
    }

private slots:
    void init()
    {
        FDocs = TScratch::folder(QStringLiteral("docs"));
        FProgram = TScratch::folder(QStringLiteral("program"));
        TDesktopSeam::startRecording();
    }

    void cleanup()
    {
        QCOMPARE(TDesktopSeam::takeOpened(), QList<QUrl>());
        TDesktopSeam::stopRecording();
        TDialogSeams::clear();
        if (FWindow)
            FWindow->document()->clear();
        FWindow.reset();
    }

    // Fit Window to Text: the whole text shows when the screen has room for it; otherwise the
    // window takes the screen's available area and the rest scrolls. Its top-left corner stays
    // on the screen, moved back only as far as the window needs.
    void fitWindowToText_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QPoint>("from"); // the window's place before, from the area's corner
        QTest::addColumn<bool>("fits");
        QTest::newRow("narrow") << 20 << 5 << 1 << QPoint(10, 10) << true;
        QTest::newRow("wide") << 85 << 30 << 1 << QPoint(10, 10) << true;
        QTest::newRow("wide at 2x, from near the bottom-right")
            << 44 << 14 << 2 << QPoint(300, 250) << true;
        QTest::newRow("huge") << 3000 << 5000 << 1 << QPoint(200, 100) << false;
    }
    void fitWindowToText()
    {
        QFETCH(int, columns);
        QFETCH(int, lines);
        QFETCH(int, zoom);
        QFETCH(QPoint, from);
        QFETCH(bool, fits);
        makeWindow();
        FWindow->OpenDocument(write(blocks(columns, lines)));
        QVERIFY(showWindow());
        const QRect available = FWindow->screen()->availableGeometry();
        FWindow->move(available.topLeft() + from);
        area()->setZoom(zoom);
        QVERIFY(!showsAllText() || columns < 30);

        trigger(*FWindow, "mmiFitWindow");
        QVERIFY(available.contains(FWindow->frameGeometry()));
        QCOMPARE(showsAllText(), fits);
        if (fits) {
            const qsizetype last = area()->document()->buffer().size() - 3;
            QVERIFY(area()->viewport()->rect().contains(area()->cellRect(last)));
            // Not moved when it had room where it stood.
            if (FWindow->width() + from.x() <= available.width()
                && FWindow->frameGeometry().height() + from.y() <= available.height())
                QCOMPARE(FWindow->frameGeometry().topLeft(), available.topLeft() + from);
        } else {
            QCOMPARE(FWindow->frameGeometry(), available);
        }
    }

    // Fit Window on Open fits every opened document, and is kept as FitOnOpen in [Options];
    // off (the default), the stored size stands.
    void fitOnOpen_data()
    {
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<bool>("openCommand"); // the Open command, else the window's own open
        QTest::addColumn<bool>("fitted");
        QTest::newRow("on, by the Open command")
            << QByteArray("ReadOnly=0\r\nFitOnOpen=1\r\n") << true << true;
        QTest::newRow("on, opened at start")
            << QByteArray("ReadOnly=0\r\nFitOnOpen=1\r\n") << false << true;
        QTest::newRow("off") << QByteArray("ReadOnly=0\r\n") << true << false;
    }
    void fitOnOpen()
    {
        QFETCH(QByteArray, options);
        QFETCH(bool, openCommand);
        QFETCH(bool, fitted);
        makeWindow(options + "Width=640\r\nHeight=460\r\n");
        QVERIFY(showWindow());
        QCOMPARE(child<QAction>(QStringLiteral("mmiFitOnOpen"))->isChecked(), fitted);
        const QString path = write(blocks(30, 8));
        if (openCommand) {
            TDialogSeams::queueFileName(path);
            trigger(*FWindow, "actionOpen");
        } else {
            FWindow->OpenDocument(path);
        }
        QCOMPARE(FWindow->fileName(), path);
        QCOMPARE(FWindow->size() != QSize(640, 460), fitted);
        QVERIFY(showsAllText());

        // Turned the other way and kept.
        child<QAction>(QStringLiteral("mmiFitOnOpen"))->trigger();
        QVERIFY(FWindow->close());
        const QByteArray stored = TScratch::readFile(FProgram + QStringLiteral("kelvane.ini"));
        QVERIFY2(stored.contains(fitted ? "FitOnOpen=0\r\n" : "FitOnOpen=1\r\n"), stored);
    }

    // An address in the text opens with Ctrl+click, and with a plain click while read-only,
    // through the link menu's checked path; a plain click places the caret as always.
    void clickOnAddress_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<int>("at"); // the byte clicked, in the address
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QString>("message"); // the status bar's, when not empty
        QTest::addColumn<bool>("placesCaret");
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const QByteArray https = "https://a.example/x?q=1";
        QTest::newRow("Ctrl+click opens https")
            << https << 0 << ctrl << false << QStringList {QString::fromLatin1(https)} << QString()
            << false;
        QTest::newRow("Ctrl+click on its last byte")
            << https << int(https.size()) - 1 << ctrl << false
            << QStringList {QString::fromLatin1(https)} << QString() << false;
        QTest::newRow("Ctrl+click on www")
            << QByteArray("www.b.example/") << 5 << ctrl << false
            << QStringList {"http://www.b.example/"} << QString() << false;
        QTest::newRow("plain click places the caret")
            << https << 4 << none << false << QStringList() << QString() << true;
        QTest::newRow("plain click while read-only opens")
            << https << 4 << none << true << QStringList {QString::fromLatin1(https)} << QString()
            << true;
        QTest::newRow("Ctrl+click on an address that may not be opened")
            << QByteArray("http://a.example/\xB1") << 3 << ctrl << false << QStringList()
            << kRefused + QStringLiteral("http://a.example/\u2592") << false;
        QTest::newRow("Ctrl+click beside an address")
            << https << -2 << ctrl << false << QStringList() << QString() << true;
    }
    void clickOnAddress()
    {
        QFETCH(QByteArray, address);
        QFETCH(int, at);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, readOnly);
        QFETCH(QStringList, opened);
        QFETCH(QString, message);
        QFETCH(bool, placesCaret);
        makeWindow();
        FWindow->OpenDocument(write("go: " + address + " now\r\nnext\r\n"));
        child<QAction>(QStringLiteral("tbtToggleReadOnly"))->setChecked(readOnly);
        area()->setReadOnly(readOnly);
        QVERIFY(showWindow());
        const qsizetype pos = 4 + at;
        const QPoint point = area()->cellRect(pos).center();
        QTest::mouseClick(area()->viewport(), Qt::LeftButton, modifiers, point);
        QCOMPARE(urlStrings(TDesktopSeam::takeOpened()), opened);
        if (!message.isEmpty())
            QCOMPARE(child<QStatusBar>(QStringLiteral("sbarMain"))->currentMessage(), message);
        // A click places the caret at the nearer edge of the cell (here its left), as ever,
        // unless it opened the address with Ctrl.
        QCOMPARE(area()->cursorPosition(), placesCaret ? pos : 0);
        QVERIFY(!area()->hasSelection());
        QCOMPARE(FWindow->document()->text(), "go: " + address + " now\r\nnext\r\n");
    }

    // Ctrl+Enter opens the address the caret stands in (or right behind) and changes nothing.
    void ctrlEnterOpensAddress_data()
    {
        QTest::addColumn<int>("caret");
        QTest::addColumn<QStringList>("opened");
        const QStringList link {"https://c.example/"};
        QTest::newRow("at its start") << 4 << link;
        QTest::newRow("inside") << 10 << link;
        QTest::newRow("right behind it") << 22 << link;
        QTest::newRow("before it") << 3 << QStringList();
        QTest::newRow("on the next line") << 29 << QStringList();
    }
    void ctrlEnterOpensAddress()
    {
        QFETCH(int, caret);
        QFETCH(QStringList, opened);
        makeWindow();
        const QByteArray text = "see https://c.example/ ok\r\nnext";
        FWindow->OpenDocument(write(text));
        QVERIFY(showWindow());
        area()->setFocus();
        area()->setCursorPosition(caret);
        QTest::keyClick(area(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(urlStrings(TDesktopSeam::takeOpened()), opened);
        QCOMPARE(FWindow->document()->text(), text);
        QVERIFY(!FWindow->isModified());
    }

    // Under the mouse an address shows as a link: a pointing hand, and its cells underlined
    // in the text colour, only while the mouse is on it.
    void hoverShowsLink()
    {
        makeWindow();
        FWindow->OpenDocument(write("go  http://d.example/p  end\r\n"));
        QVERIFY(showWindow());
        QWidget *viewport = area()->viewport();
        const auto underlined = [&](qsizetype pos) {
            const QImage image = viewport->grab().toImage();
            const QRect cell = area()->cellRect(pos);
            return image.pixelColor(cell.center().x(), cell.bottom()) == area()->textColor();
        };
        QTest::mouseMove(viewport, area()->cellRect(30).center()); // past the text
        QCOMPARE(viewport->cursor().shape(), Qt::IBeamCursor);
        QVERIFY(!underlined(6));

        QTest::mouseMove(viewport, area()->cellRect(10).center());
        QCOMPARE(viewport->cursor().shape(), Qt::PointingHandCursor);
        for (qsizetype pos = 4; pos < 20; ++pos)
            QVERIFY2(underlined(pos), qPrintable(QString::number(pos)));
        for (const qsizetype pos : {2, 3, 22, 23})
            QVERIFY2(!underlined(pos), qPrintable(QString::number(pos)));

        QTest::mouseMove(viewport, area()->cellRect(24).center()); // "end"
        QCOMPARE(viewport->cursor().shape(), Qt::IBeamCursor);
        QVERIFY(!underlined(10));
    }

    // The document's part of the status bar, as assistive technology reads it: the file's
    // name, "modified" once it is changed, read-only, the zoom, and each change heard.
    void statusPart()
    {
        makeWindow("ReadOnly=0\r\n");
        auto *status = FWindow->findChild<TDocumentStatus *>();
        QVERIFY(status);
        QVERIFY(child<QStatusBar>(QStringLiteral("sbarMain"))->isAncestorOf(status));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(status);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("untitled"));

        const QString path = write("art\r\n", QStringLiteral("box.nfo"));
        FWindow->OpenDocument(path);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("box.nfo"));
        QVERIFY(iface->text(QAccessible::Description).contains(path));
        QCOMPARE(child<QWidget>(QStringLiteral("lbDocumentName"))->property("text").toString(),
                 QStringLiteral("box.nfo"));

        TDocumentStatus::sendAccessibleEvent = recordEvent;
        const auto restore = qScopeGuard(
            [] { TDocumentStatus::sendAccessibleEvent = &QAccessible::updateAccessibility; });
        gStatusEvents.clear();
        QVERIFY(showWindow());
        area()->setFocus();
        QTest::keyClicks(area(), QStringLiteral("x"));
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("box.nfo, modified"));
        QCOMPARE(child<QWidget>(QStringLiteral("lbDocumentName"))->property("text").toString(),
                 QStringLiteral("box.nfo *"));
        QCOMPARE(gStatusEvents,
                 (QList<QAccessible::Event> {QAccessible::NameChanged,
                                             QAccessible::DescriptionChanged}));

        trigger(*FWindow, "tbtToggleReadOnly");
        QTest::keyClick(area(), Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(iface->text(QAccessible::Name),
                 QStringLiteral("box.nfo, modified, read-only, zoom 2\u00D7"));
        trigger(*FWindow, "actionSave");
        QCOMPARE(iface->text(QAccessible::Name),
                 QStringLiteral("box.nfo, read-only, zoom 2\u00D7"));
    }

    // Character Palette in the View menu opens the palette at the caret; its first item is
    // highlighted, and Enter puts it there.
    void paletteFromTheViewMenu_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("the menu item") << false;
        QTest::newRow("its shortcut, in the text") << true;
    }
    void paletteFromTheViewMenu()
    {
        QFETCH(bool, byKey);
        makeWindow();
        FWindow->OpenDocument(write("abc\r\ndef\r\n"));
        QVERIFY(showWindow());
        area()->setFocus();
        area()->setCursorPosition(6);
        if (byKey)
            QTest::keyClick(area(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        else
            trigger(*FWindow, "mmiCharacterPalette");
        auto *palette = qobject_cast<TCharsetPalette *>(QApplication::activePopupWidget());
        QVERIFY(palette);
        QTRY_VERIFY(palette->isVisible());
        const QRect caret = area()->cursorRect();
        QCOMPARE(palette->pos(),
                 area()->viewport()->mapToGlobal(caret.bottomLeft() + QPoint(0, 1)));
        QCOMPARE(palette->highlightedCode(), TCharsetPalette::kFirstCode);
        QTest::keyClick(palette, Qt::Key_Return);
        QCOMPARE(FWindow->document()->text(),
                 QByteArray("abc\r\nd\xA0"
                            "ef\r\n"));
    }

    // The commands of the View menu, and no two commands of the window on one key.
    void viewMenuAndShortcuts()
    {
        makeWindow();
        QStringList captions;
        const QList<QAction *> items = child<QMenu>(QStringLiteral("mmiView"))->actions();
        for (const QAction *item : items)
            captions << item->text();
        QCOMPARE(captions,
                 (QStringList {"Fit Window to Text", "Fit Window on Open", "Character Palette...",
                               "&Encoding"}));
        QVERIFY(child<QAction>(QStringLiteral("mmiFitOnOpen"))->isCheckable());
        QList<QKeySequence> keys;
        const QList<QAction *> actions = FWindow->findChildren<QAction *>();
        for (const QAction *action : actions) {
            for (const QKeySequence &key : action->shortcuts()) {
                QVERIFY2(!keys.contains(key), qPrintable(key.toString()));
                keys << key;
            }
        }
        QVERIFY(!child<QAction>(QStringLiteral("mmiFitWindow"))->shortcut().isEmpty());
        QVERIFY(!child<QAction>(QStringLiteral("mmiCharacterPalette"))->shortcut().isEmpty());
    }

    // The Open dialog offers .nfo and .diz files first; the other filters stay.
    void openDialogFilters()
    {
        makeWindow();
        TDialogSeams::queueFileName(QString());
        trigger(*FWindow, "actionOpen");
        auto *dialog = child<QFileDialog>(QStringLiteral("odNFOFile"));
        QVERIFY(dialog);
        QCOMPARE(dialog->nameFilters(),
                 (QStringList {"NFO and DIZ files (*.nfo *.diz)", "Textfiles (*.txt)",
                               "All files (*)"}));
        QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("NFO and DIZ files (*.nfo *.diz)"));
    }
};

QTEST_MAIN(TestViewCommands)
#include "tst_viewcommands.moc"
