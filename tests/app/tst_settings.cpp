// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's settings and recent files, through real windows on a scratch program
// folder: what a start takes from kelvane.ini, what closing writes back, which commands
// record the document being left, and the Recent Files submenu.
#include "app/startup.h"
#include "app/textarea/textarea.h"
#include "common/asuser.h"
#include "common/drop.h"
#include "common/filesizelimit.h"
#include "common/scratch.h"
#include "common/windowfixture.h"
#include "document/document.h"
#include "platform/filename.h"
#include "platform/gui/dialogseams.h"
#include "settings/profile.h"
#include "settings/recentfiles.h"
#include "widgets/toolbarimages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

// Two styles, so that an index past the list and the second entry can both be seen.
const QByteArray TwoStyles = "[Night]\r\nFG=12632256\r\nBG=0\r\n[Paper]\r\nFG=0\r\nBG=16777215\r\n";

// Documents of the scratch docs folder; Untitled has no path.
enum class TDoc { Untitled, A, B, Saved, Gone };

// How a settings write is made to fail.
enum class TFailure { FullDisk, WriteProtected };

// A recent entry that cannot be opened.
enum class TBadEntry { Gone, Folder };

using TAct = std::function<void()>;
using TSetUp = std::function<void(TKelvane &)>;

// Gives the system's own text for an errno value, so that an expected message needs no fixed
// wording and follows the locale the test runs in.
QString stdReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Builds the section byte for byte as the tests expect it on disk: zero-based File keys in the
// order given, most recent first, then Count. Two paths give File0, File1 and Count=2. An empty
// list would give Count=0 alone.
QByteArray recentSection(const QStringList &paths)
{
    QByteArray bytes = "[RecentFiles]\r\n";
    for (qsizetype i = 0; i < paths.size(); ++i)
        bytes += "File" + QByteArray::number(i) + '=' + fileNameBytes(paths.at(i)) + "\r\n";
    return bytes + "Count=" + QByteArray::number(paths.size()) + "\r\n";
}

} // namespace

// These declarations let the types be columns of QTest tables. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace and before the first addColumn or
// QFETCH that uses the type.
Q_DECLARE_METATYPE(TDoc)
Q_DECLARE_METATYPE(TFailure)
Q_DECLARE_METATYPE(TBadEntry)
Q_DECLARE_METATYPE(TAct)
Q_DECLARE_METATYPE(TSetUp)

class TestSettings : public QObject, public TWindowFixture
{
    Q_OBJECT

    QString FDocs;

    // Exists while a window is open and is gone once the last one has closed; the failing close
    // test relies on both.
    QString counterFile() const { return FTemp + QStringLiteral("nfoinst.tmp"); }

    // Untitled gives an empty string, which compares equal to the file name of a window without a
    // document. The path for Gone is inside the docs folder, but init() creates no file there.
    QString pathOf(TDoc doc) const
    {
        switch (doc) {
        case TDoc::Untitled:
            return QString();
        case TDoc::A:
            return FDocs + QStringLiteral("a.nfo");
        case TDoc::B:
            return FDocs + QStringLiteral("b.txt");
        case TDoc::Saved:
            return FDocs + QStringLiteral("saved.nfo");
        // Leaves the switch instead of returning, so that the function ends in a return for
        // whatever value comes in.
        case TDoc::Gone:
            break;
        }
        return FDocs + QStringLiteral("gone.nfo");
    }

    // Keeps the order, which matters because the recent list is compared entry by entry.
    QStringList pathsOf(const QList<TDoc> &docs) const
    {
        QStringList paths;
        for (TDoc doc : docs)
            paths << pathOf(doc);
        return paths;
    }

    // An empty list writes no file at all, so such a row starts without settings rather than with
    // Count=0.
    void writeRecent(const QStringList &paths)
    {
        if (!paths.isEmpty())
            TScratch::writeFile(settingsFile(), recentSection(paths));
    }

    // A fresh window showing document A, not modified.
    void windowWithA()
    {
        FWindow = makeWindow();
        FWindow->OpenDocument(pathOf(TDoc::A));
        // A failed check returns from this helper only, and the calling test carries on. Callers
        // that must stop have to ask QTest::currentTestFailed().
        QCOMPARE(FWindow->fileName(), pathOf(TDoc::A));
    }

    // Finds the submenu by its object name at each call, so the tests read what the window holds
    // at that moment.
    static QMenu *recentMenu(const TKelvane &window)
    {
        return child<QMenu>(window, "mmiRecentFiles");
    }

    // The status tip holds the whole path, while the caption is numbered, escaped and perhaps
    // shortened. Comparing the tips therefore shows which file each item stands for, in menu
    // order.
    static QStringList menuStatusTips(const TKelvane &window)
    {
        QStringList tips;
        const QList<QAction *> items = recentMenu(window)->actions();
        for (const QAction *item : items)
            tips << item->statusTip();
        return tips;
    }

    // Loads the list afresh from disk instead of asking the window, so the result is what the next
    // start would find. Comparing it with menuStatusTips() shows whether file and menu agree.
    QStringList storedEntries() const
    {
        TRecentFiles list(settingsFile());
        list.load();
        return list.entries();
    }

