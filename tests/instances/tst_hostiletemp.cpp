// SPDX-License-Identifier: GPL-3.0-or-later
// The private temporary folder under attack: links, FIFOs, second names of files elsewhere and
// files of another user at the names of the font file and the instance counter, a folder the
// program may not write to, no safe folder at all. Whatever stands there, the main window
// writes, changes and deletes nothing but its own files, reports a failed installation once,
// and still draws the display face (registered from the program's own copy).
#include "app/mKelvane.h"
#include "app/startup.h"
#include "common/asuser.h"
#include "common/scratch.h"
#include "displayfont/nfofont.h"
#include "instanceprobe.h"
#include "platform/gui/dialogseams.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Another user's id, for what only another user could have put there (giving away needs root).
constexpr uid_t kOtherUser = 1;

const QString kFontName = QStringLiteral("nfofont.tmp");
const QString kCounterName = QStringLiteral("nfoinst.tmp");

// The bytes of the file elsewhere that planted names point to.
const QByteArray kOutsideBytes = QByteArrayLiteral("a file of the user's own\r\n\xDB\xB1");
// Read-only for its owner, so that a change of its permissions shows.
constexpr mode_t kOutsideMode = 0440;

QByteArray nativeName(const QString &path)
{
    return QFile::encodeName(path);
}

// Every entry below the folder with its type, permissions, owner and bytes (or link target):
// what must not change.
QStringList stateOf(const QString &folder)
{
    QStringList state;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st = {};
        if (::lstat(nativeName(path).constData(), &st) != 0)
            continue;
        QString line = QStringLiteral("%1 mode %2 owner %3")
                           .arg(path.mid(folder.size()))
                           .arg(st.st_mode, 0, 8)
                           .arg(st.st_uid);
        if (S_ISREG(st.st_mode))
            line += QStringLiteral(" bytes ")
                + QString::fromLatin1(TScratch::readFile(path).toHex());
        else if (S_ISLNK(st.st_mode))
            line += QStringLiteral(" to ") + QFile::symLinkTarget(path);
        state.append(line);
    }
    state.sort();
    return state;
}

QStringList entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                               | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// What is put at one of the program's names.
enum class TPlanted {
    LinkToFile, // a symbolic link to the user's file elsewhere
    LinkToNowhere, // a link to a name elsewhere that does not exist
    LinkToFolder, // a link to a folder elsewhere
    Fifo, // a FIFO without a writer
    SecondName, // a hard link: a second name of the user's file elsewhere
    OtherUsersFile, // a file of another user, which the program may read (root only)
    OtherUsersLink, // another user's link to the user's file elsewhere (root only)
};
enum class TWhere { Counter, Font };
enum class TWhen { BeforeStart, WhileRunning };

bool needsRoot(TPlanted planted)
{
    return planted == TPlanted::OtherUsersFile || planted == TPlanted::OtherUsersLink;
}

// Puts it at path; outside is the folder elsewhere, holding "file" and "folder/".
bool plant(TPlanted planted, const QString &path, const QString &outside)
{
    const QByteArray name = nativeName(path);
    ::unlink(name.constData()); // what the program put there while it runs
    const QByteArray file = nativeName(outside + QStringLiteral("file"));
    switch (planted) {
    case TPlanted::LinkToFile:
        return ::symlink(file.constData(), name.constData()) == 0;
    case TPlanted::LinkToNowhere:
        return ::symlink(nativeName(outside + QStringLiteral("nowhere")).constData(),
                         name.constData())
            == 0;
    case TPlanted::LinkToFolder:
        return ::symlink(nativeName(outside + QStringLiteral("folder")).constData(),
                         name.constData())
            == 0;
    case TPlanted::Fifo:
        return ::mkfifo(name.constData(), 0600) == 0;
    case TPlanted::SecondName:
        return ::link(file.constData(), name.constData()) == 0;
    case TPlanted::OtherUsersFile:
        TScratch::writeFile(path, "not this program's\r\n");
        return ::chmod(name.constData(), 0644) == 0
            && ::chown(name.constData(), kOtherUser, kOtherUser) == 0;
    case TPlanted::OtherUsersLink:
        return ::symlink(file.constData(), name.constData()) == 0
            && ::lchown(name.constData(), kOtherUser, kOtherUser) == 0;
    }
    return false;
}

