// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as the user meets it: layout, tool bars, menus, hints, shortcuts, the
// short handlers and the start-up text, driven through the real widgets.
#include "app/mNFOAbout.h"
#include "app/startup.h"
#include "app/startuptext.h"
#include "app/statushints.h"
#include "app/textarea/textarea.h"
#include "common/modalanswer.h"
#include "common/scratch.h"
#include "common/windowfixture.h"
#include "displayfont/nfofont.h"
#include "platform/gui/dialogseams.h"
#include "styles/gui/mColorEditor.h"
#include "widgets/toolbarimages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QHash>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <functional>
#include <memory>

namespace {

// The idle text of the status bar. It is also the status tip that separators carry, so several
// tests compare against it both as the message shown and as a widget's own hint.
const QString kReady = QStringLiteral("Ready.");

// Calls answer with the first widget that find() returns, polling from the event loop, so
// that a test can drive code that blocks in a popup menu or a modal dialog.
QWidget *visibleToolTip()
{
    // Qt shows a tool tip in a private top-level widget without a public header, so it can be told
    // only by its class name. A hidden tip may stay in the list, hence the visibility test; the
    // result is null when no tip shows.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w->inherits("QTipLabel") && w->isVisible())
            return w;
    }
    return nullptr;
}

// Pixels of an image that differ from its top-left pixel (the background behind a picture).
int paintedPixels(const QImage &image)
{
    // The corner pixel is read unconditionally, so the image must not be empty. An image of a
    // single colour counts 0, which is how a blank icon shows up; the callers compare the count
    // with a threshold rather than an exact number, because the drawing may vary with the
    // platform.
    const QRgb background = image.pixel(0, 0);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != background;
    }
    return count;
}

} // namespace

// Qt Test runs the private slots one by one, with init() before and cleanup() after each, and once
// per row where a slot of the same name ending in _data fills a table. QObject has to stay the
// first base, as moc requires. The fixture base supplies the window in FWindow and the lookup of
// its widgets by object name.
class TestMainWindow : public QObject, public TWindowFixture
{
    Q_OBJECT

    QString FDocs;

    QStatusBar *statusBar() { return child<QStatusBar>(QStringLiteral("sbarMain")); }

private slots:
    // Runs before each test and each data row, so a test may change hints, text, toggles or
    // enabled states without putting them back. Tests about the start itself close this window
    // first and make their own.
    void init()
    {
        makeFolders();
        // Tests append a bare file name to this string, so the folder has to come with its
        // trailing separator for the files to land inside it.
        FDocs = TScratch::folder(QStringLiteral("docs"));
        FWindow = makeWindow();
    }

    void cleanup()
    {
        // Also runs after a failed check has left a test early. An answer still queued for a file
        // dialog, or a tool tip still open, belongs to no single window and would otherwise reach
        // the next test.
        TDialogSeams::clear();
        QToolTip::hideText();
        closeWindow();
    }

    // Pins the state that the other tests take for granted: the start-up text, no file name, an
    // unmodified document, a read-only text area and an idle status bar.
    void windowAtStart()
    {
        QCOMPARE(FWindow->size(), QSize(640, 460));
        QCOMPARE(FWindow->minimumSize(), QSize(600, 150));
        // Every size handed to the window system is drawn, not left blank.
        const QIcon icon = FWindow->windowIcon();
        QVERIFY(!icon.availableSizes().isEmpty());
        // A blank pixmap has no pixel that differs from its corner and counts 0. The limit grows
        // with the size: a picture 32 pixels wide needs more than 32 painted pixels.
        for (const QSize &size : icon.availableSizes())
            QVERIFY2(paintedPixels(icon.pixmap(size).toImage()) > size.width(),
                     qPrintable(QString::number(size.width())));
        QCOMPARE(statusBar()->currentMessage(), kReady);
        // Without a settings file the text area starts read-only.
        QVERIFY(child<QAction>(QStringLiteral("tbtToggleReadOnly"))->isChecked());
        // The link button starts disabled. The hint test relies on this for its disabled row, and
        // the menu test has to enable the action before it can click the button.
        QVERIFY(!child<QAction>(QStringLiteral("tbtHyperLinks"))->isEnabled());
        QVERIFY(FWindow->textArea()->isReadOnly());
        QCOMPARE(FWindow->document()->text(), startupText());
        QVERIFY(FWindow->fileName().isEmpty());
        QVERIFY(!FWindow->isModified());
        // A first start: the starter styles, their first one chosen.
        QCOMPARE(child<QComboBox>(QStringLiteral("cbColorScheme"))->currentIndex(), 0);
        QVERIFY(!child<QCheckBox>(QStringLiteral("chkInvert"))->isChecked());
        QVERIFY(child<QMenu>(QStringLiteral("mmiRecentFiles"))->isEmpty());
        // The text area comes first in the tab order, the style bar after it.
        QStringList tabOrder;
        // The focus chain is a ring through all child widgets, so the walk ends when it comes back
        // to the window. Widgets that Tab does not stop at are in the ring too and are filtered
        // out by their focus policy.
        for (QWidget *w = FWindow->nextInFocusChain(); w != FWindow.get();
             w = w->nextInFocusChain()) {
            if (w->focusPolicy() & Qt::TabFocus)
                tabOrder << w->objectName();
        }
        QCOMPARE(tabOrder.value(0), QStringLiteral("meNFOFile"));
        // The comparison with 0 covers two cases at once: -1 would mean the style list is not
        // reachable by Tab, and 0 that it comes before the text area.
        QVERIFY(tabOrder.indexOf(QStringLiteral("cbColorScheme")) > 0);
    }