    // Drops a local file on the shown window, as the desktop does; its opening follows from
    // the event loop.
    static void dropFile(TKelvane &window, const QString &path)
    {
        // The window has to be on screen before the drop is sent. Because the opening comes later,
        // callers wait with QTRY_COMPARE for the file name to change.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        dropOnWindow(window, mime);
    }

private slots:
    // QTest runs this before each test and before each row of a table. The order counts: the
    // folders must exist before FDocs and the files in them. It writes no settings file, so a row
    // that needs one writes its own.
    void init()
    {
        makeFolders();
        FDocs = TScratch::folder(QStringLiteral("docs"));
        TScratch::writeFile(FProgram + QStringLiteral("kelvanecolors.ini"), TwoStyles);
        TScratch::writeFile(pathOf(TDoc::A), "first\r\ndocument");
        TScratch::writeFile(pathOf(TDoc::B), "second\r\ndocument");
    }

    // Runs after failed rows as well. An answer still queued here means that a dialog the test
    // expected did not come up.
    void cleanup()
    {
        FWindow.reset(); // destroyed without closing: nothing more is written
        verifyNoAnswerLeft();
    }

    // The rows show the rules for bad values: an unreadable or missing one falls back to the
    // default (640 by 460, read-only on, invert off), while a readable one out of range is moved
    // to the nearest limit, 600 wide or 150 high.
    void optionsAtStart_data()
    {
        QTest::addColumn<QByteArray>("options"); // the section's lines; null: no settings file
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<int>("style"); // the selected entry of the style list
        QTest::addColumn<bool>("invert");
        QTest::addColumn<bool>("readOnly");

        // The size of a window for which nothing is stored; a row that stores just one dimension
        // keeps the other from here.
        const QSize usual(640, 460);
        QTest::newRow("no settings file") << QByteArray() << usual << false << 0 << false << true;
        QTest::newRow("stored values")
            << QByteArray("Width=700\r\nHeight=300\r\nLastStyle=1\r\nInvert=1\r\nReadOnly=0")
            << QSize(700, 300) << false << 1 << true << false;
        QTest::newRow("maximized: the stored size is the one to restore to")
            << QByteArray("Maximized=1\r\nWidth=700\r\nHeight=400") << QSize(700, 400) << true << 0
            << false << true;
        // Numbers may be written in hexadecimal: 0x320 is 3 * 256 + 2 * 16 = 800. The height is
        // not stored and stays 460.
        QTest::newRow("hexadecimal width")
            << QByteArray("Width=0x320") << QSize(800, 460) << false << 0 << false << true;
        QTest::newRow("width below the minimum")
            << QByteArray("Width=100") << QSize(600, 460) << false << 0 << false << true;
        QTest::newRow("height below the minimum")
            << QByteArray("Height=50") << QSize(640, 150) << false << 0 << false << true;
        // Negative numbers are read as numbers and raised to the minimum; they do not bring back
        // the usual 640 by 460.
        QTest::newRow("negative size") << QByteArray("Width=-640\r\nHeight=-1") << QSize(600, 150)
                                       << false << 0 << false << true;
        // A word is no number, so invert keeps its default, off. The next two rows show that a
        // number other than 1, and a hexadecimal one, do switch it on.
        QTest::newRow("invert written as a word")
            << QByteArray("Invert=true") << usual << false << 0 << false << true;
        QTest::newRow("invert as 2")
            << QByteArray("Invert=2") << usual << false << 0 << true << true;
        QTest::newRow("invert as 0x1")
            << QByteArray("Invert=0x1") << usual << false << 0 << true << true;
        // An empty value counts as not stored, not as 0: read-only stays on.
        QTest::newRow("empty read-only value")
            << QByteArray("ReadOnly=") << usual << false << 0 << false << true;
        // The list has entries 0 and 1, so 2 is the first index past it. The result is no
        // selection at all, neither the first style nor the last.
        QTest::newRow("style past the list")
            << QByteArray("LastStyle=2") << usual << false << -1 << false << true;
        QTest::newRow("no style stored")
            << QByteArray("LastStyle=-1") << usual << false << -1 << false << true;
    }

    void optionsAtStart()
    {
        QFETCH(QByteArray, options);
        QFETCH(QSize, size);
        QFETCH(bool, maximized);
        QFETCH(int, style);
        QFETCH(bool, invert);
        QFETCH(bool, readOnly);

        // Null and empty differ here: a default-constructed QByteArray is null and means that no
        // file is written. isEmpty() would mix the two up.
        if (!options.isNull())
            TScratch::writeFile(settingsFile(), "[Options]\r\n" + options + "\r\n");
        // Read before the window exists, so that the comparison at the end covers everything a
        // start does.
        const QByteArray before = TScratch::readFile(settingsFile());

        // The window is never shown in this test. That is why size() still gives the stored size
        // in the maximized row.
        FWindow = makeWindow();
        QCOMPARE(FWindow->size(), size);
        QCOMPARE(FWindow->isMaximized(), maximized);
        QCOMPARE(child<QComboBox>(*FWindow, "cbColorScheme")->count(), 2);
        QCOMPARE(child<QComboBox>(*FWindow, "cbColorScheme")->currentIndex(), style);
        QCOMPARE(child<QCheckBox>(*FWindow, "chkInvert")->isChecked(), invert);
        QCOMPARE(child<QAction>(*FWindow, "tbtToggleReadOnly")->isChecked(), readOnly);
        // The action and the text area each hold the read-only state, so both are checked; one
        // could be set without the other.
        QCOMPARE(FWindow->textArea()->isReadOnly(), readOnly);
        QVERIFY(recentMenu(*FWindow)->isEmpty());
        // A start writes nothing: a missing file stays missing.
        QCOMPARE(QFile::exists(settingsFile()), !options.isNull());
        QCOMPARE(TScratch::readFile(settingsFile()), before);
    }