// Starts a main window on the folders with error boxes answered, checks that it draws the
// display face, lets the action run while it is open, and closes it. Returns the texts of
// the error boxes it showed.
template <typename Action>
QStringList runWindow(const TKelvaneFolders &folders, QString &drawn, Action &&whileRunning)
{
    TDialogSeams::clear();
    for (int i = 0; i < 4; ++i)
        TDialogSeams::queueAnswer(QMessageBox::Ok);
    {
        TKelvane window(folders);
        drawn = TInstanceProbe::checkFaceIsDrawn(window);
        whileRunning();
        window.close();
    }
    QStringList boxes;
    for (const TDialogSeams::TShown &box : TDialogSeams::takeShown())
        boxes.append(box.text);
    TDialogSeams::clear();
    return boxes;
}

} // namespace

Q_DECLARE_METATYPE(TPlanted)
Q_DECLARE_METATYPE(TWhere)
Q_DECLARE_METATYPE(TWhen)

class TestHostileTemp : public QObject
{
    Q_OBJECT

private slots:
    void plantedAtTheProgramsNames_data()
    {
        QTest::addColumn<TPlanted>("planted");
        QTest::addColumn<TWhere>("where");
        QTest::addColumn<TWhen>("when");
        QTest::addColumn<bool>("reported"); // one error box naming the file
        QTest::addColumn<QStringList>("left"); // the temporary folder after the close

        const TWhen before = TWhen::BeforeStart;
        const TWhen running = TWhen::WhileRunning;
        const QStringList none;
        const QStringList counter {kCounterName};
        const QStringList font {kFontName};
        // Links in the user's own folder are the user's: replaced by the program's own file,
        // never followed.
        QTest::newRow("link at the counter to a file elsewhere")
            << TPlanted::LinkToFile << TWhere::Counter << before << false << none;
        QTest::newRow("link at the font to a file elsewhere")
            << TPlanted::LinkToFile << TWhere::Font << before << false << none;
        QTest::newRow("link at the counter to nothing")
            << TPlanted::LinkToNowhere << TWhere::Counter << before << false << none;
        QTest::newRow("link at the font to nothing")
            << TPlanted::LinkToNowhere << TWhere::Font << before << false << none;
        QTest::newRow("link at the counter to a folder")
            << TPlanted::LinkToFolder << TWhere::Counter << before << false << none;
        QTest::newRow("link at the font to a folder")
            << TPlanted::LinkToFolder << TWhere::Font << before << false << none;
        QTest::newRow("link at the counter while running")
            << TPlanted::LinkToFile << TWhere::Counter << running << false << none;
        QTest::newRow("link at the font while running")
            << TPlanted::LinkToFile << TWhere::Font << running << false << none;
        // A FIFO at the counter cannot be counted in: reported, and left as it is.
        QTest::newRow("FIFO at the counter")
            << TPlanted::Fifo << TWhere::Counter << before << true << counter;
        QTest::newRow("FIFO at the font")
            << TPlanted::Fifo << TWhere::Font << before << false << none;
        QTest::newRow("FIFO at the counter while running")
            << TPlanted::Fifo << TWhere::Counter << running << false << none;
        // A second name of a file elsewhere: that file keeps its bytes and its permissions.
        QTest::newRow("second name of a file at the counter")
            << TPlanted::SecondName << TWhere::Counter << before << false << none;
        QTest::newRow("second name of a file at the font")
            << TPlanted::SecondName << TWhere::Font << before << false << none;
        QTest::newRow("second name of a file at the counter while running")
            << TPlanted::SecondName << TWhere::Counter << running << false << none;
        QTest::newRow("second name of a file at the font while running")
            << TPlanted::SecondName << TWhere::Font << running << false << none;
        // Another user's entries are neither replaced nor removed.
        QTest::newRow("another user's file at the counter")
            << TPlanted::OtherUsersFile << TWhere::Counter << before << true << counter;
        QTest::newRow("another user's file at the font")
            << TPlanted::OtherUsersFile << TWhere::Font << before << true << font;
        QTest::newRow("another user's file at the counter while running")
            << TPlanted::OtherUsersFile << TWhere::Counter << running << false << counter;
        QTest::newRow("another user's file at the font while running")
            << TPlanted::OtherUsersFile << TWhere::Font << running << false << font;
        QTest::newRow("another user's link at the font")
            << TPlanted::OtherUsersLink << TWhere::Font << before << true << font;
    }
    void plantedAtTheProgramsNames()
    {
        QFETCH(TPlanted, planted);
        QFETCH(TWhere, where);
        QFETCH(TWhen, when);
        QFETCH(bool, reported);
        QFETCH(QStringList, left);
        if (needsRoot(planted) && ::geteuid() != 0)
            QSKIP("putting another user's entry in the folder needs root (chown)");

        const TKelvaneFolders folders {TScratch::folder(QStringLiteral("program")),
                                       TScratch::folder(QStringLiteral("temp"))};
        QVERIFY(::chmod(nativeName(folders.tempFolder).constData(), 0700) == 0);
        const QString outside = TScratch::folder(QStringLiteral("outside"));
        TScratch::writeFile(outside + QStringLiteral("file"), kOutsideBytes);
        QVERIFY(::chmod(nativeName(outside + QStringLiteral("file")).constData(), kOutsideMode)
                == 0);
        QVERIFY(QDir().mkdir(outside + QStringLiteral("folder")));
        const QString path
            = folders.tempFolder + (where == TWhere::Counter ? kCounterName : kFontName);

        if (when == TWhen::BeforeStart)
            QVERIFY(plant(planted, path, outside));
        const QStringList outsideBefore = stateOf(outside);
        const QStringList plantedBefore = stateOf(folders.tempFolder);

        QString drawn;
        bool plantedWhileRunning = true;
        const QStringList boxes = runWindow(folders, drawn, [&] {
            if (when == TWhen::WhileRunning)
                plantedWhileRunning = plant(planted, path, outside);
        });
        QVERIFY(plantedWhileRunning);
        QCOMPARE(drawn, QString());

        // Nothing elsewhere was written, changed, made or deleted.
        QCOMPARE(stateOf(outside), outsideBefore);
        QCOMPARE(boxes.size(), reported ? 1 : 0);
        if (reported)
            QVERIFY2(boxes.first().contains(path), qPrintable(boxes.first()));
        QCOMPARE(entries(folders.tempFolder), left);
        // What the program left of another user's, or could not count in, is as it was.
        if (!left.isEmpty() && when == TWhen::BeforeStart)
            QCOMPARE(stateOf(folders.tempFolder), plantedBefore);
    }

