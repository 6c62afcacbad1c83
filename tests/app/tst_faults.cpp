// SPDX-License-Identifier: GPL-3.0-or-later
// Faults from outside, met by the real window: a full file system, a write-protected program
// folder at closing, files that cannot be opened or vanish on the way, junk in the style,
// settings and counter files, documents at and past the size limit, one very long line, and
// files that change while they load. Nothing may crash or hang, no file may be left half
// written and no byte lost: a failure names the file and the reason, and the document stays
// as it was.
#include "app/loadprogress.h"
#include "app/textarea/textarea.h"
#include "common/asuser.h"
#include "common/drop.h"
#include "common/scratch.h"
#include "common/windowfixture.h"
#include "document/document.h"
#include "platform/filename.h"
#include "platform/gui/dialogseams.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How a modified document is written.
enum class TSaveBy { Save, SaveAs, PromptAtNew, PromptAtClosing };
// Small documents are written at once, big ones in the background.
enum class TSize { Small, Big };
// What of the program folder is write-protected at closing.
enum class TProtected { Folder, Files };
// A path that cannot be opened.
enum class TBadPath { Unreadable, Vanished, Folder, Fifo, Device };
// Where the focus is when Escape is pressed during a long load.
enum class TEscapeIn { TextArea, FindBar };
// The way a path comes to be opened.
enum class TRoute { Open, Drop, Recent };
// The file of the program folder or the temporary folder that holds junk.
enum class TJunkFile { Styles, Settings, Counter };
// What the junk is made of.
enum class TJunk {
    Binary, // any byte values, with NUL and a lone CR among them
    IniLike, // the characters of INI files in random order: brackets, "=", line breaks, NUL
    AroundGoodLines, // binary junk before and after a few well-formed lines
};
// What happens to a file while it loads.
enum class TChange { Grows, Shrinks, CutBelowWhatWasRead, RewrittenInPlace, Replaced };

constexpr qsizetype kMiB = qsizetype(1) << 20;

QString stdReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Lines of 78 text art bytes and CR LF, as the document holds them, up to size bytes.
QByteArray artLines(qsizetype size, char fill)
{
    QByteArray line(78, fill);
    line[0] = '\xDB';
    line += "\r\n";
    QByteArray text;
    text.reserve(size);
    while (text.size() + line.size() <= size)
        text += line;
    text += QByteArray(size - text.size(), fill);
    return text;
}

QByteArray junk(TJunk kind, qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    static const char iniLike[] = "[[]]==;\r\n\r\n\0 \t\"'$0xX-+19aZ\xDB\xFF";
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes) {
        c = kind == TJunk::IniLike ? iniLike[random.bounded(int(sizeof iniLike - 1))]
                                   : char(random.bounded(256));
    }
    if (kind != TJunk::IniLike && size >= 4) {
        bytes[size / 3] = '\0';
        bytes[2 * size / 3] = '\r';
        bytes[2 * size / 3 + 1] = 'A';
    }
    return bytes;
}

// The well-formed lines hidden in junk: one style, the window's width, the instance count.
QByteArray goodLines(TJunkFile file)
{
    switch (file) {
    case TJunkFile::Styles:
        return "\r\n[Found style]\r\nFG=255\r\nBG=65280\r\n";
    case TJunkFile::Settings:
        return "\r\n[Options]\r\nWidth=700\r\nReadOnly=0\r\n";
    case TJunkFile::Counter:
        break;
    }
    return "\r\n[InstanceCount]\r\nInstances=0\r\n";
}

// Whether every byte of part stands in whole, in the same order (with others between).
bool isSubsequence(const QByteArray &part, const QByteArray &whole)
{
    qsizetype at = 0;
    for (const char c : whole) {
        if (at < part.size() && part[at] == c)
            ++at;
    }
    return at == part.size();
}

// A tmpfs of 64 KiB mounted on a scratch folder for as long as it lives (root only).
class TSmallFileSystem
{
public:
    explicit TSmallFileSystem(const QString &folder) : FFolder(fileNameBytes(folder))
    {
        FMounted = ::mount("tmpfs", FFolder.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                           "size=64k,mode=0755")
            == 0;
        FError = errno;
    }
    ~TSmallFileSystem()
    {
        if (FMounted)
            ::umount2(FFolder.constData(), MNT_DETACH);
    }
    TSmallFileSystem(const TSmallFileSystem &) = delete;
    TSmallFileSystem &operator=(const TSmallFileSystem &) = delete;