    // The start waits for its fonts while the window is made, once, after the widgets of the
    // design and before the status bar, the first part that measures its font; the window
    // ends up whole all the same, its status bar at the bottom edge.
    void startWaitsForFontsWhileTheWindowIsMade()
    {
        // The callback below searches the top-level windows for a TKelvane, so the fixture's
        // window has to be gone or it could be taken for the one being made.
        closeWindow();
        int waits = 0;
        bool designMade = false;
        // Starts out true, the opposite of the expected result, so that the check below cannot
        // pass merely because the callback never ran. For the same reason designMade starts out
        // false.
        bool statusBarMade = true;
        QMainWindow *made = nullptr;
        // The callback runs inside startKelvane(), before there is a return value to look at. It
        // therefore finds the half-made window among the application's top-level widgets and notes
        // which of its parts exist at that moment.
        const std::unique_ptr<TKelvane> window
            = startKelvane(folders(), QString(), std::nullopt, [&] {
                  ++waits;
                  for (QWidget *top : QApplication::topLevelWidgets()) {
                      if (auto *candidate = qobject_cast<TKelvane *>(top))
                          made = candidate;
                  }
                  designMade = made && made->findChild<TTextArea *>(QStringLiteral("meNFOFile"))
                      && made->findChild<QMenuBar *>(QStringLiteral("mmKelvane"))
                      && made->findChild<QToolBar *>(QStringLiteral("tbarMain"));
                  statusBarMade = made && made->findChild<QStatusBar *>();
              });
        QCOMPARE(waits, 1);
        // Shows that the window seen during the wait is the one returned. It comes before the
        // checks of the parts because a null pointer would make statusBarMade false as well.
        QCOMPARE(made, window.get());
        QVERIFY(designMade);
        QVERIFY(!statusBarMade);

        QStatusBar *bar = child<QStatusBar>(*window, "sbarMain");
        QVERIFY(bar);
        QCOMPARE(window->statusBar(), bar);
        QCOMPARE(bar->currentMessage(), kReady);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(bar->height(), 19);
        // QRect::bottom() is top + height - 1, the last row inside the rectangle. In a window 460
        // pixels high, a bar of 19 at the edge has its top at 441 and its bottom at 459.
        QCOMPARE(bar->geometry().bottom(), window->height() - 1);
        QVERIFY(bar->geometry().top() > window->textArea()->mapTo(window.get(), QPoint()).y());
    }

    // The fonts' thread registers the display face once the application is made; the window
    // started after the wait finds it, and a start that ends early still ends.
    void fontStartPreparesTheFace()
    {
        closeWindow();
        // The face may be registered already by an earlier window. Taking it out first means that
        // the check after the wait can succeed only through the work of TFontStart.
        unregisterNfoFont();
        {
            TFontStart fonts;
            fonts.applicationMade();
            fonts.waitForFonts();
            QVERIFY(QFontDatabase::families().contains(nfoFontFaceName()));
            // The wait is asked for a second time here, now from within the start, so
            // waitForFonts() must return at once or at least return when the fonts are already
            // there.
            const std::unique_ptr<TKelvane> window = startKelvane(
                folders(), QString(), std::nullopt, [&fonts] { fonts.waitForFonts(); });
            QCOMPARE(window->textArea()->font().family(), nfoFontFaceName());
            // QFont::family() just repeats the name that was asked for, even if no such font
            // exists. QFontInfo reports the family that was really matched, so it is this line
            // that shows the face is in use.
            QCOMPARE(QFontInfo(window->textArea()->font()).family(), nfoFontFaceName());
            fonts.finish();
        }
        TFontStart unused; // neither asked nor told: its destructor waits for its thread
    }

    void toolBarEntries()
    {
        QVERIFY(showActive());
        auto *bar = child<QToolBar>(QStringLiteral("tbarMain"));
        QCOMPARE(FWindow->toolBarArea(bar), Qt::TopToolBarArea);

        // The names of the widgets on the bar from left to right, separators included. They are
        // the names of the buttons, not of the actions: the button of actionOpen is called
        // tbtOpen, as the last check shows. Other tests look up both kinds by name.
        const QStringList expected = {
            "tbtNew",    "tbtSpace0",  "tbtOpen",   "tbtSave",
            "tbtSpace1", "tbtSaveAs",  "tbtSpace2", "tbtToggleReadOnly",
            "tbtSpace3", "tbtCharset", "tbtSpace4", "tbtHyperLinks",
        };
        QStringList names;
        const QList<QAction *> actions = bar->actions();
        for (QAction *action : actions) {
            QWidget *widget = bar->widgetForAction(action);
            QVERIFY(widget);
            names << widget->objectName();
            if (action->isSeparator()) {
                QCOMPARE(widget->width(), 8);
                QCOMPARE(widget->statusTip(), kReady);
            }
        }
        QCOMPARE(names, expected);
        QCOMPARE(bar->widgetForAction(child<QAction>(QStringLiteral("actionOpen")))->objectName(),
                 QStringLiteral("tbtOpen"));
    }

    void styleBar_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");