    // A process that takes the counter's lock and never lets go delays the counter steps of
    // the program, which then go on without it; it does not keep the window from starting or
    // closing.
    void counterLockNeverReleased()
    {
        const TKelvaneFolders folders {TScratch::folder(QStringLiteral("program")),
                                       TScratch::folder(QStringLiteral("temp"))};
        QVERIFY(::chmod(nativeName(folders.tempFolder).constData(), 0700) == 0);
        const int held = ::open(nativeName(folders.tempFolder).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(held >= 0);
        QVERIFY(::flock(held, LOCK_EX | LOCK_NB) == 0);
        // The steps give up on the lock after a fifth of a second instead of three.
        setCounterLockWaitMs(200);
        const auto resetWait = qScopeGuard([] { setCounterLockWaitMs(3000); });

        QString drawn;
        QByteArray counter;
        const QStringList boxes = runWindow(folders, drawn, [&] {
            counter = TScratch::readFile(folders.tempFolder + kCounterName);
        });
        ::close(held);
        QCOMPARE(drawn, QString());
        QCOMPARE(boxes, QStringList());
        QCOMPARE(counter, QByteArray("[InstanceCount]\r\nInstances=1\r\n"));
        QCOMPARE(entries(folders.tempFolder), QStringList());
    }

    // Root may write anywhere; the folder must refuse the user.
    void folderAllowsNoNewFiles_data()
    {
        QTest::addColumn<QByteArray>("counter"); // the counter file before the start, or null

        QTest::newRow("empty folder") << QByteArray();
        QTest::newRow("counter of an instance that was killed")
            << QByteArray("[InstanceCount]\r\nInstances=1\r\n");
    }
    void folderAllowsNoNewFiles()
    {
        KELVANE_RUN_AS_NOBODY();
        QFETCH(QByteArray, counter);
        const TKelvaneFolders folders {TScratch::folder(QStringLiteral("program")),
                                       TScratch::folder(QStringLiteral("temp"))};
        const QString counterFile = folders.tempFolder + kCounterName;
        if (!counter.isNull())
            TScratch::writeFile(counterFile, counter);
        const QByteArray temp = nativeName(folders.tempFolder);
        QVERIFY(::chmod(temp.constData(), 0500) == 0);
        const QStringList before = stateOf(folders.tempFolder);

        QString drawn;
        const QStringList boxes = runWindow(folders, drawn, [] {});
        const QStringList after = stateOf(folders.tempFolder);
        QVERIFY(::chmod(temp.constData(), 0700) == 0);

        QCOMPARE(drawn, QString());
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(counterFile), qPrintable(boxes.first()));
        QCOMPARE(after, before);
    }