    // The upper limit to go with the minimum sizes above. 2147483647 is the largest 32-bit int, so
    // any sum done with it before the cut would overflow.
    void aStoredSizeBeyondTheScreenIsCutToIt()
    {
        TScratch::writeFile(settingsFile(), "[Options]\r\nWidth=100000\r\nHeight=2147483647\r\n");
        FWindow = makeWindow();
        const QSize room = FWindow->screen()->availableGeometry().size();
        // On a screen smaller than the minimum window size the two limits would contradict each
        // other, and the comparison below would mean nothing.
        QVERIFY(room.width() >= 600 && room.height() >= 150);
        QCOMPARE(FWindow->size(), room);
    }

    void showCentred_data()
    {
        QTest::addColumn<bool>("maximized");
        QTest::newRow("at the stored size") << false;
        QTest::newRow("maximized") << true;
    }

    void showCentred()
    {
        QFETCH(bool, maximized);

        // QByteArray::number turns the bool into 0 or 1, the form in which the option is stored.
        TScratch::writeFile(settingsFile(),
                            "[Options]\r\nWidth=700\r\nHeight=400\r\nMaximized="
                                + QByteArray::number(maximized) + "\r\n");
        // The window comes back hidden; the function under test is what shows it. The leading ::
        // in its call is needed because this test's slot has the same name and would otherwise be
        // found first.
        FWindow = makeWindow();
        ::showCentred(*FWindow);
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
        // The window system may carry out the maximizing some time after the window is exposed, so
        // the state is polled.
        QTRY_COMPARE(FWindow->isMaximized(), maximized);
        // Maximized or not, the window's own place is the stored size centred on the screen.
        const QRect normal = FWindow->normalGeometry();
        QCOMPARE(normal.size(), QSize(700, 400));
        const QPoint centre = FWindow->screen()->availableGeometry().center();
        // The distance is the sum of both axes, and integer centres are rounded. One pixel off
        // each way gives 2 and passes; 2 and 1 give 3 and fail.
        QVERIFY2(
            (normal.center() - centre).manhattanLength() <= 2,
            qPrintable(QStringLiteral("%1,%2").arg(normal.center().x()).arg(normal.center().y())));
        if (maximized)
            QVERIFY(FWindow->width() > 700 && FWindow->height() > 400);
        else
            QCOMPARE(FWindow->geometry(), normal);
    }

    // Each row compares the whole file, so it fixes the order of the keys as well as their values.
    // A new file gets LastStyle, Invert, ReadOnly, Maximized, Width and Height in that order.
    void closingWritesTheOptions_data()
    {
        QTest::addColumn<QByteArray>("before"); // the settings file; null: none
        // The lambdas are wrapped in TSetUp explicitly because QTest checks that each value has
        // exactly its column's type. The step runs on a hidden window and has to show it, as the
        // test then waits for it to appear.
        QTest::addColumn<TSetUp>("setUp"); // what the user did before closing
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("window at its own size")
            << QByteArray() << TSetUp([](TKelvane &window) {
                   window.show();
                   window.resize(700, 500);
                   child<QComboBox>(window, "cbColorScheme")->setCurrentIndex(1);
                   // Invert and read-only start at their defaults, off and on, so one click and
                   // one trigger give Invert=1 and ReadOnly=0.
                   child<QCheckBox>(window, "chkInvert")->click();
                   trigger(window, "tbtToggleReadOnly");
               })
            << QByteArray("[Options]\r\nLastStyle=1\r\nInvert=1\r\nReadOnly=0\r\nMaximized=0\r\n"
                          "Width=700\r\nHeight=500\r\n");
        // Keys already in the file are changed where they stand, and missing ones follow at the
        // end. So Maximized turns from 0 to 1 in third place, and the 720 by 480 is not replaced
        // by the size of the screen.
        QTest::newRow("maximized: the stored size stays")
            << QByteArray("[Options]\r\nWidth=720\r\nHeight=480\r\nMaximized=0\r\n")
            << TSetUp([](TKelvane &window) {
                   window.showMaximized();
                   QTRY_VERIFY(window.isMaximized());
               })
            << QByteArray("[Options]\r\nWidth=720\r\nHeight=480\r\nMaximized=1\r\nLastStyle=0\r\n"
                          "Invert=0\r\nReadOnly=1\r\n");
        // Having no selection is a state of its own: it is written as -1, which the next start
        // reads back as no selection.
        QTest::newRow("no style selected")
            << QByteArray() << TSetUp([](TKelvane &window) {
                   child<QComboBox>(window, "cbColorScheme")->setCurrentIndex(-1);
                   window.show();
               })
            << QByteArray("[Options]\r\nLastStyle=-1\r\nInvert=0\r\nReadOnly=1\r\nMaximized=0\r\n"
                          "Width=640\r\nHeight=460\r\n");
    }

    void closingWritesTheOptions()
    {
        QFETCH(QByteArray, before);
        QFETCH(TSetUp, setUp);
        QFETCH(QByteArray, after);

        if (!before.isNull())
            TScratch::writeFile(settingsFile(), before);
        FWindow = makeWindow();
        setUp(*FWindow);
        // The close has to act on a window that is really on screen, with the size and state the
        // row gave it.
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
        QVERIFY(FWindow->close());
        QCOMPARE(TScratch::readFile(settingsFile()), after);
        // A close that succeeds asks and reports nothing.
        QCOMPARE(TDialogSeams::takeShown().size(), 0);
    }