    bool isMounted() const { return FMounted; }
    int error() const { return FError; }
    // Makes room: the same file system with its files, 16 MiB large.
    bool grow() const
    {
        return ::mount("tmpfs", FFolder.constData(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV,
                       "size=16m")
            == 0;
    }

private:
    QByteArray FFolder;
    bool FMounted = false;
    int FError = 0;
};

} // namespace

Q_DECLARE_METATYPE(TSaveBy)
Q_DECLARE_METATYPE(TSize)
Q_DECLARE_METATYPE(TProtected)
Q_DECLARE_METATYPE(TBadPath)
Q_DECLARE_METATYPE(TEscapeIn)
Q_DECLARE_METATYPE(TRoute)
Q_DECLARE_METATYPE(TJunkFile)
Q_DECLARE_METATYPE(TJunk)
Q_DECLARE_METATYPE(TChange)

class TestFaults : public QObject, public TWindowFixture
{
    Q_OBJECT

    QString FDocs;

    QString styleFile() const { return FProgram + QStringLiteral("kelvanecolors.ini"); }
    QString styleBackup() const { return FProgram + QStringLiteral("kelvanecolors.ini.bak"); }
    QString counterFile() const { return FTemp + QStringLiteral("nfoinst.tmp"); }
    QString fontFile() const { return FTemp + QStringLiteral("nfofont.tmp"); }

    // The texts of the error boxes answered since the last call.
    static QStringList errorsShown()
    {
        QStringList errors;
        const QList<TDialogSeams::TShown> shown = TDialogSeams::takeShown();
        for (const TDialogSeams::TShown &dialog : shown) {
            if (dialog.objectName == QLatin1String("errorBox"))
                errors << dialog.text;
        }
        return errors;
    }

    // Checks that exactly one error box was shown and that it names each text.
    static void verifyOneErrorNaming(const QStringList &texts)
    {
        const QStringList errors = errorsShown();
        QVERIFY2(errors.size() == 1, qPrintable(errors.join(QLatin1String(" | "))));
        for (const QString &text : texts)
            QVERIFY2(
                errors.at(0).contains(text),
                qPrintable(QStringLiteral("\"%1\" does not name \"%2\"").arg(errors.at(0), text)));
    }

private slots:
    void init()
    {
        makeFolders();
        FDocs = TScratch::folder(QStringLiteral("docs"));
    }

    void cleanup() { verifyNoAnswerLeft(); }

    void saveToAFullFileSystem_data()
    {
        QTest::addColumn<TSaveBy>("saveBy");
        QTest::addColumn<TSize>("size");
        QTest::newRow("Save, written at once") << TSaveBy::Save << TSize::Small;
        QTest::newRow("Save, written in the background") << TSaveBy::Save << TSize::Big;
        QTest::newRow("Save As a new file, at once") << TSaveBy::SaveAs << TSize::Small;
        QTest::newRow("Save As a new file, in the background") << TSaveBy::SaveAs << TSize::Big;
        QTest::newRow("Yes in the prompt of New") << TSaveBy::PromptAtNew << TSize::Small;
        QTest::newRow("Yes in the prompt of New, big") << TSaveBy::PromptAtNew << TSize::Big;
        QTest::newRow("Yes in the prompt at closing") << TSaveBy::PromptAtClosing << TSize::Small;
        QTest::newRow("Yes in the prompt at closing, big")
            << TSaveBy::PromptAtClosing << TSize::Big;
    }