    // Neither the runtime folder nor the folder below the fallback base is safe.
    void noSafeTemporaryFolder_data()
    {
        QTest::addColumn<int>("fallbackMode"); // of the folder "kelvane-<uid>"; 0: a link
        QTest::addColumn<bool>("otherUsers"); // the folder belongs to another user

        QTest::newRow("fallback is a link to a private folder") << 0 << false;
        QTest::newRow("fallback open to all") << 0777 << false;
        QTest::newRow("fallback of another user") << 0700 << true;
    }
    void noSafeTemporaryFolder()
    {
        QFETCH(int, fallbackMode);
        QFETCH(bool, otherUsers);
        if (otherUsers && ::geteuid() != 0)
            QSKIP("giving a folder to another user needs root (chown)");

        const QString program = TScratch::folder(QStringLiteral("program"));
        const QString runtime = TScratch::folder(QStringLiteral("runtime"));
        QVERIFY(::chmod(nativeName(runtime).constData(), 0777) == 0);
        const QString base = TScratch::folder(QStringLiteral("base"));
        const QString fallback = base + QStringLiteral("kelvane-%1").arg(::getuid());
        const QString elsewhere = TScratch::folder(QStringLiteral("elsewhere"));
        QVERIFY(::chmod(nativeName(elsewhere).constData(), 0700) == 0);
        if (fallbackMode == 0) {
            QVERIFY(QFile::link(elsewhere, fallback));
        } else {
            QVERIFY(QDir().mkdir(fallback));
            QVERIFY(::chmod(nativeName(fallback).constData(), mode_t(fallbackMode)) == 0);
            if (otherUsers)
                QVERIFY(::chown(nativeName(fallback).constData(), kOtherUser, kOtherUser) == 0);
        }
        const QStringList before = stateOf(runtime) + stateOf(base) + stateOf(elsewhere);

        TDialogSeams::clear();
        TDialogSeams::queueAnswer(QMessageBox::Ok);
        const QString temp = startTempFolder(runtime, base);
        QCOMPARE(temp, QString());
        const QList<TDialogSeams::TShown> shown = TDialogSeams::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().text.contains(fallback), qPrintable(shown.first().text));

        QString drawn;
        const QStringList boxes = runWindow(TKelvaneFolders {program, temp}, drawn, [] {});
        QCOMPARE(drawn, QString());
        QCOMPARE(boxes, QStringList());
        // Nothing was made in the folders on offer, nor a font file or counter anywhere else.
        QCOMPARE(stateOf(runtime) + stateOf(base) + stateOf(elsewhere), before);
        for (const QString &folder : {QDir::currentPath() + QLatin1Char('/'), program}) {
            for (const QString &name : {kFontName, kCounterName})
                QVERIFY2(!QFileInfo::exists(folder + name), qPrintable(folder + name));
        }
    }
};

QTEST_MAIN(TestHostileTemp)
#include "tst_hostiletemp.moc"