        // Positions and sizes are relative to the panel, which is 382 by 22. The widths are
        // minimums; the position and the height have to match exactly.
        QTest::newRow("style list") << "cbColorScheme" << QRect(0, 0, 221, 22);
        QTest::newRow("edit styles") << "sbtEditStyles" << QRect(224, 0, 97, 22);
        QTest::newRow("invert") << "chkInvert" << QRect(328, 3, 49, 17);
    }

    void styleBar()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);

        QVERIFY(showActive());
        auto *panel = child<QFrame>(QStringLiteral("paColorScheme"));
        QCOMPARE(panel->size(), QSize(382, 22));
        QCOMPARE(panel->parentWidget(), child<QToolBar>(QStringLiteral("tbarColorScheme")));

        QWidget *widget = child(name);
        QCOMPARE(widget->parentWidget(), panel);
        QCOMPARE(widget->pos(), geometry.topLeft());
        QCOMPARE(widget->height(), geometry.height());
        // A wider substitute of the dialog font may widen a caption up to the panel's edge.
        QVERIFY2(widget->width() >= geometry.width(), qPrintable(name));
        // right() is the last column inside the widget, so it may reach 381 at most. The invert
        // box starts at 328 and can therefore grow from 49 to 54 pixels (328 + 54 - 1 = 381); at
        // 55 it would be cut off by the panel.
        QVERIFY2(widget->geometry().right() < panel->width(), qPrintable(name));
    }

    void editStylesShowsItsGlyph()
    {
        QVERIFY(!child<QToolButton>(QStringLiteral("sbtEditStyles"))->icon().isNull());
    }

    void actionHints_data()
    {
        QTest::addColumn<QString>("name");
        // The index that ilToolbar() takes. Several commands share image 6, so equal numbers in
        // this table are intended.
        QTest::addColumn<int>("image");

        QTest::newRow("actionNew") << "actionNew" << 9;
        QTest::newRow("actionOpen") << "actionOpen" << 0;
        QTest::newRow("actionSave") << "actionSave" << 1;
        QTest::newRow("actionSaveAs") << "actionSaveAs" << 2;
        QTest::newRow("tbtToggleReadOnly") << "tbtToggleReadOnly" << 3;
        QTest::newRow("tbtCharset") << "tbtCharset" << 4;
        QTest::newRow("tbtHyperLinks") << "tbtHyperLinks" << 6;
        QTest::newRow("mmiClose") << "mmiClose" << 5;
        QTest::newRow("mmiVisitHP") << "mmiVisitHP" << 6;
        QTest::newRow("mmiOnTheWeb") << "mmiOnTheWeb" << 6;
        QTest::newRow("mmiVisitSponsor") << "mmiVisitSponsor" << 6;
        QTest::newRow("mmiAbout") << "mmiAbout" << 7;
    }

    // Each command has a long hint for the status bar, a short one on the tool bar, and its
    // image.
    void actionHints()
    {
        QFETCH(QString, name);
        QFETCH(int, image);

        auto *action = child<QAction>(name);
        QVERIFY(action);
        QVERIFY(!action->text().isEmpty());
        QVERIFY(!action->statusTip().isEmpty());
        if (child<QToolBar>(QStringLiteral("tbarMain"))->actions().contains(action))
            QVERIFY(!action->toolTip().isEmpty());
        // Icons cannot be compared with each other directly, so both are drawn at 16 by 16 and
        // compared pixel by pixel. That identifies the image, because imagesAreDistinctAndSharp
        // checks that no two images of the list are alike at this size.
        QCOMPARE(action->icon().pixmap(16, 16).toImage(),
                 ilToolbar(image).pixmap(16, 16).toImage());
    }

    // No key starts two commands.
    void shortcutsAreUnique()
    {
        // Maps each key to the first action that claimed it, so that a clash can be reported with
        // both names. shortcuts() returns the alternative keys of an action as well as its main
        // one.
        QHash<QKeySequence, QString> seen;
        const QList<QAction *> actions = FWindow->findChildren<QAction *>();
        for (const QAction *action : actions) {
            for (const QKeySequence &key : action->shortcuts()) {
                QVERIFY2(
                    !seen.contains(key),
                    qPrintable(QStringLiteral("%1: %2 and %3")
                                   .arg(key.toString(), seen.value(key), action->objectName())));
                seen.insert(key, action->objectName());
            }
        }
        // Without any shortcuts the loop above would have nothing to compare and would pass. New,
        // Open and Save alone give three keys.
        QVERIFY(seen.size() >= 3);
    }

    void menus_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("separators"); // their names, in order

        QTest::newRow("File") << "mmiFile" << QStringList {"N1", "N2", "miSeparator1"};
        QTest::newRow("View") << "mmiView" << QStringList {};
        QTest::newRow("Internet") << "mmiHelp" << QStringList {"N3"};
        QTest::newRow("Help") << "Help1" << QStringList {};
    }

    void menus()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, separators);

        auto *menu = child<QMenu>(name);
        // By default a QMenu hides separators that stand next to each other or at either end. With
        // that turned off, the separators listed in the table are the ones that appear.
        QVERIFY(!menu->separatorsCollapsible());
        QVERIFY(
            child<QMenuBar>(QStringLiteral("mmKelvane"))->actions().contains(menu->menuAction()));

        QStringList seen;
        const QList<QAction *> actions = menu->actions();
        for (QAction *action : actions) {
            if (action->isSeparator()) {
                seen << action->objectName();
                QCOMPARE(action->statusTip(), kReady);
            } else {
                // The hint is asked of TStatusHints instead of the action's own status tip, so the
                // check covers what the status bar would use, for submenu entries too.
                QVERIFY2(!TStatusHints::longHintOf(action).isEmpty(), qPrintable(action->text()));
            }
        }
        QCOMPARE(seen, separators);
    }

    // New, Open, Save and Save As are one action each, on the tool bar and in the menu alike.
    void oneActionPerCommand()
    {
        const QList<QAction *> menu = child<QMenu>(QStringLiteral("mmiFile"))->actions();
        auto *bar = child<QToolBar>(QStringLiteral("tbarMain"));
        for (const char *name : {"tbtNew", "tbtOpen", "tbtSave", "tbtSaveAs"}) {
            auto *button = child<QToolButton>(QLatin1String(name));
            QVERIFY2(button, name);
            // Compares pointers, not texts: a second action with the same caption in the menu
            // would fail here. Sharing one object is what keeps the enabled state, the shortcut
            // and the hint the same in both places.
            QVERIFY2(menu.contains(button->defaultAction()), name);
            QCOMPARE(bar->widgetForAction(button->defaultAction()), button);
        }
    }

    void recentFilesShowTheFolderImage()
    {
        QStringList titles;
        const QList<QAction *> actions = child<QMenuBar>(QStringLiteral("mmKelvane"))->actions();
        for (QAction *action : actions)
            titles << action->text();
        QCOMPARE(titles, (QStringList {"&File", "&View", "&Internet", "&Help"}));

        auto *recent = child<QMenu>(QStringLiteral("mmiRecentFiles"));
        QCOMPARE(recent->icon().pixmap(16, 16).toImage(),
                 ilToolbar(tiOpenFolder).pixmap(16, 16).toImage());
    }

    void hoverShowsHints_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("longHint");
        QTest::addColumn<QString>("toolTip"); // "" for none

        QTest::newRow("tool button") << "tbtSave"
                                     << "Save the current document."
                                     << "Save (Ctrl+S)";
        // This button is disabled when the window starts, and the test leaves it so: a disabled
        // command must still explain itself in the status bar and in its tool tip.
        QTest::newRow("disabled tool button")
            << "tbtHyperLinks"
            << "Visit a hyperlink, which occurs in the opened textfile."
            << "Visit hyperlink";
        QTest::newRow("separator") << "tbtSpace1" << kReady << "";
        QTest::newRow("style list") << "cbColorScheme"
                                    << "Choose a combination of colors in which the text shall "
                                       "appear."
                                    << "";
        QTest::newRow("edit styles") << "sbtEditStyles"
                                     << "Add a new or edit an existing color style."
                                     << "Add or edit color styles";
        QTest::newRow("invert") << "chkInvert"
                                << "Invert the styles in the list. Foreground will be background "
                                   "and vice versa."
                                << "Invert the styles";
        QTest::newRow("text area") << "meNFOFile" << kReady << "";
    }

    void hoverShowsHints()
    {
        QFETCH(QString, name);
        QFETCH(QString, longHint);
        QFETCH(QString, toolTip);

        QVERIFY(showActive());
        QWidget *widget = child(name);
        const QPoint centre = widget->rect().center();
        // Start from a widget with another hint, so that the bar has to change.
        QTest::mouseMove(child(QStringLiteral("tbtNew")));
        // Mouse moves reach the widgets through the event loop, so the message is polled for.
        // Waiting for this first text also matters to the rows that expect the idle text, which
        // would otherwise match before the mouse had any effect.
        QTRY_COMPARE(statusBar()->currentMessage(),
                     QStringLiteral("Create a new (blank) document."));
        QTest::mouseMove(widget, centre);
        QTRY_COMPARE(statusBar()->currentMessage(), longHint);

        QToolTip::hideText();
        // QToolTip::hideText() lets a visible tip linger for a moment. The wait makes sure that a
        // tip found below comes from the event sent here and not from an earlier hover.
        QTRY_VERIFY(!visibleToolTip());
        // Sending the event by hand avoids waiting for the delay after which Qt asks for a tool
        // tip. It needs the point twice, in the coordinates of the widget and of the screen, as a
        // real one has.
        QHelpEvent help(QEvent::ToolTip, centre, widget->mapToGlobal(centre));
        QApplication::sendEvent(widget, &help);
        if (toolTip.isEmpty()) {
            QVERIFY(!visibleToolTip());
        } else {
            QVERIFY(visibleToolTip());
            QCOMPARE(QToolTip::text(), toolTip);
        }
    }

    void hintFallsBackToNearestAncestor()
    {
        QVERIFY(showActive());
        // The menu bar has no hint of its own: the window's shows.
        FWindow->setStatusTip(QStringLiteral("the window's hint"));
        auto *menuBar = child<QMenuBar>(QStringLiteral("mmKelvane"));
        QVERIFY(menuBar->statusTip().isEmpty());
        QTest::mouseMove(child(QStringLiteral("tbtNew")));
        QTRY_COMPARE(statusBar()->currentMessage(),
                     QStringLiteral("Create a new (blank) document."));
        // Ten pixels from the right end lies past the last menu title, so the mouse is over the
        // bare bar and not over a menu, whose own hint would show instead.
        QTest::mouseMove(menuBar, QPoint(menuBar->width() - 10, menuBar->height() / 2));
        QTRY_COMPARE(statusBar()->currentMessage(), QStringLiteral("the window's hint"));

        // The text area's viewport takes the text area's hint.
        TTextArea *area = FWindow->textArea();
        area->setStatusTip(QStringLiteral("the text area's hint"));
        QWidget *viewport = area->viewport();
        QVERIFY(viewport->statusTip().isEmpty());
        QTest::mouseMove(viewport, viewport->rect().center());
        QTRY_COMPARE(statusBar()->currentMessage(), QStringLiteral("the text area's hint"));

        // Leaving a button for the empty end of its tool bar shows the bar's hint again.
        auto *bar = child<QToolBar>(QStringLiteral("tbarMain"));
        QWidget *last = child(QStringLiteral("tbtHyperLinks"));
        QTest::mouseMove(child(QStringLiteral("tbtSave")));
        QTRY_COMPARE(statusBar()->currentMessage(), QStringLiteral("Save the current document."));
        // The button's geometry is in the coordinates of the tool bar, its parent, so the point
        // four pixels to its right can be used on the bar directly. The next check makes sure it
        // is still on the bar.
        const QPoint beyond(last->geometry().right() + 4, last->geometry().center().y());
        QVERIFY(beyond.x() < bar->width());
        QTest::mouseMove(bar, beyond);
        // The window's hint was changed at the start of this test, so the idle text can come only
        // from the bar itself. It shows that the search stops at the nearest widget with a hint.
        QTRY_COMPARE(statusBar()->currentMessage(), kReady);
    }

    void flatToolTips()
    {
        QVERIFY(showActive());
        QWidget *button = child(QStringLiteral("tbtSave"));
        const QPoint centre = button->rect().center();
        QHelpEvent help(QEvent::ToolTip, centre, button->mapToGlobal(centre));
        QApplication::sendEvent(button, &help);
        QWidget *tip = visibleToolTip();
        QVERIFY(tip);
        QCOMPARE(tip->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(tip->font().pixelSize(), 11);
        // grab() renders the tip into a pixmap, so nothing that covers it on the screen matters.
        // The pixel is taken near the corner for the background, and QColor made from a pixel
        // value ignores its alpha, so the comparison is of red, green and blue.
        const QImage image = tip->grab().toImage();
        QCOMPARE(QColor(image.pixel(3, 3)), QColor(239, 233, 224));
    }

    void highlightedMenuItemShowsItsLongHint_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("longHint");

        QTest::newRow("Save") << "mmiFile"
                              << "actionSave"
                              << "Save the current document.";
        QTest::newRow("Recent Files submenu") << "mmiFile"
                                              << "mmiRecentFiles"
                                              << "Displays a list of recently opened files.";
        QTest::newRow("Sponsor") << "mmiHelp"
                                 << "mmiVisitSponsor"
                                 << "Please click here once in a while. You will get to quality "
                                    "pages only!";
        QTest::newRow("About") << "Help1"
                               << "mmiAbout"
                               << "Show information about Ostreva Kelvane.";
    }

    void highlightedMenuItemShowsItsLongHint()
    {
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(QString, longHint);

        QVERIFY(showActive());
        auto *bar = child<QMenuBar>(QStringLiteral("mmKelvane"));
        auto *popup = child<QMenu>(menu);
        // A menu title is not a widget of its own. Its place has to be asked of the menu bar by
        // way of the action that stands for the menu.
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(popup->menuAction()).center());
        QTRY_VERIFY(popup->isVisible());

        QAction *action = nullptr;
        // An entry that opens a submenu is found under the name of its QMenu, and the entry itself
        // is that menu's menuAction(). Any other entry is a plain action. findChild() returns null
        // if there is no such menu, which selects the second way.
        if (auto *submenu = FWindow->findChild<QMenu *>(item))
            action = submenu->menuAction();
        else
            action = child<QAction>(item);
        QVERIFY(action);
        QTest::mouseMove(popup, popup->actionGeometry(action).center());
        QTRY_COMPARE(statusBar()->currentMessage(), longHint);

        // Closing the menus gives the bar back to the widget under the mouse.
        QTest::keyClick(popup, Qt::Key_Escape);
        // The first Escape closes the popup but can leave the menu bar active with its title
        // highlighted; the second one, sent to the bar, ends that too.
        QTest::keyClick(bar, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QTRY_COMPARE(statusBar()->currentMessage(), kReady);
    }

    void shortcutsWorkFromTheTextArea_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("answer"); // the file dialog's answer; "" when none opens
        QTest::addColumn<QByteArray>("text"); // the text afterwards

        QTest::newRow("Ctrl+N: new") << int(Qt::Key_N) << QString() << QByteArray();
        QTest::newRow("Ctrl+O: open")
            << int(Qt::Key_O) << "open.nfo" << QByteArray("opened\r\nfile");
        // Save on a document without a file name has to ask for one, so Ctrl+S opens the dialog
        // here. The text stays the start-up text and must arrive in the file unchanged.
        QTest::newRow("Ctrl+S: save as") << int(Qt::Key_S) << "saved.nfo" << startupText();
    }

    void shortcutsWorkFromTheTextArea()
    {
        QFETCH(int, key);
        QFETCH(QString, answer);
        QFETCH(QByteArray, text);

        // The file is written with a bare line feed, while the table expects "opened\r\nfile" in
        // the document. Opening therefore has to turn line ends into CR LF as well as load the
        // text.
        TScratch::writeFile(FDocs + QStringLiteral("open.nfo"), "opened\nfile");
        const QString path = answer.isEmpty() ? QString() : FDocs + answer;
        QVERIFY(showActive());
        TTextArea *area = FWindow->textArea();
        area->setFocus();
        QTRY_VERIFY(area->hasFocus());

        // The answer has to be waiting before the key is pressed, since the command asks for the
        // file name while the key is being handled.
        if (!path.isEmpty())
            TDialogSeams::queueFileName(path);
        QTest::keyClick(area, Qt::Key(key), Qt::ControlModifier);
        // Nothing pending means that the queued answer was used up, and the number of dialogs
        // shown tells that it took exactly one. For Ctrl+N both are zero, so a dialog that opens
        // needlessly is noticed.
        QCOMPARE(TDialogSeams::pendingAnswers(), 0);
        QCOMPARE(TDialogSeams::takeShown().size(), path.isEmpty() ? 0 : 1);
        QCOMPARE(area->document()->text(), text);
        QCOMPARE(FWindow->fileName(), path);
        QVERIFY(!FWindow->isModified());
        if (key == Qt::Key_S)
            QCOMPARE(TScratch::readFile(path), startupText());
    }

    void readOnlyToggle()
    {
        QVERIFY(showActive());
        TTextArea *area = FWindow->textArea();
        auto *toggle = child<QToolButton>(QStringLiteral("tbtToggleReadOnly"));
        QVERIFY(toggle->isCheckable());
        // Tries the three ways in which the keyboard changes text: inserting characters, deleting
        // and breaking the line. The text is compared as a whole, before against after.
        const auto typingChangesNothing = [&] {
            area->setFocus();
            QTRY_VERIFY(area->hasFocus());
            const QByteArray before = area->document()->text();
            QTest::keyClicks(area, QStringLiteral("abc"));
            QTest::keyClick(area, Qt::Key_Delete);
            QTest::keyClick(area, Qt::Key_Return);
            QCOMPARE(area->document()->text(), before);
        };

        // A first start has the button down: the text area is read-only.
        QVERIFY(toggle->isChecked());
        QVERIFY(area->isReadOnly());
        typingChangesNothing();
        QVERIFY(!FWindow->isModified());

        // Released, the same typing edits the text and marks the document modified.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!toggle->isChecked());
        QVERIFY(!area->isReadOnly());
        area->setFocus();
        QTRY_VERIFY(area->hasFocus());
        const QByteArray before = area->document()->text();
        QTest::keyClicks(area, QStringLiteral("abc"));
        QVERIFY(area->document()->text() != before);
        QVERIFY(area->document()->text().contains("abc"));
        QVERIFY(FWindow->isModified());

        // Pressed again, it is read-only again.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(toggle->isChecked());
        QVERIFY(area->isReadOnly());
        // The document was modified by the typing above, so unlike the first time isModified()
        // could tell nothing here and the text alone is compared.
        typingChangesNothing();
    }

    // Characters that the document cannot hold are left out, and the status bar says how many.
    void refusedCharactersAreSaid_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QByteArray>("inserted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("table"); // TTextEncoding
        const int cp437 = int(TTextEncoding::Cp437);
        // The letters a and b are kept, while the euro sign and the CJK character have no place in
        // code page 437: "ab" goes in and 2 are reported. A partly unusable paste is thus not
        // refused as a whole.
        QTest::newRow("two characters")
            << QStringLiteral("a\u20ACb\u65E5") << QByteArray("ab")
            << QStringLiteral("2 characters have no code page 437 form and were left out.")
            << cp437;
        QTest::newRow("one character")
            << QStringLiteral("\u20AC!") << QByteArray("!")
            << QStringLiteral("1 character has no code page 437 form and was left out.") << cp437;
        // The frame corner U+2554 is byte C9 in code page 437, so nothing is left out and the idle
        // text stays. The same character is refused in the Windows-1252 row below, which shows
        // that the document's table decides.
        QTest::newRow("none") << QStringLiteral("\u2554") << QByteArray("\xC9") << kReady << cp437;
        // The message names the document's table.
        QTest::newRow("Windows-1252, a frame corner")
            << QStringLiteral("\u2554\u00E9") << QByteArray("\xE9")
            << QStringLiteral("1 character has no Windows-1252 form and was left out.")
            << int(TTextEncoding::Windows1252);
        QTest::newRow("Windows-1252, none") << QStringLiteral("\u20AC") << QByteArray("\x80")
                                            << kReady << int(TTextEncoding::Windows1252);
        // ISO-8859-1 has no euro sign, so nothing remains to insert. The count must still be
        // reported, and the text around the cursor must stay as it was.
        QTest::newRow("ISO-8859-1, two euro signs")
            << QStringLiteral("\u20AC\u20AC") << QByteArray()
            << QStringLiteral("2 characters have no ISO-8859-1 form and were left out.")
            << int(TTextEncoding::Latin1);
    }
    void refusedCharactersAreSaid()
    {
        QFETCH(QString, pasted);
        QFETCH(QByteArray, inserted);
        QFETCH(QString, message);
        QFETCH(int, table);
        // With the cursor at 1, between the two brackets, a paste of "ab" gives "<ab>". The
        // brackets are ASCII and are the same bytes in the tables used here, and they show that
        // the text lands at the cursor and disturbs nothing beside it.
        FWindow->document()->setText("<>");
        FWindow->document()->setTable(TTextEncoding(table));
        TTextArea *area = FWindow->textArea();
        child<QAction>(QStringLiteral("tbtToggleReadOnly"))->trigger(); // editable
        QVERIFY(!area->isReadOnly());
        area->setCursorPosition(1);
        QGuiApplication::clipboard()->setText(pasted);
        area->paste();
        QCOMPARE(FWindow->document()->text(), "<" + inserted + ">");
        QCOMPARE(statusBar()->currentMessage(), message);
    }

    void menuButtonsDropTheirMenus_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("menu");
        QTest::newRow("character set") << "tbtCharset"
                                       << "pmCharset";
        QTest::newRow("hyperlinks") << "tbtHyperLinks"
                                    << "pmHyperLinks";
    }

    void menuButtonsDropTheirMenus()
    {
        QFETCH(QString, button);
        QFETCH(QString, menu);

        QVERIFY(showActive());
        auto *action = child<QAction>(button);
        action->setEnabled(true); // the link button is enabled once the text has links
        int ownCommand = 0;
        // Counts how often the button's own command runs. Pressing a button that drops a menu must
        // open the menu and nothing else, so the count has to stay 0.
        connect(action, &QAction::triggered, this, [&] { ++ownCommand; });
        // The link menu is a menu; the character palette a popup of its own.
        QWidget *popup = child(menu);
        QVERIFY(popup);
        if (auto *links = qobject_cast<QMenu *>(popup)) {
            QVERIFY(!links->separatorsCollapsible());
            links->addAction(QStringLiteral("an item"));
        }

        auto *toolButton = child<QToolButton>(button);
        QRect dropped;
        // Set up before the click, because an open popup can hold up the code that opened it. The
        // finder accepts only the expected popup, and the answer notes the popup's place before
        // closing it, which lets the press return.
        const auto shown = whenShown(
            [popup]() -> QWidget * {
                return QApplication::activePopupWidget() == popup ? popup : nullptr;
            },
            [&](QWidget *w) {
                dropped = w->geometry();
                w->close();
            });
        // Through the window, as the window system delivers a click, so that an open popup
        // sees the release first.
        const QPoint onButton = toolButton->mapTo(FWindow.get(), toolButton->rect().center());
        QTest::mousePress(FWindow->windowHandle(), Qt::LeftButton, {}, onButton);
        QTest::mouseRelease(FWindow->windowHandle(), Qt::LeftButton, {}, onButton);
        QTRY_VERIFY(*shown);
        QCOMPARE(ownCommand, 0);
        const QPoint below = toolButton->mapToGlobal(QPoint(0, toolButton->height()));
        // Both points are in screen coordinates. A difference of one pixel is allowed for rounding
        // and for the popup's frame.
        QVERIFY2(qAbs(dropped.top() - below.y()) <= 1, "the menu drops below the button");
        QVERIFY2(qAbs(dropped.left() - below.x()) <= 1, "the menu starts at the button's left");
    }

    void dialogsOpenModally_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("dialogClass");
        QTest::newRow("edit styles") << "sbtEditStyles"
                                     << "TColorEditor";
        QTest::newRow("About") << "mmiAbout"
                               << "TNFOAbout";
    }

    void dialogsOpenModally()
    {
        QFETCH(QString, control);
        QFETCH(QString, dialogClass);

        QVERIFY(showActive());
        // A start makes neither dialog: each is made when first asked for.
        QVERIFY(!FWindow->findChild<TNFOAbout *>());
        QVERIFY(!FWindow->findChild<TColorEditor *>());

        QString shownClass;
        // Must be in place before the dialog is asked for: a modal dialog runs its own event loop,
        // and the click or trigger below does not return until reject() has ended it.
        const auto shown = whenShown([] { return QApplication::activeModalWidget(); },
                                     [&](QWidget *w) {
                                         shownClass = QLatin1String(w->metaObject()->className());
                                         static_cast<QDialog *>(w)->reject();
                                     });
        // The table names either a tool button or an action. The button is searched for first with
        // findChild(), which gives null for an action's name, and the command is then triggered
        // directly.
        if (auto *button = FWindow->findChild<QToolButton *>(control))
            QTest::mouseClick(button, Qt::LeftButton);
        else
            child<QAction>(control)->trigger();
        QVERIFY(*shown);
        QCOMPARE(shownClass, dialogClass);
        // After its use a dialog is still a child of the window, only hidden. The list must
        // therefore not be empty, and nothing in it may be visible.
        const QList<QDialog *> dialogs = FWindow->findChildren<QDialog *>();
        QVERIFY(!dialogs.isEmpty());
        for (const QDialog *dialog : dialogs)
            QVERIFY(!dialog->isVisible());
    }

    void exitClosesTheWindow()
    {
        QVERIFY(showActive());
        // The text area is still read-only, as at every first start, but that stops the keyboard
        // and not this call, which gives the document its unsaved change.
        FWindow->textArea()->replaceSelection("x");
        QVERIFY(FWindow->isModified());

        // With unsaved changes the prompt comes first; Cancel keeps the window open.
        auto seen = TModalAnswer::messageBox(QMessageBox::Cancel);
        child<QAction>(QStringLiteral("mmiClose"))->trigger();
        QVERIFY(seen->answered);
        QVERIFY(FWindow->isVisible());

        // No discards the change, so the window closes without asking for a file name. The
        // document is still modified from before, since Cancel changed nothing.
        seen = TModalAnswer::messageBox(QMessageBox::No);
        child<QAction>(QStringLiteral("mmiClose"))->trigger();
        QVERIFY(seen->answered);
        QVERIFY(!FWindow->isVisible());
    }

    void startupTextFrame_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("edges"); // first byte, filling byte, last byte

        QTest::newRow("top edge") << 0 << QByteArray("\xDA\xC4\xBF");
        QTest::newRow("empty line above the letters") << 1 << QByteArray("\xB3 \xB3");
        QTest::newRow("empty line below the letters") << 8 << QByteArray("\xB3 \xB3");
        QTest::newRow("divider") << 9 << QByteArray("\xC3\xC4\xB4");
        QTest::newRow("bottom edge") << 11 << QByteArray("\xD4\xCD\xBE");
    }

    void startupTextFrame()
    {
        QFETCH(int, line);
        QFETCH(QByteArray, edges);

        const QByteArray text = startupText();
        QVERIFY(!text.endsWith("\r\n"));
        // Three equal counts mean that each CR is followed by an LF and each LF preceded by a CR,
        // with no stray ones. Eleven breaks and none at the end make twelve rows, numbered 0 to
        // 11.
        QCOMPARE(text.count("\r\n"), 11);
        QCOMPARE(text.count('\n'), 11);
        QCOMPARE(text.count('\r'), 11);
        // Splitting at the LF leaves the CR at the end of each row but the last, so one byte is
        // taken off rows 0 to 10 and none off row 11. Every row then has to measure 78 bytes.
        const QList<QByteArray> rows = text.split('\n');
        for (qsizetype i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i].chopped(i + 1 < rows.size() ? 1 : 0).size(), 78);

        const QByteArray row = rows[line].chopped(line < 11 ? 1 : 0);
        QCOMPARE(row.front(), edges[0]);
        QCOMPARE(row.back(), edges[2]);
        // Of the 78 bytes the first and the last belong to the frame, which leaves 76 in between.
        // For the top edge that is one corner byte, 76 times the filling byte and the other corner
        // byte.
        QCOMPARE(row.mid(1, 76), QByteArray(76, edges[1]));
    }

    void startupTextLetters()
    {
        const QList<QByteArray> rows = startupText().split('\n');
        QList<QByteArray> letters;
        // Rows 2 to 7 hold the letters, between the empty rows 1 and 8 that the frame test checks.
        // None of them is the last row of the text, so each ends in a CR to be taken off.
        for (int i = 2; i <= 7; ++i) {
            const QByteArray row = rows[i].chopped(1);
            QCOMPARE(row.front(), '\xB3');
            QCOMPARE(row.back(), '\xB3');
            letters << row.mid(1, 76);
        }

        // Strokes are full blocks with a light shade on their left, nothing else.
        QList<bool> inkInColumn(76, false);
        for (const QByteArray &row : std::as_const(letters)) {
            QVERIFY(row.contains('\xDB'));
            for (qsizetype x = 0; x < row.size(); ++x) {
                const char c = row[x];
                QVERIFY2(c == ' ' || c == '\xDB' || c == '\xB0', row.toHex(' ').constData());
                // The two checks work in opposite directions: a shade must have a block on its
                // right, and the first block of a run must have a shade on its left. A run can
                // therefore never begin in column 0, where there is no room for its shade.
                if (c == '\xB0')
                    QVERIFY(x + 1 < row.size() && row[x + 1] == '\xDB');
                if (c == '\xDB' && (x == 0 || row[x - 1] != '\xDB'))
                    QVERIFY(x > 0 && row[x - 1] == '\xB0');
                if (c == '\xDB')
                    inkInColumn[x] = true;
            }
        }
        // Seven letters, separated by empty columns: K E L V A N E.
        int letterCount = 0;
        // Counts the columns where ink begins, that is, an inked column with none before it. With
        // the flags 0 1 1 0 1 the result is 2. Two letters that touch would merge into one and
        // make the total too small.
        for (qsizetype x = 0; x < inkInColumn.size(); ++x)
            letterCount += inkInColumn[x] && (x == 0 || !inkInColumn[x - 1]);
        QCOMPARE(letterCount, 7);
    }

    void startupTextInvitation()
    {
        // Row 10 lies between the divider in row 9 and the bottom edge in row 11. It is not the
        // last row, so it still carries a CR.
        const QByteArray row = startupText().split('\n').at(10).chopped(1);
        QCOMPARE(row.front(), '\xB3');
        QCOMPARE(row.back(), '\xB3');
        const QByteArray sentence = row.mid(1, 76).trimmed();
        QVERIFY(sentence.contains("web page"));
        // Printable ASCII means the same in all the character tables used here, so the sentence
        // reads correctly whichever one is chosen. Bytes above 7F fail whether char is signed or
        // not: they are either negative or too large.
        for (const char c : sentence)
            QVERIFY(c >= 0x20 && c < 0x7F);
    }

    void imagesAreDistinctAndSharp_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < ilToolbarCount; ++i)
            QTest::addRow("image %d", i) << i;
    }

    void imagesAreDistinctAndSharp()
    {
        QFETCH(int, index);
        const QIcon icon = ilToolbar(index);
        // Drawn for 1x and 2x, not one size scaled.
        QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
        QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
        const QImage image = icon.pixmap(16, 16).toImage();
        QVERIFY(paintedPixels(image) > 40);
        // A size in between (a screen scaled by 1.5) is scaled from a drawn one.
        QVERIFY(paintedPixels(icon.pixmap(24, 24).toImage()) > 40);
        // Compares the image with all the others, so a picture used twice by mistake fails in the
        // rows of both. The comparison is made at 16 by 16, the size at which actionHints
        // identifies images.
        for (int other = 0; other < ilToolbarCount; ++other) {
            if (other != index)
                QVERIFY(ilToolbar(other).pixmap(16, 16).toImage() != image);
        }
        // The first index past the end has to give a null icon instead of reading beyond the list.
        QVERIFY(ilToolbar(ilToolbarCount).isNull());
    }

    void toolBarIconsArePainted()
    {
        QVERIFY(showActive());
        auto *bar = child<QToolBar>(QStringLiteral("tbarMain"));
        const QList<QAction *> actions = bar->actions();
        for (QAction *action : actions) {
            if (action->isSeparator())
                continue;
            QWidget *button = bar->widgetForAction(action);
            const QImage image = button->grab().toImage();
            QVERIFY2(paintedPixels(image) > 40, qPrintable(button->objectName()));
        }
        const QImage glyph = child(QStringLiteral("sbtEditStyles"))->grab().toImage();
        // The button also carries a caption, which would pass the test by itself. Only the left 24
        // pixels, where the glyph is, are cut out and counted.
        QVERIFY(paintedPixels(glyph.copy(0, 0, 24, 22)) > 40);
    }

    // A menu opened from the keyboard highlights its first item, whose hint shows at once;
    // moving the highlight with the arrow keys shows the next one.
    void menuOpenedFromTheKeyboardShowsTheHighlightedHint_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<bool>("animated"); // the desktop animates menus
        QTest::addColumn<bool>("grabbed"); // the window system reports the mouse as gone
        QTest::addColumn<QString>("firstHint");
        QTest::addColumn<QString>("secondHint");

        const QString newHint = QStringLiteral("Create a new (blank) document.");
        const QString openHint = QStringLiteral("Open an .nfo/.diz/.txt file.");
        QTest::newRow("Alt+F") << int(Qt::Key_F) << "mmiFile" << false << false << newHint
                               << openHint;
        QTest::newRow("Alt+F, animated menus")
            << int(Qt::Key_F) << "mmiFile" << true << false << newHint << openHint;
        // The name mmiHelp belongs to the Internet menu, hence Alt+I, while the Help menu is
        // called Help1. This row uses the mouse-leave events to check that they do not wipe out
        // the hint of the highlighted item.
        QTest::newRow("Alt+I, mouse grabbed by the menu")
            << int(Qt::Key_I) << "mmiHelp" << false << true << "Visit the home page of Ostreva."
            << "Visit the web page of Kelvane.";
    }
    void menuOpenedFromTheKeyboardShowsTheHighlightedHint()
    {
        QFETCH(int, key);
        QFETCH(QString, menu);
        QFETCH(bool, animated);
        QFETCH(bool, grabbed);
        QFETCH(QString, firstHint);
        QFETCH(QString, secondHint);

        // The desktop's effects are put back whatever the outcome.
        struct TEffects
        {
            bool general = QApplication::isEffectEnabled(Qt::UI_General);
            bool animate = QApplication::isEffectEnabled(Qt::UI_AnimateMenu);
            ~TEffects()
            {
                QApplication::setEffectEnabled(Qt::UI_General, general);
                QApplication::setEffectEnabled(Qt::UI_AnimateMenu, animate);
            }
        } const effects;
        if (animated) {
            // The menu shows only once its animation has run.
            QApplication::setEffectEnabled(Qt::UI_General, true);
            QApplication::setEffectEnabled(Qt::UI_AnimateMenu, true);
        }

        QVERIFY(showActive());
        // The mouse rests on the text area, as it does while one types.
        QWidget *text = FWindow->textArea()->viewport();
        // Sets a known starting point: the widget under the mouse has the idle text as its hint,
        // so the hint of the first item can come only from the highlight in the menu.
        QTest::mouseMove(text, text->rect().center());
        QTRY_COMPARE(statusBar()->currentMessage(), kReady);
        auto *popup = child<QMenu>(menu);
        // Sent to the window and not to the menu bar, as when somebody types: the Alt key has to
        // find its way to the menu title by itself.
        QTest::keyClick(FWindow.get(), Qt::Key(key), Qt::AltModifier);
        QTRY_VERIFY(popup->isVisible());
        if (grabbed) {
            // What a pointer grab of the menu reports: the widgets under the mouse are left.
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(text, &leave);
            QApplication::sendEvent(FWindow.get(), &leave);
        }
        // No arrow key has been pressed yet, so the hint must come from the item that opening the
        // menu has highlighted. The Down key after it moves to the second item.
        QTRY_COMPARE(statusBar()->currentMessage(), firstHint);

        QTest::keyClick(popup, Qt::Key_Down);
        QTRY_COMPARE(statusBar()->currentMessage(), secondHint);

        QTest::keyClick(popup, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QTest::keyClick(child<QMenuBar>(QStringLiteral("mmKelvane")), Qt::Key_Escape);
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the slots. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