    // The file system fills up in the middle of the write: the old file stays whole, nothing
    // is left beside it, the error names the file and the reason, and the document is still
    // modified. Once there is room, the same document saves.
    void saveToAFullFileSystem()
    {
        QFETCH(TSaveBy, saveBy);
        QFETCH(TSize, size);
        if (::geteuid() != 0)
            QSKIP("mounting a small file system needs root: run the suite as root to see a "
                  "disk fill up during a save");
        const QString folder = TScratch::folder(QStringLiteral("full"));
        const TSmallFileSystem full(folder);
        if (!full.isMounted())
            QSKIP(qPrintable(QStringLiteral("a small tmpfs cannot be mounted here (%1)")
                                 .arg(stdReason(full.error()))));

        const QString old = folder + QStringLiteral("old.nfo");
        const QByteArray oldBytes = artLines(8000, '\xB0');
        TScratch::writeFile(old, oldBytes);
        const auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->OpenDocument(old);
        window->textArea()->replaceSelection(artLines(size == TSize::Big ? 2 * kMiB : 200000, 'x'));
        const QByteArray text = window->document()->text();
        const QString target = saveBy == TSaveBy::SaveAs ? folder + QStringLiteral("new.nfo") : old;

        switch (saveBy) {
        case TSaveBy::Save:
            TDialogSeams::queueAnswer(QMessageBox::Ok);
            trigger(*window, "actionSave");
            break;
        case TSaveBy::SaveAs:
            TDialogSeams::queueFileName(target);
            TDialogSeams::queueAnswer(QMessageBox::Ok);
            trigger(*window, "actionSaveAs");
            break;
        case TSaveBy::PromptAtNew:
            TDialogSeams::queueAnswer(QMessageBox::Yes);
            TDialogSeams::queueAnswer(QMessageBox::Ok);
            trigger(*window, "actionNew");
            break;
        case TSaveBy::PromptAtClosing:
            TDialogSeams::queueAnswer(QMessageBox::Yes);
            TDialogSeams::queueAnswer(QMessageBox::Ok);
            QVERIFY(!window->close());
            QVERIFY(window->isVisible());
            QVERIFY(QFile::exists(counterFile()));
            break;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!window->document()->isSaving(), 30000);
        QCOMPARE(TDialogSeams::pendingAnswers(), 0);

        verifyOneErrorNaming({target, stdReason(ENOSPC)});
        QCOMPARE(TScratch::readFile(old), oldBytes);
        QCOMPARE(TScratch::rawNames(fileNameBytes(folder)), QList<QByteArray> {"old.nfo"});
        QVERIFY(window->document()->text() == text);
        QCOMPARE(window->fileName(), old);
        QVERIFY(window->isModified());

        QVERIFY(full.grow());
        trigger(*window, "actionSave");
        QTRY_VERIFY_WITH_TIMEOUT(!window->document()->isSaving(), 30000);
        QCOMPARE(errorsShown(), QStringList());
        QVERIFY(TScratch::readFile(old) == text);
        QVERIFY(!window->isModified());
    }

    void writeProtectedProgramFolderAtClosing_data()
    {
        QTest::addColumn<TProtected>("protect");
        QTest::addColumn<bool>("titled");
        QTest::addColumn<QString>("reason");
        // A folder that allows no new files refuses the new copy of a file that saving makes.
        const QString noNewFiles = QStringLiteral("does not allow new files");
        QTest::newRow("folder, untitled document") << TProtected::Folder << false << noNewFiles;
        // The recent list is written first; its failure is the one message.
        QTest::newRow("folder, titled document") << TProtected::Folder << true << noNewFiles;
        QTest::newRow("the files in it") << TProtected::Files << true << stdReason(EACCES);
    }

    // Closing with a style backup in a program folder that cannot be written: one message
    // names the settings file and the reason; the steps after it still run (the instance is
    // counted out, the font files go), and no file of the folder is changed or cut.
    void writeProtectedProgramFolderAtClosing()
    {
        KELVANE_RUN_AS_NOBODY();
        QFETCH(TProtected, protect);
        QFETCH(bool, titled);
        QFETCH(QString, reason);

        TScratch::writeFile(settingsFile(), "[Options]\r\nWidth=700\r\nReadOnly=0\r\n");
        TScratch::writeFile(styleFile(), "[Night]\r\nFG=12632256\r\nBG=0\r\n");
        const QString doc = FDocs + QStringLiteral("a.nfo");
        TScratch::writeFile(doc, "a document");
        const auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        if (titled)
            window->OpenDocument(doc);
        window->SaveStyle(TColorStyle {"Paper", 0, 16777215});
        QVERIFY(QFile::exists(styleBackup()));
        QVERIFY(QFile::exists(counterFile()));
        QVERIFY(QFile::exists(fontFile()));
        const QByteArray settings = TScratch::readFile(settingsFile());
        const QByteArray styles = TScratch::readFile(styleFile());
        const QList<QByteArray> names = TScratch::rawNames(fileNameBytes(FProgram));

        const QStringList files = {settingsFile(), styleFile(), styleBackup()};
        const auto writable = [&](bool yes) {
            if (protect == TProtected::Folder)
                return ::chmod(fileNameBytes(FProgram).constData(), yes ? 0755 : 0555) == 0;
            for (const QString &file : files) {
                if (::chmod(fileNameBytes(file).constData(), yes ? 0644 : 0444) != 0)
                    return false;
            }
            return true;
        };
        const auto restore = qScopeGuard([&] { writable(true); });
        QVERIFY(writable(false));

        TDialogSeams::queueAnswer(QMessageBox::Ok);
        QVERIFY(window->close());
        QVERIFY(!window->isVisible());
        verifyOneErrorNaming({settingsFile(), reason});
        QVERIFY(!QFile::exists(counterFile()));
        QVERIFY(!QFile::exists(fontFile()));
        QCOMPARE(TScratch::readFile(settingsFile()), settings);
        QCOMPARE(TScratch::readFile(styleFile()), styles);
        // A backup that the folder keeps from being deleted stays (undo of a style change it
        // was); in a writable folder it goes.
        QList<QByteArray> left = names;
        if (protect == TProtected::Files)
            left.removeOne("kelvanecolors.ini.bak");
        QCOMPARE(TScratch::rawNames(fileNameBytes(FProgram)), left);
    }