    // The text area's zoom is kept from one run to the next under a key of its own, after
    // the other options; someone who never zooms gets just those.
    void zoomIsKeptFromRunToRun_data()
    {
        QTest::addColumn<QByteArray>("before"); // the settings file; null: none
        QTest::addColumn<int>("zoomAtStart");
        QTest::addColumn<QList<int>>("keys"); // pressed with Ctrl in the text area
        QTest::addColumn<QByteArray>("after");

        // What closing writes without a zoom. In the rows that start from a stored Zoom these
        // lines come after it, because that key keeps its place.
        const QByteArray options = "LastStyle=0\r\nInvert=0\r\nReadOnly=1\r\nMaximized=0\r\n"
                                   "Width=640\r\nHeight=460\r\n";
        // At 1x with no key stored, closing adds none.
        QTest::newRow("never zoomed")
            << QByteArray() << 1 << QList<int>() << QByteArray("[Options]\r\n" + options);
        // Two steps up from 1 give 3. The key is new to the file, so it comes after the other
        // options.
        QTest::newRow("zoomed in, written last")
            << QByteArray() << 1 << QList<int>({Qt::Key_Plus, Qt::Key_Plus})
            << QByteArray("[Options]\r\n" + options + "Zoom=3\r\n");
        QTest::newRow("a stored zoom, changed where it stands")
            << QByteArray("[Options]\r\nZoom=3\r\n") << 3 << QList<int>({Qt::Key_Minus})
            << QByteArray("[Options]\r\nZoom=2\r\n" + options);
        // Once the key is in the file it is updated even when the zoom is back at its default; it
        // is not removed.
        QTest::newRow("back to 1x")
            << QByteArray("[Options]\r\nZoom=4\r\n") << 4 << QList<int>({Qt::Key_0})
            << QByteArray("[Options]\r\nZoom=1\r\n" + options);
        // The limited value is also what closing writes, so the 7 in the file is replaced by 4
        // although no key was pressed.
        QTest::newRow("a zoom past the largest starts at 4x")
            << QByteArray("[Options]\r\nZoom=7\r\n") << 4 << QList<int>()
            << QByteArray("[Options]\r\nZoom=4\r\n" + options);
        QTest::newRow("a zoom that is no number starts at 1x")
            << QByteArray("[Options]\r\nZoom=large\r\n") << 1 << QList<int>()
            << QByteArray("[Options]\r\nZoom=1\r\n" + options);
    }
    void zoomIsKeptFromRunToRun()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, zoomAtStart);
        QFETCH(QList<int>, keys);
        QFETCH(QByteArray, after);

        if (!before.isNull())
            TScratch::writeFile(settingsFile(), before);
        FWindow = makeWindow();
        QCOMPARE(FWindow->textArea()->zoom(), zoomAtStart);
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
        for (int key : keys)
            QTest::keyClick(FWindow->textArea(), Qt::Key(key), Qt::ControlModifier);
        // Closing writes the zoom, so the file can only be compared after it.
        QVERIFY(FWindow->close());
        QCOMPARE(TScratch::readFile(settingsFile()), after);

        // The next run starts at the zoom the last one closed with.
        const int closedWith = FWindow->textArea()->zoom();
        // The new window reads what the closed one has written. Assigning it destroys the closed
        // window, which is why the zoom was copied first.
        FWindow = makeWindow();
        QCOMPARE(FWindow->textArea()->zoom(), closedWith);
    }

    // QTest calls this before init() has set the folders up for a row. The rows therefore hold
    // TDoc values rather than paths, and the lambdas ask for paths and use FWindow only when the
    // test runs them.
    void leavingADocumentRecordsIt_data()
    {
        QTest::addColumn<QList<TDoc>>("before"); // the stored list at start
        QTest::addColumn<TAct>("act");
        QTest::addColumn<QList<TDoc>>("after");

        using L = QList<TDoc>;
        const TDoc A = TDoc::A;
        const TDoc B = TDoc::B;
        // The empty name makes the dialog count as cancelled. A is recorded all the same, because
        // Open records the document before it asks for a file.
        QTest::newRow("Open, then Cancel in the dialog") << L {} << TAct([this] {
            windowWithA();
            TDialogSeams::queueFileName(QString());
            trigger(*FWindow, "actionOpen");
        }) << L {A};
        QTest::newRow("Open a file") << L {} << TAct([this] {
            windowWithA();
            TDialogSeams::queueFileName(pathOf(TDoc::B));
            trigger(*FWindow, "actionOpen");
            QCOMPARE(FWindow->fileName(), pathOf(TDoc::B));
        }) << L {A};
        // The window reads B, A at its start; leaving A moves it to the front without adding a
        // second entry.
        QTest::newRow("Open moves a known entry to the front") << L {B, A} << TAct([this] {
            windowWithA();
            TDialogSeams::queueFileName(QString());
            trigger(*FWindow, "actionOpen");
        }) << L {A, B};
        QTest::newRow("New") << L {B} << TAct([this] {
            windowWithA();
            trigger(*FWindow, "actionNew");
        }) << L {A, B};
        // The document now has the name of the new file, but the entry is the name it had before.
        // The new name is not recorded until that document is left in turn.
        QTest::newRow("Save As records the previous name") << L {} << TAct([this] {
            windowWithA();
            TDialogSeams::queueFileName(pathOf(TDoc::Saved));
            trigger(*FWindow, "actionSaveAs");
            QCOMPARE(FWindow->fileName(), pathOf(TDoc::Saved));
        }) << L {A};
        // Unlike Open, Save As records only once a name has been chosen, so cancelling leaves the
        // list empty.
        QTest::newRow("Save As cancelled") << L {} << TAct([this] {
            windowWithA();
            TDialogSeams::queueFileName(QString());
            trigger(*FWindow, "actionSaveAs");
        }) << L {};
        QTest::newRow("Save") << L {} << TAct([this] {
            windowWithA();
            trigger(*FWindow, "actionSave");
        }) << L {};
        QTest::newRow("closing") << L {B} << TAct([this] {
            windowWithA();
            QVERIFY(FWindow->close());
        }) << L {A, B};
        // A drop replaces A without recording it, so the list stays as it was.
        QTest::newRow("drop") << L {B} << TAct([this] {
            windowWithA();
            dropFile(*FWindow, pathOf(TDoc::B));
            QTRY_COMPARE(FWindow->fileName(), pathOf(TDoc::B));
        }) << L {B};
        // Opening does not record a document, leaving it does. The window is still open on A when
        // the list is compared.
        QTest::newRow("command line") << L {B} << TAct([this] {
            FWindow = startKelvane(TKelvaneFolders {FProgram, FTemp}, pathOf(TDoc::A));
            QCOMPARE(FWindow->fileName(), pathOf(TDoc::A));
        }) << L {B};
        // Item 0 is B, the one stored entry. A is left without being recorded, which keeps the
        // list and its numbering unchanged.
        QTest::newRow("recent item") << L {B} << TAct([this] {
            windowWithA();
            recentMenu(*FWindow)->actions().at(0)->trigger();
            QCOMPARE(FWindow->fileName(), pathOf(TDoc::B));
        }) << L {B};
        // The prompt saves the untitled text under a new name; the recent item that asked it
        // records nothing, and neither does the prompt.
        QTest::newRow("save prompt") << L {B} << TAct([this] {
            FWindow = makeWindow();
            // Typing makes the untitled document modified, and that is what brings up the save
            // prompt. Yes then leads to the file dialog, because there is no name yet.
            FWindow->textArea()->replaceSelection("x");
            TDialogSeams::queueAnswer(QMessageBox::Yes);
            TDialogSeams::queueFileName(pathOf(TDoc::Saved));
            recentMenu(*FWindow)->actions().at(0)->trigger();
            QVERIFY(QFile::exists(pathOf(TDoc::Saved)));
            QCOMPARE(FWindow->fileName(), pathOf(TDoc::B));
        }) << L {B};
        // An untitled document has no path that could be recorded, whichever way it is left.
        QTest::newRow("untitled document: New and closing") << L {B} << TAct([this] {
            FWindow = makeWindow();
            trigger(*FWindow, "actionNew");
            QVERIFY(FWindow->close());
        }) << L {B};
    }

    void leavingADocumentRecordsIt()
    {
        QFETCH(QList<TDoc>, before);
        QFETCH(TAct, act);
        QFETCH(QList<TDoc>, after);

        // Has to come before the action, since a window reads the list when it is made.
        writeRecent(pathsOf(before));
        act();
        // A check that fails inside the lambda returns from the lambda only. Without this test the
        // comparisons below would go on with a window that may not be in the expected state.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(storedEntries(), pathsOf(after));
        // The window object outlives its closing, so its menu can be read even in the rows that
        // close it.
        QCOMPARE(menuStatusTips(*FWindow), pathsOf(after));
    }

    void recentItems_data()
    {
        QTest::addColumn<QByteArray>("stored"); // the section's lines
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("image");
        QTest::addColumn<QString>("statusTip");

        const auto one = [](const QByteArray &path) { return "File0=" + path + "\r\nCount=1"; };
        // The image number is cast because the column is an int, and QTest would refuse the enum's
        // own type.
        QTest::newRow(".nfo") << one("/art/release.nfo") << "&0 /art/release.nfo"
                              << int(tiNfoDocument) << "/art/release.nfo";
        QTest::newRow(".diz") << one("/art/file_id.diz") << "&0 /art/file_id.diz"
                              << int(tiNfoDocument) << "/art/file_id.diz";
        QTest::newRow("other extension") << one("/art/read.me.txt") << "&0 /art/read.me.txt"
                                         << int(tiNotepad) << "/art/read.me.txt";
        // The extension is compared with its letter case, so capitals get the image for other
        // files.
        QTest::newRow("extension in capitals") << one("/art/RELEASE.NFO") << "&0 /art/RELEASE.NFO"
                                               << int(tiNotepad) << "/art/RELEASE.NFO";
        // Just the end of the file name counts; an extension on a folder in the path has no
        // effect.
        QTest::newRow("no extension, in a folder named .nfo")
            << one("/art/dir.nfo/readme") << "&0 /art/dir.nfo/readme" << int(tiNotepad)
            << "/art/dir.nfo/readme";
        // In a menu text a single ampersand marks the access key, so one in a path is doubled. The
        // status tip keeps the path as it is.
        QTest::newRow("an ampersand shows as itself")
            << one("/art/Tom & Jerry.nfo") << "&0 /art/Tom && Jerry.nfo" << int(tiNfoDocument)
            << "/art/Tom & Jerry.nfo";
        // Qt menus take what follows a tab in an item's text as the shortcut column, so the
        // caption needs a blank there. The status tip keeps the tab, since it must name the real
        // file.
        QTest::newRow("a tab shows as a blank")
            << one("/art/a\tb.diz") << "&0 /art/a b.diz" << int(tiNfoDocument) << "/art/a\tb.diz";
        // Shortening leaves out folders, and a path in the root has none to leave out. The name is
        // plain ASCII, so toLatin1() loses nothing.
        const QString rootName
            = QStringLiteral("/") + QString(80, QLatin1Char('w')) + QStringLiteral(".nfo");
        QTest::newRow("a file in the root folder is never shortened")
            << one(rootName.toLatin1()) << "&0 " + rootName << int(tiNfoDocument) << rootName;
        // Count promises an entry that has no File0 key. The item is still shown, with a
        // placeholder, so positions in the menu and in the list stay the same.
        QTest::newRow("a missing key")
            << QByteArray("Count=1") << "&0 -empty-" << int(tiNotepad) << "-empty-";
    }

    void recentItems()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, caption);
        QFETCH(int, image);
        QFETCH(QString, statusTip);

        TScratch::writeFile(settingsFile(), "[RecentFiles]\r\n" + stored + "\r\n");
        FWindow = makeWindow();
        const QList<QAction *> items = recentMenu(*FWindow)->actions();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.at(0)->text(), caption);
        QCOMPARE(items.at(0)->statusTip(), statusTip);
        // QIcon cannot be compared directly, so both icons are drawn at 16 by 16 and compared
        // pixel by pixel.
        QCOMPARE(items.at(0)->icon().pixmap(16, 16).toImage(),
                 ilToolbar(image).pixmap(16, 16).toImage());
    }

    // Measured in the window's own font, a long path is cut in the middle until it fits.
    void aLongPathIsShortenedToFit()
    {
        const QString path = QStringLiteral(
            "/home/reader/Text art/Scene releases/2004/Some group/A long folder name/release.nfo");
        writeRecent({path});
        FWindow = makeWindow();
        const QFontMetrics metrics(FWindow->font());
        // Makes sure that the path is really too long in the font of this machine; otherwise the
        // test would pass without any shortening.
        QVERIFY(metrics.horizontalAdvance("&0 " + path) > 220);

        const QString caption = recentMenu(*FWindow)->actions().at(0)->text();
        // The limit covers the whole caption, including the number in front.
        QVERIFY2(metrics.horizontalAdvance(caption) <= 220, qPrintable(caption));
        QVERIFY(caption.startsWith(QStringLiteral("&0 /home/")));
        QVERIFY(caption.endsWith(QStringLiteral("/.../release.nfo")));
        QVERIFY(caption.size() < path.size());
        QCOMPARE(recentMenu(*FWindow)->actions().at(0)->statusTip(), path);
    }

    void highlightedItemShowsTheFullPath()
    {
        const QString path = QStringLiteral(
            "/home/reader/Text art/Scene releases/2004/Some group/A long folder name/release.nfo");
        writeRecent({path, pathOf(TDoc::A)});
        FWindow = makeWindow();
        // Menus react to the mouse only in a window that is shown and active.
        QVERIFY(showActive());

        auto *bar = child<QMenuBar>(*FWindow, "mmKelvane");
        auto *file = child<QMenu>(*FWindow, "mmiFile");
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(file->menuAction()).center());
        // Each menu has to be open before the geometry of its items can be used for the next mouse
        // move.
        QTRY_VERIFY(file->isVisible());
        QMenu *recent = recentMenu(*FWindow);
        QTest::mouseMove(file, file->actionGeometry(recent->menuAction()).center());
        // Hovering opens a submenu after a short delay, so this waits instead of checking at once.
        QTRY_VERIFY(recent->isVisible());
        QAction *first = recent->actions().at(0);
        QTest::mouseMove(recent, recent->actionGeometry(first).center());
        QTRY_COMPARE(FWindow->statusBar()->currentMessage(), path);

        // The menus are closed from the innermost outwards. A popup left open would take the input
        // meant for the next test.
        QTest::keyClick(recent, Qt::Key_Escape);
        QTest::keyClick(file, Qt::Key_Escape);
        QTest::keyClick(bar, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

    // The entry is found by the item's position; the list keeps its order.
    void aRecentItemReopensItsFile()
    {
        writeRecent(pathsOf({TDoc::B, TDoc::A}));
        // Taken before the start and compared at the end: reopening an entry must not rewrite the
        // file.
        const QByteArray stored = TScratch::readFile(settingsFile());
        FWindow = makeWindow();
        const QList<QAction *> items = recentMenu(*FWindow)->actions();
        // The second item is used on purpose. Always opening the first entry would pass with item
        // 0 but fail here.
        items.at(1)->trigger();
        QCOMPARE(FWindow->fileName(), pathOf(TDoc::A));
        QCOMPARE(FWindow->document()->text(), QByteArray("first\r\ndocument"));
        QVERIFY(!FWindow->isModified());
        QCOMPARE(TScratch::readFile(settingsFile()), stored);
        // Compares the action pointers themselves, so it also shows that the submenu was not
        // rebuilt while one of its items was being triggered.
        QCOMPARE(recentMenu(*FWindow)->actions(), items);
        QCOMPARE(TDialogSeams::takeShown().size(), 0);
    }

    void aRecentEntryThatCannotBeOpened_data()
    {
        QTest::addColumn<TBadEntry>("entry");
        QTest::newRow("file gone") << TBadEntry::Gone;
        QTest::newRow("a folder") << TBadEntry::Folder;
    }

    void aRecentEntryThatCannotBeOpened()
    {
        QFETCH(TBadEntry, entry);

        // The folder does exist, so that row goes beyond a plain check for existence: the path is
        // there but cannot be read as a document.
        const QString path = entry == TBadEntry::Gone ? pathOf(TDoc::Gone) : FDocs;
        writeRecent({path, pathOf(TDoc::B)});
        const QByteArray stored = TScratch::readFile(settingsFile());
        windowWithA();
        // The answer has to be queued before the trigger, because the error box comes up during
        // that call.
        TDialogSeams::queueAnswer(QMessageBox::Ok);
        recentMenu(*FWindow)->actions().at(0)->trigger();

        const QList<TDialogSeams::TShown> shown = TDialogSeams::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).objectName, QStringLiteral("errorBox"));
        QVERIFY2(shown.at(0).text.contains(path), qPrintable(shown.at(0).text));
        // The current document has to survive the failed opening with its name and text, not just
        // the window.
        QCOMPARE(FWindow->fileName(), pathOf(TDoc::A));
        QCOMPARE(FWindow->document()->text(), QByteArray("first\r\ndocument"));
        QVERIFY(!FWindow->isModified());
        QCOMPARE(TScratch::readFile(settingsFile()), stored);
        // The bad entry stays in the list, in its place; a failed opening does not remove it.
        QCOMPARE(menuStatusTips(*FWindow), (QStringList {path, pathOf(TDoc::B)}));
    }

    // Each run opens another file from the command line and closes: the list keeps the ten
    // most recent, most recent first.
    void twelveRunsKeepTheTenMostRecent()
    {
        QStringList opened;
        for (int run = 0; run < 12; ++run) {
            const QString path = FDocs + QStringLiteral("run%1.nfo").arg(run);
            TScratch::writeFile(path, "run");
            // Builds the expected list alongside the runs, newest first. After twelve runs it goes
            // from run11 down to run0, and its first ten end at run2.
            opened.prepend(path);
            FWindow = startKelvane(TKelvaneFolders {FProgram, FTemp}, path);
            // The close is what records the file. The window is then destroyed, so each run has to
            // get the list from the settings file.
            QVERIFY(FWindow->close());
            FWindow.reset();
        }
        const TProfile ini(settingsFile());
        QCOMPARE(ini.ReadInteger("RecentFiles", "Count", 0), 10);
        // Keys count from zero, so ten entries end at File9, and File10 would be an eleventh.
        QCOMPARE(ini.ReadString("RecentFiles", "File10", "none"), QByteArray("none"));
        QCOMPARE(storedEntries(), opened.first(10));

        FWindow = makeWindow();
        QCOMPARE(menuStatusTips(*FWindow), opened.first(10));
        const QList<QAction *> items = recentMenu(*FWindow)->actions();
        // The numbers follow the menu position from 0 to 9. Each is a single digit, so the
        // ampersand, the digit and the blank are exactly three characters.
        for (qsizetype i = 0; i < items.size(); ++i)
            QCOMPARE(items.at(i)->text().left(3), QStringLiteral("&%1 ").arg(i));
    }

    // A relative name on the command line is the file in the folder the program started in:
    // its entry stays right when the program next starts elsewhere.
    void aRelativeCommandLineNameIsStoredWhole()
    {
        const QString path = FDocs + QStringLiteral("relative.nfo");
        TScratch::writeFile(path, "relative");
        const QString started = QDir::currentPath();
        QVERIFY(QDir::setCurrent(FDocs));
        // The working folder belongs to the whole process. The guard puts it back even when a
        // check below returns early, so the later tests are not affected.
        const auto back = qScopeGuard([&started] { QDir::setCurrent(started); });
        FWindow = startKelvane(TKelvaneFolders {FProgram, FTemp}, QStringLiteral("./relative.nfo"));
        QCOMPARE(FWindow->document()->text(), QByteArray("relative"));
        QCOMPARE(FWindow->fileName(), QFileInfo(path).absoluteFilePath());
        QVERIFY(FWindow->close());
        FWindow.reset();
        QCOMPARE(storedEntries(), QStringList {QFileInfo(path).absoluteFilePath()});
    }

    void aPathDifferingInLetterCaseIsItsOwnEntry()
    {
        const QString lower = FDocs + QStringLiteral("readme.nfo");
        const QString upper = FDocs + QStringLiteral("README.nfo");
        TScratch::writeFile(lower, "lower");
        TScratch::writeFile(upper, "upper");
        FWindow = makeWindow();
        // Each name is opened and then left through New, which records it. The second one is
        // therefore in front: upper, then lower.
        for (const QString &path : {lower, upper}) {
            FWindow->OpenDocument(path);
            trigger(*FWindow, "actionNew");
        }
        QCOMPARE(storedEntries(), (QStringList {upper, lower}));
        QCOMPARE(TProfile(settingsFile()).ReadInteger("RecentFiles", "Count", 0), 2);
    }

    // A name with a line break cannot be kept in the settings file as it is: it is left out
    // of the list, which stays whole, and the document opens and saves all the same.
    void aNameTheSettingsCannotKeepIsLeftOut()
    {
        const QString odd = FDocs + QStringLiteral("two\nlines.nfo");
        TScratch::writeFile(odd, "odd");
        writeRecent({pathOf(TDoc::B)});
        const QByteArray stored = TScratch::readFile(settingsFile());
        FWindow = makeWindow();
        FWindow->OpenDocument(odd);
        QCOMPARE(FWindow->fileName(), odd);
        // The caret of a newly opened document is at its start with nothing selected, so the text
        // goes in front and gives "new odd".
        FWindow->textArea()->replaceSelection("new ");
        trigger(*FWindow, "actionSave");
        QCOMPARE(TScratch::readFile(odd), QByteArray("new odd"));
        // New leaves the document and would normally record it; with this name the file has to
        // stay byte for byte as it was.
        trigger(*FWindow, "actionNew");
        QCOMPARE(TScratch::readFile(settingsFile()), stored);
        QCOMPARE(menuStatusTips(*FWindow), QStringList {pathOf(TDoc::B)});
        QCOMPARE(TDialogSeams::takeShown().size(), 0);
    }

    // The answers are queued in the order in which the dialogs come. Open records the document
    // before it asks for a file, so the error comes first; Save As asks for the name first and
    // records after that.
    void aListThatCannotBeWrittenKeepsNoCommandFromItsDocument_data()
    {
        QTest::addColumn<TAct>("act"); // the command, with the answers it needs in turn
        QTest::addColumn<TDoc>("current"); // the document afterwards

        QTest::newRow("New") << TAct([this] {
            TDialogSeams::queueAnswer(QMessageBox::Ok);
            trigger(*FWindow, "actionNew");
        }) << TDoc::Untitled;
        QTest::newRow("Open") << TAct([this] {
            TDialogSeams::queueAnswer(QMessageBox::Ok);
            TDialogSeams::queueFileName(pathOf(TDoc::B));
            trigger(*FWindow, "actionOpen");
        }) << TDoc::B;
        QTest::newRow("Save As") << TAct([this] {
            TDialogSeams::queueFileName(pathOf(TDoc::Saved));
            TDialogSeams::queueAnswer(QMessageBox::Ok);
            trigger(*FWindow, "actionSaveAs");
        }) << TDoc::Saved;
    }

    // The list is reported as not written, the command still does its work, and the submenu
    // shows the list as it now is, so that each item opens what it shows.
    void aListThatCannotBeWrittenKeepsNoCommandFromItsDocument()
    {
        QFETCH(TAct, act);
        QFETCH(TDoc, current);

        writeRecent({pathOf(TDoc::B)});
        // Its size sets the limit below, one byte less than the file has now. The new list adds A
        // to B and is longer still, so it cannot fit, while the documents of 15 and 16 bytes can.
        const QByteArray stored = TScratch::readFile(settingsFile());
        windowWithA();
        {
            // Room for the documents, not for the settings file.
            const TFileSizeLimit limit(stored.size() - 1);
            if (!limit.isActive())
                QSKIP("a file size limit cannot be set here");
            // The limit lasts only to the end of this block, so the checks after it run without
            // it.
            act();
        }
        QStringList errors;
        const QList<TDialogSeams::TShown> shown = TDialogSeams::takeShown();
        // Open and Save As use a file dialog too, so only the error boxes are counted.
        for (const TDialogSeams::TShown &dialog : shown) {
            if (dialog.objectName == QStringLiteral("errorBox"))
                errors << dialog.text;
        }
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.at(0).contains(settingsFile()), qPrintable(errors.at(0)));
        QCOMPARE(FWindow->fileName(), pathOf(current));
        const QString path = pathOf(current);
        // An untitled document has no file to compare with; its text has to be empty.
        QCOMPARE(FWindow->document()->text(),
                 path.isEmpty() ? QByteArray() : TScratch::readFile(path));
        // The failed write must not have damaged the old list: the file still holds B alone,
        // whole.
        QCOMPARE(TScratch::readFile(settingsFile()), stored);
        QCOMPARE(menuStatusTips(*FWindow), pathsOf({TDoc::A, TDoc::B}));
    }

    void aSettingsWriteFailingAtClose_data()
    {
        QTest::addColumn<TFailure>("failure");
        QTest::addColumn<QString>("reason");
        // Writing past a file size limit fails with EFBIG, so that is the reason the message has
        // to give in this row.
        QTest::newRow("full disk") << TFailure::FullDisk << stdReason(EFBIG);
        // Writing makes a new copy beside the file, which the folder refuses.
        QTest::newRow("write-protected program folder")
            << TFailure::WriteProtected << QStringLiteral("does not allow new files");
    }

    // One message names the file and the reason; the instance count is released all the same
    // and the window is gone.
    void aSettingsWriteFailingAtClose()
    {
        QFETCH(TFailure, failure);
        QFETCH(QString, reason);
        if (failure == TFailure::WriteProtected)
            KELVANE_RUN_AS_NOBODY(); // root may write into any folder
        windowWithA();
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
        // Makes the last check on this file meaningful: it is there while the window is open, so
        // its absence later shows that closing removed it.
        QVERIFY(QFile::exists(counterFile()));
        TDialogSeams::queueAnswer(QMessageBox::Ok);

        bool closed = false;
        if (failure == TFailure::FullDisk) {
            // Eight bytes are fewer than the "[Options]" line alone takes, so no settings file can
            // be completed.
            const TFileSizeLimit limit(8);
            if (!limit.isActive())
                QSKIP("a file size limit cannot be set here");
            closed = FWindow->close();
        } else {
            // Without the owner's write permission the folder can still be read and entered, but
            // nothing can be created in it.
            QVERIFY(QFile::setPermissions(FProgram, QFile::ReadOwner | QFile::ExeOwner));
            // Gives the permission back even if a check fails, so that the scratch folder can be
            // written to and removed again.
            const auto restore = qScopeGuard([this] {
                QFile::setPermissions(FProgram,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            });
            closed = FWindow->close();
        }

        // The failed write must not keep the window open: close() still reports success.
        QVERIFY(closed);
        QVERIFY(!FWindow->isVisible());
        const QList<TDialogSeams::TShown> shown = TDialogSeams::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).objectName, QStringLiteral("errorBox"));
        QVERIFY2(shown.at(0).text.contains(settingsFile()), qPrintable(shown.at(0).text));
        QVERIFY2(shown.at(0).text.contains(reason), qPrintable(shown.at(0).text));
        QVERIFY(!QFile::exists(counterFile()));
        // There was no settings file before, and the failed write must not leave an incomplete one
        // behind.
        QVERIFY(!QFile::exists(settingsFile()));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