    void pathsThatCannotBeOpened_data()
    {
        QTest::addColumn<TBadPath>("bad");
        QTest::addColumn<TRoute>("route");
        const std::pair<TBadPath, const char *> paths[] = {
            {TBadPath::Unreadable, "unreadable file"},
            {TBadPath::Vanished, "file deleted after it was chosen"},
            {TBadPath::Folder, "folder"},
            // Read, they would give bytes for ever, or wait for ever for a writer.
            {TBadPath::Fifo, "FIFO without a writer"},
            {TBadPath::Device, "character device /dev/zero"},
        };
        const std::pair<TRoute, const char *> routes[] = {
            {TRoute::Open, "Open"},
            {TRoute::Drop, "drop"},
            {TRoute::Recent, "recent item"},
        };
        for (const auto &[bad, badName] : paths) {
            for (const auto &[route, routeName] : routes)
                QTest::addRow("%s, %s", badName, routeName) << bad << route;
        }
    }

    // The error names the path and the reason; the document keeps its text, name, modified
    // flag and links. What is not a regular file is refused before anything is read.
    void pathsThatCannotBeOpened()
    {
        QFETCH(TBadPath, bad);
        QFETCH(TRoute, route);
        if (bad == TBadPath::Unreadable)
            KELVANE_RUN_AS_NOBODY(); // root may read any file

        const QString doc = FDocs + QStringLiteral("a.nfo");
        TScratch::writeFile(doc, "visit www.example.org\r\nor not");
        QString path;
        QString reason;
        switch (bad) {
        case TBadPath::Unreadable:
            path = FDocs + QStringLiteral("secret.nfo");
            TScratch::writeFile(path, "secret");
            QVERIFY(::chmod(fileNameBytes(path).constData(), 0) == 0);
            reason = stdReason(EACCES);
            break;
        case TBadPath::Vanished:
            path = FDocs + QStringLiteral("vanished.nfo");
            TScratch::writeFile(path, "soon gone");
            reason = stdReason(ENOENT);
            break;
        case TBadPath::Folder:
            path = FDocs + QStringLiteral("folder.nfo");
            QVERIFY(QDir().mkdir(path));
            reason = stdReason(EISDIR);
            break;
        case TBadPath::Fifo:
            path = FDocs + QStringLiteral("pipe.nfo");
            QVERIFY(::mkfifo(fileNameBytes(path).constData(), 0644) == 0);
            reason = QStringLiteral("it is a FIFO (named pipe), not a regular file");
            break;
        case TBadPath::Device:
            path = QStringLiteral("/dev/zero");
            reason = QStringLiteral("it is a device, not a regular file");
            break;
        }
        if (route == TRoute::Recent)
            TScratch::writeFile(settingsFile(),
                                "[RecentFiles]\r\nFile0=" + fileNameBytes(path)
                                    + "\r\nCount=1\r\n");
        const auto vanish = [&] {
            if (bad == TBadPath::Vanished)
                QVERIFY(QFile::remove(path));
        };

        const auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->OpenDocument(doc);
        window->textArea()->replaceSelection("changed ");
        const QByteArray text = window->document()->text();
        const QList<QByteArray> links = window->hyperlinks();
        QCOMPARE(links.size(), 1);

        TDialogSeams::queueAnswer(QMessageBox::No); // the save prompt
        switch (route) {
        case TRoute::Open:
            TDialogSeams::queueFileName(path);
            TDialogSeams::queueAnswer(QMessageBox::Ok);
            vanish();
            trigger(*window, "actionOpen");
            break;
        case TRoute::Drop: {
            TDialogSeams::queueAnswer(QMessageBox::Ok);
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(path)});
            dropOnWindow(*window, mime);
            vanish(); // the drop is taken; the file is opened from the event loop
            break;
        }
        case TRoute::Recent: {
            TDialogSeams::queueAnswer(QMessageBox::Ok);
            vanish();
            auto *recent = window->findChild<QMenu *>(QStringLiteral("mmiRecentFiles"));
            QVERIFY(recent && recent->actions().size() == 1);
            recent->actions().at(0)->trigger();
            break;
        }
        }
        QTRY_COMPARE(TDialogSeams::pendingAnswers(), 0);

        verifyOneErrorNaming({path, reason});
        QVERIFY(!window->document()->isLoading());
        QCOMPARE(window->document()->text(), text);
        QCOMPARE(window->fileName(), doc);
        QVERIFY(window->isModified());
        QCOMPARE(window->hyperlinks(), links);
    }

    void junkFiles_data()
    {
        QTest::addColumn<TJunkFile>("file");
        QTest::addColumn<TJunk>("kind");
        QTest::addColumn<qsizetype>("size");
        const std::pair<TJunkFile, const char *> files[] = {
            {TJunkFile::Styles, "style file"},
            {TJunkFile::Settings, "settings file"},
            {TJunkFile::Counter, "counter file"},
        };
        const std::pair<TJunk, const char *> kinds[] = {
            {TJunk::Binary, "binary junk"},
            {TJunk::IniLike, "INI-like junk"},
            {TJunk::AroundGoodLines, "good lines in junk"},
        };
        for (const auto &[file, fileName] : files) {
            for (const auto &[kind, kindName] : kinds) {
                for (const qsizetype size :
                     {qsizetype(1), qsizetype(100), qsizetype(4096), 4 * kMiB}) {
                    QTest::addRow("%s, %s, %lld bytes", fileName, kindName, qlonglong(size))
                        << file << kind << size;
                }
            }
        }
    }

    // The program starts on any bytes in its files, takes what it can from them, shows its
    // window and lists, and closes: no message, the user's files keep their bytes (the
    // settings file gains its options), and the counter is released.
    void junkFiles()
    {
        QFETCH(TJunkFile, file);
        QFETCH(TJunk, kind);
        QFETCH(qsizetype, size);

        const quint32 seed = quint32(size) * 3 + quint32(file) * 7 + quint32(kind);
        const QByteArray head = junk(kind, size, seed);
        const QByteArray bytes = kind == TJunk::AroundGoodLines
            ? head + goodLines(file) + junk(TJunk::Binary, size, seed + 1)
            : head;
        const QString path = file == TJunkFile::Styles ? styleFile()
            : file == TJunkFile::Settings              ? settingsFile()
                                                       : counterFile();
        TScratch::writeFile(path, bytes);

        {
            const auto window = makeWindow();
            QCOMPARE(errorsShown(), QStringList());
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            QVERIFY(!window->grab().isNull());

            auto *styles = window->findChild<QComboBox *>(QStringLiteral("cbColorScheme"));
            QVERIFY(styles);
            QVERIFY(styles->currentIndex() >= -1 && styles->currentIndex() < styles->count());
            // The lists draw whatever names they were given.
            if (styles->count() > 0) {
                styles->showPopup();
                QTRY_VERIFY(styles->view()->isVisible());
                QVERIFY(!styles->view()->grab().isNull());
                styles->hidePopup();
            }
            auto *recent = window->findChild<QMenu *>(QStringLiteral("mmiRecentFiles"));
            QVERIFY(recent);
            if (!recent->actions().isEmpty()) {
                recent->popup(window->mapToGlobal(QPoint(0, 0)));
                QTRY_VERIFY(recent->isVisible());
                QVERIFY(!recent->grab().isNull());
                recent->hide();
            }

            if (kind == TJunk::AroundGoodLines && file == TJunkFile::Styles) {
                const QList<TColorStyle> &list = window->styles();
                QVERIFY(list.contains(TColorStyle {"Found style   ", 255, 65280}));
            }
            if (kind == TJunk::AroundGoodLines && file == TJunkFile::Settings) {
                QCOMPARE(window->width(), 700);
                QVERIFY(!window->textArea()->isReadOnly());
            }

            QVERIFY(window->close());
            QCOMPARE(errorsShown(), QStringList());
            QVERIFY(!QFile::exists(counterFile()));
            QVERIFY(!QFile::exists(fontFile()));
        }
        if (file == TJunkFile::Styles)
            QVERIFY(TScratch::readFile(styleFile()) == bytes);
        if (file == TJunkFile::Settings) {
            // The options go into their section, or after the last one; every byte that was
            // there stays, in its order.
            const QByteArray settings = TScratch::readFile(settingsFile());
            QVERIFY(settings.startsWith(head));
            QVERIFY(isSubsequence(bytes, settings));
            QVERIFY(settings.size() - bytes.size() < 200);
            QVERIFY(settings.contains("[Options]"));
        }

        // The next start reads what the last one left.
        const auto again = makeWindow();
        QCOMPARE(errorsShown(), QStringList());
        QVERIFY(again->close());
        QCOMPARE(errorsShown(), QStringList());
    }

    // A first start whose settings folder cannot be written: the starter styles cannot be
    // kept there. One message says so for the run, naming the file and the reason, and the
    // starter styles are there to choose from; a second window of the same run says nothing.
    void writeProtectedFirstStart()
    {
        KELVANE_RUN_AS_NOBODY();
        const QByteArray program = fileNameBytes(FProgram);
        QVERIFY(::chmod(program.constData(), 0555) == 0);
        const auto restore = qScopeGuard([&] { ::chmod(program.constData(), 0755); });

        for (int start = 0; start < 2; ++start) {
            // An answer for a box that must not come in the second window, so that it cannot
            // wait for a user.
            TDialogSeams::queueAnswer(QMessageBox::Ok);
            const auto window = makeWindow();
            const QStringList errors = errorsShown();
            if (start == 0) {
                QCOMPARE(errors.size(), 1);
                QVERIFY2(errors.at(0).contains(styleFile())
                             && errors.at(0).contains(QLatin1String("does not allow new files")),
                         qPrintable(errors.at(0)));
            } else {
                QCOMPARE(errors, QStringList());
                QCOMPARE(TDialogSeams::pendingAnswers(), 1);
                TDialogSeams::clear();
            }
            QVERIFY(window->styles().size() >= 2);
            auto *styles = namedChild<QComboBox>(window.get(), QStringLiteral("cbColorScheme"));
            QVERIFY(styles);
            QCOMPARE(styles->count(), window->styles().size());
            QCOMPARE(styles->currentIndex(), 0);
            // Another style is chosen and shown as from a file.
            styles->setCurrentIndex(1);
            emit styles->activated(1);
            QCOMPARE(window->textArea()->textColor(),
                     colorFromValue(window->styles().at(1).Foreground));
            QCOMPARE(TScratch::rawNames(program), QList<QByteArray>());
        }
    }

    void sizeLimit_data()
    {
        QTest::addColumn<qsizetype>("limit"); // 0: the program's own
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<QString>("refusal"); // "": the file loads
        QTest::newRow("exactly the limit, read at once") << kMiB << kMiB << QString();
        QTest::newRow("one byte more, read at once")
            << kMiB << kMiB + 1 << QStringLiteral("larger than 1 MiB");
        QTest::newRow("exactly the limit, read in pieces") << 6 * kMiB << 6 * kMiB << QString();
        QTest::newRow("one byte more, read in pieces")
            << 6 * kMiB << 6 * kMiB + 1 << QStringLiteral("larger than 6 MiB");
        QTest::newRow("512 MiB and one byte (a sparse file)")
            << qsizetype(0) << 512 * kMiB + 1 << QStringLiteral("larger than 512 MiB");
    }

    // A document of exactly the size limit opens whole; one byte more is refused with the
    // file's name, and the document stays.
    void sizeLimit()
    {
        QFETCH(qsizetype, limit);
        QFETCH(qsizetype, size);
        QFETCH(QString, refusal);

        const QString path = FDocs + QStringLiteral("limit.nfo");
        QByteArray content;
        if (limit == 0) {
            QFile sparse(path);
            QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(size));
        } else {
            content = artLines(size, '\xB1');
            TScratch::writeFile(path, content);
        }
        const QString doc = FDocs + QStringLiteral("a.nfo");
        TScratch::writeFile(doc, "the document before");
        const auto window = makeWindow();
        if (limit > 0)
            window->document()->setFileSizeLimit(limit);
        window->OpenDocument(doc);

        TDialogSeams::queueFileName(path);
        if (!refusal.isEmpty())
            TDialogSeams::queueAnswer(QMessageBox::Ok); // the error box
        trigger(*window, "actionOpen");
        if (refusal.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(!window->document()->isLoading(), 60000);
            QCOMPARE(errorsShown(), QStringList());
            QVERIFY(window->document()->text() == content);
            QCOMPARE(window->fileName(), path);
        } else {
            QVERIFY(!window->document()->isLoading());
            verifyOneErrorNaming({path, refusal});
            QCOMPARE(window->document()->text(), QByteArray("the document before"));
            QCOMPARE(window->fileName(), doc);
        }
        QVERIFY(!window->isModified());
    }

    // One line of 10 MiB opens, shows its end, and saves back byte for byte.
    void oneLongLine()
    {
        QByteArray line;
        line.reserve(10 * kMiB);
        static const char art[] = "\xDB\xB2\xB1\xB0 \xC4\xCD\xBA\xC9\xBB\xC8\xBC abc";
        while (line.size() < 10 * kMiB - 1)
            line += art[line.size() % (sizeof art - 1)];
        line += '\xDB'; // a full block at the very end
        const QString path = FDocs + QStringLiteral("one line.nfo");
        TScratch::writeFile(path, line);

        const auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->OpenDocument(path);
        QTRY_VERIFY_WITH_TIMEOUT(!window->document()->isLoading(), 60000);
        QVERIFY(window->document()->text() == line);

        TTextArea *area = window->textArea();
        area->setFocus();
        QTest::keyClick(area, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(area->cursorPosition(), line.size());
        QCOMPARE(area->horizontalScrollBar()->value(), area->horizontalScrollBar()->maximum());
        // The last cell is in view and drawn: its full block shows the text color.
        const QRect last = area->cellRect(line.size() - 1);
        QVERIFY2(area->viewport()->rect().contains(last), "the end of the line is not in view");
        const QImage shot = area->viewport()->grab().toImage();
        const QRgb ink = area->textColor().rgb();
        QCOMPARE(shot.pixel(last.center()) & 0xFFFFFF, ink & 0xFFFFFF);
        QTest::keyClick(area, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(area->horizontalScrollBar()->value(), 0);

        const QString copy = FDocs + QStringLiteral("copy.nfo");
        TDialogSeams::queueFileName(copy);
        trigger(*window, "actionSaveAs");
        QTRY_VERIFY_WITH_TIMEOUT(!window->document()->isSaving(), 30000);
        QCOMPARE(errorsShown(), QStringList());
        QVERIFY(TScratch::readFile(copy) == line);
        QCOMPARE(window->fileName(), copy);
    }

    void aFileChangingWhileItLoads_data()
    {
        QTest::addColumn<TChange>("change");
        QTest::newRow("grows") << TChange::Grows;
        QTest::newRow("shrinks, still longer than what was read") << TChange::Shrinks;
        QTest::newRow("cut below what was read") << TChange::CutBelowWhatWasRead;
        QTest::newRow("rewritten in place with other bytes") << TChange::RewrittenInPlace;
        QTest::newRow("replaced by another file") << TChange::Replaced;
    }

    // The result is either the old document back with a message that names the file, or one
    // whole version of the file, never a part of one and a part of the other.
    void aFileChangingWhileItLoads()
    {
        QFETCH(TChange, change);

        const QString path = FDocs + QStringLiteral("changing.nfo");
        const QByteArray before = artLines(6 * kMiB, 'A');
        const QByteArray other = artLines(6 * kMiB, 'B');
        TScratch::writeFile(path, before);
        {
            // Written long ago, as most files are: any change now shows in its time.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)),
                                     QFileDevice::FileModificationTime));
        }
        const QString doc = FDocs + QStringLiteral("a.nfo");
        TScratch::writeFile(doc, "the document before");
        const auto window = makeWindow();
        window->OpenDocument(doc);
        const QByteArray oldText = window->document()->text();

        window->OpenDocument(path);
        QVERIFY(window->document()->isLoading());
        switch (change) {
        case TChange::Grows: {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            QVERIFY(file.write(artLines(kMiB, 'C')) == kMiB);
            break;
        }
        case TChange::Shrinks:
            QVERIFY(QFile::resize(path, 3 * kMiB));
            break;
        case TChange::CutBelowWhatWasRead:
            QVERIFY(QFile::resize(path, 1000));
            break;
        case TChange::RewrittenInPlace:
            TScratch::writeFile(path, other);
            break;
        case TChange::Replaced: {
            const QString next = path + QStringLiteral(".new");
            TScratch::writeFile(next, other);
            QVERIFY(std::rename(fileNameBytes(next).constData(), fileNameBytes(path).constData())
                    == 0);
            break;
        }
        }
        const QByteArray now = TScratch::readFile(path);
        TDialogSeams::queueAnswer(QMessageBox::Ok); // an error box, if one comes
        QTRY_VERIFY_WITH_TIMEOUT(!window->document()->isLoading(), 60000);

        const QStringList errors = errorsShown();
        TDialogSeams::clear();
        const QByteArray text = window->document()->text();
        if (!errors.isEmpty()) {
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors.at(0).contains(path), qPrintable(errors.at(0)));
            QVERIFY(text == oldText);
            QCOMPARE(window->fileName(), doc);
        } else {
            QVERIFY2(text == before || text == now,
                     qPrintable(QStringLiteral("a mixed document of %1 bytes").arg(text.size())));
            QCOMPARE(window->fileName(), path);
        }
        QVERIFY(!window->isModified());
    }
    void escapeStopsALongLoad_data()
    {
        QTest::addColumn<TEscapeIn>("escapeIn");
        QTest::newRow("in the text area") << TEscapeIn::TextArea;
        // The find bar's own Escape closes it; during a load Escape stops the load first.
        QTest::newRow("in the find bar") << TEscapeIn::FindBar;
    }

    // A load that goes on for a while says how far it has come in the status bar; Escape
    // stops it, and the document before it is back as it was: text, name, links, not
    // modified, no message.
    void escapeStopsALongLoad()
    {
        QFETCH(TEscapeIn, escapeIn);
        // Shown at once instead of after a second, so that the test waits for no clock.
        TLoadProgress::setShowAfterMs(0);
        const auto resetDelay = qScopeGuard([] { TLoadProgress::setShowAfterMs(1000); });

        const QString doc = FDocs + QStringLiteral("a.nfo");
        TScratch::writeFile(doc, "visit www.example.org\r\nthe document before");
        const QString big = FDocs + QStringLiteral("big art.nfo");
        TScratch::writeFile(big, artLines(16 * kMiB, '\xB2'));
        const auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->OpenDocument(doc);
        const QByteArray text = window->document()->text();
        const QList<QByteArray> links = window->hyperlinks();
        QCOMPARE(links.size(), 1);
        QStatusBar *bar = window->statusBar();
        auto *findBar = namedChild(window.get(), QStringLiteral("paFind"));
        QVERIFY(findBar);
        QWidget *target = window->textArea();
        target->setFocus();
        if (escapeIn == TEscapeIn::FindBar) {
            trigger(*window, "actionFind");
            QVERIFY(findBar->isVisible());
            target = namedChild(window.get(), QStringLiteral("edFind"));
            QVERIFY(target && target->hasFocus());
        }

        window->OpenDocument(big);
        QVERIFY(window->document()->isLoading());
        // One piece at a time from the event loop, until the bar says how far it is.
        const QRegularExpression progress(QStringLiteral("^Loading big art\\.nfo: (\\d+)%$"));
        while (window->document()->isLoading() && !progress.match(bar->currentMessage()).hasMatch())
            QCoreApplication::processEvents();
        QVERIFY2(window->document()->isLoading(), "the load ended before its progress showed");
        const int percent = progress.match(bar->currentMessage()).captured(1).toInt();
        QVERIFY2(percent >= 0 && percent < 100, qPrintable(bar->currentMessage()));

        QTest::keyClick(target, Qt::Key_Escape);
        QVERIFY(!window->document()->isLoading());
        QCOMPARE(errorsShown(), QStringList());
        QVERIFY(window->document()->text() == text);
        QCOMPARE(window->fileName(), doc);
        QVERIFY(!window->isModified());
        QCOMPARE(window->hyperlinks(), links);
        QVERIFY2(!bar->currentMessage().startsWith(QLatin1String("Loading")),
                 qPrintable(bar->currentMessage()));
        // The Escape was the load's alone; the next one is the find bar's again.
        if (escapeIn == TEscapeIn::FindBar) {
            QVERIFY(findBar->isVisible());
            QTest::keyClick(target, Qt::Key_Escape);
            QVERIFY(!findBar->isVisible());
        }
        QCoreApplication::processEvents(); // nothing of the stopped load comes late
        QVERIFY(window->document()->text() == text);
        QCOMPARE(window->fileName(), doc);
    }
};

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
