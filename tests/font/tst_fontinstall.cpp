// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mKelvane.h"
#include "app/textarea/textarea.h"
#include "base/errors.h"
#include "common/asuser.h"
#include "common/scratch.h"
#include "common/throws.h"
#include "displayfont/nfofont.h"
#include "platform/gui/dialogseams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QTest>

#include <memory>
#include <sys/stat.h>

namespace {

// Runs the font's install and release against scratch folders and checks what they leave on disk
// and which family Qt then finds. A counter file holds the number of instances sharing one
// extracted font: a start raises it, a close lowers it, and the last close removes both files and
// withdraws the face. The earlier tests call installNfoFont and releaseNfoFont directly with paths
// of their own, while the last two drive the same steps by opening and closing whole TKelvane
// windows.
const QString kFontName = QStringLiteral("nfofont.tmp");
const QString kCounterName = QStringLiteral("nfoinst.tmp");
const QString kResource = QStringLiteral("NFOFONT");

// The value of "Instances" in section "InstanceCount" as the counter file holds it: a null
// array when there is no file, "(none)" when the file lacks the value.
QByteArray storedCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // The key counts only inside its own section: each line that starts with "[" sets or clears
    // this flag, so an "Instances=" line under another header is passed over.
    bool inSection = false;
    for (QByteArray line : file.readAll().split('\n')) {
        // Splitting at "\n" leaves the "\r" of a CRLF line in place; without trimming, the header
        // comparison below would fail and the number would carry a stray byte.
        line = line.trimmed();
        if (line.startsWith('['))
            inSection = line == "[InstanceCount]";
        else if (inSection && line.startsWith("Instances="))
            return line.mid(int(sizeof "Instances=") - 1);
    }
    return QByteArrayLiteral("(none)");
}

// Asks about the name itself and does not follow links, so a link with a missing target still
// counts as existing, where QFile::exists would say no.
bool exists(const QString &path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A plain file (not a link) that nobody may write to.
bool isReadOnlyPlainFile(const QString &path)
{
    struct stat st = {};
    // The mask 0222 gathers the write bits of owner, group and others: mode 0440 leaves 0 and
    // passes, mode 0644 leaves 0200 and fails.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)
        && (st.st_mode & 0222) == 0;
}

// Hidden and system entries are listed too, the latter including broken links, so that no leftover
// escapes a check for an empty folder.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                               | QDir::NoDotAndDotDot);
}

// QFontInfo names the family Qt really matched, not the one asked for. The result therefore equals
// nfoFontFaceName() only while Qt can find the face; otherwise it is some substitute's name.
QString displayFamily()
{
    QFont font(nfoFontFaceName());
    font.setPixelSize(12);
    return QFontInfo(font).family();
}

// A folder whose path, with its trailing "/", is exactly length characters long, made of
// nested folders where one name would be too long.
QString folderOfLength(const QString &base, int length)
{
    QString path = base;
    int part = 0;
    while (path.size() < length) {
        // The 1 is for the "/" after the next name. With a base of 40 characters and a length of
        // 1500, room is 1459, so a 100 character name is added and the path grows by 101.
        // Splitting only above 200 always leaves enough for another name: room 201 becomes 100,
        // and the final name takes all of it.
        const int room = length - int(path.size()) - 1;
        const int nameLength = room > 200 ? 100 : room;
        // A base just one character short of the length leaves room 0, which no folder name can
        // fill. The null string tells the caller that the length cannot be reached.
        if (nameLength < 1)
            return QString();
        path += QString(nameLength, QLatin1Char('a' + part++ % 26)) + QLatin1Char('/');
    }
    // A base already longer than the length skips the loop and is caught by the size comparison
    // here, before any folder is made.
    return path.size() == length && QDir().mkpath(path) ? path : QString();
}

// What stands at the font file's name before the start.
enum class TFontBefore {
    None,
    Stale, // a read-only copy that no instance uses
    Running, // the copy of an instance that runs
    Link, // a link to someone else's file
};

// What keeps the start from installing the font.
enum class TObstacle { None, FolderIsAFile, CounterIsAFolder, FontIsAFolder };
// What the start's error must name.
enum class TNamed { Counter, Font, Resource };

} // namespace

// The test tables carry these enums by their meta-type. The macro specialises a Qt template, so it
// has to stand at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(TFontBefore)
Q_DECLARE_METATYPE(TObstacle)
Q_DECLARE_METATYPE(TNamed)

class TestFontInstall : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each data row, even one that failed half way, so a face left registered cannot
    // satisfy the family checks of the next row.
    void cleanup() { unregisterNfoFont(); }

    // Each row gives the state before the start and the results expected after the start and after
    // the close. A counter that is missing, empty or without its key is expected to act as 0, so
    // the first start brings it to 1.
    void counterCases_data()
    {
        QTest::addColumn<QByteArray>("counterBefore"); // null: no counter file
        QTest::addColumn<TFontBefore>("fontBefore");
        QTest::addColumn<bool>("deleteCounterWhileRunning");
        QTest::addColumn<QByteArray>("countAfterStart");
        QTest::addColumn<bool>("extracted");
        QTest::addColumn<bool>("lastAtClose");
        QTest::addColumn<QByteArray>("countAfterClose"); // null: both files gone

        // Null means that no counter file exists at all. isNull() tells it apart from
        // QByteArray(""), which stands for a file that is there but empty.
        const QByteArray none;
        QTest::newRow("clean folder")
            << none << TFontBefore::None << false << QByteArray("1") << true << true << none;
        QTest::newRow("counter empty") << QByteArray("") << TFontBefore::None << false
                                       << QByteArray("1") << true << true << none;
        QTest::newRow("counter lacks the key")
            << QByteArray("[InstanceCount]\r\nOther=5\r\n") << TFontBefore::None << false
            << QByteArray("1") << true << true << none;
        QTest::newRow("counter holds 0")
            << QByteArray("[InstanceCount]\r\nInstances=0\r\n") << TFontBefore::None << false
            << QByteArray("1") << true << true << none;
        // The count goes from 1 to 2, so the font file belongs to a running instance: its bytes
        // must survive both the start and the close, and the count must return to 1.
        QTest::newRow("second instance")
            << QByteArray("[InstanceCount]\r\nInstances=1\r\n") << TFontBefore::Running << false
            << QByteArray("2") << false << false << QByteArray("1");
        // -3 + 1 = -2 is not a first start, so no file is extracted although none is there. At the
        // close the count is still below 1, so this instance is taken for the last one and the
        // counter file goes.
        QTest::newRow("counter holds -3")
            << QByteArray("[InstanceCount]\r\nInstances=-3\r\n") << TFontBefore::None << false
            << QByteArray("-2") << false << true << none;
        // With the counter gone there is nothing left to say that others are running, so the close
        // must count as the last one and still remove the font file.
        QTest::newRow("counter deleted while running")
            << none << TFontBefore::None << true << QByteArray("1") << true << true << none;
        // A first start owns the name, so the old copy must be replaced even though it is
        // read-only.
        QTest::newRow("leftover read-only font, no counter")
            << none << TFontBefore::Stale << false << QByteArray("1") << true << true << none;
        // The link itself must give way to a plain file. Writing through it would overwrite the
        // target, whose bytes are checked after the start and again after the close.
        QTest::newRow("font name is a link")
            << none << TFontBefore::Link << false << QByteArray("1") << true << true << none;
    }
    void counterCases()
    {
        QFETCH(QByteArray, counterBefore);
        QFETCH(TFontBefore, fontBefore);
        QFETCH(bool, deleteCounterWhileRunning);
        QFETCH(QByteArray, countAfterStart);
        QFETCH(bool, extracted);
        QFETCH(bool, lastAtClose);
        QFETCH(QByteArray, countAfterClose);

        const QString temp = TScratch::folder(QStringLiteral("counter"));
        // The link's target lives in a second scratch folder, so it does not show up when the
        // entries of temp are counted.
        const QString outside
            = TScratch::folder(QStringLiteral("counter-outside")) + QStringLiteral("target");
        const QString fontFile = temp + kFontName;
        const QString counterFile = temp + kCounterName;
        if (!counterBefore.isNull())
            TScratch::writeFile(counterFile, counterBefore);
        // QByteArrayLiteral takes its length from the literal, so the embedded null is kept. The
        // null, the CRLF and the 0xFF would all reveal a change made by string or text handling.
        const QByteArray foreign = QByteArrayLiteral("not this program's font\0\r\n\xFF");
        switch (fontBefore) {
        case TFontBefore::None:
            break;
        case TFontBefore::Stale:
        case TFontBefore::Running:
            TScratch::writeFile(fontFile, foreign);
            QVERIFY(QFile::setPermissions(fontFile, QFile::ReadOwner | QFile::ReadGroup));
            break;
        case TFontBefore::Link:
            TScratch::writeFile(outside, foreign);
            QVERIFY(QFile::link(outside, fontFile));
            break;
        }
        const QByteArray resource = nfoFontResource(kResource);

        bool counted = false;
        installNfoFont(fontFile, counterFile, kResource, counted);
        QVERIFY(counted);
        QCOMPARE(storedCount(counterFile), countAfterStart);
        if (extracted) {
            QVERIFY(isReadOnlyPlainFile(fontFile));
            QCOMPARE(TScratch::readFile(fontFile), resource);
        } else {
            // When nothing was extracted, a file that was there keeps its bytes, and a missing one
            // stays missing, which reads as an empty array.
            QCOMPARE(TScratch::readFile(fontFile),
                     fontBefore == TFontBefore::None ? QByteArray() : foreign);
        }
        if (fontBefore == TFontBefore::Link)
            QCOMPARE(TScratch::readFile(outside), foreign);
        // This must hold even in the rows where the file is foreign or missing, because the face
        // can also come from the program's own bytes.
        QCOMPARE(displayFamily(), nfoFontFaceName());

        if (deleteCounterWhileRunning)
            QVERIFY(QFile::remove(counterFile));

        QString failure;
        // The return value says whether this was the last instance; a file that could not be
        // deleted would be reported in failure instead.
        QCOMPARE(releaseNfoFont(fontFile, counterFile, failure), lastAtClose);
        QCOMPARE(failure, QString());
        QCOMPARE(storedCount(counterFile), countAfterClose);
        if (lastAtClose) {
            QCOMPARE(entries(temp), QStringList());
            QVERIFY(displayFamily() != nfoFontFaceName());
        } else {
            // entryList sorts by name, so "nfofont.tmp" comes before "nfoinst.tmp".
            QCOMPARE(entries(temp), QStringList({kFontName, kCounterName}));
            QCOMPARE(TScratch::readFile(fontFile), foreign);
        }
        if (fontBefore == TFontBefore::Link)
            QCOMPARE(TScratch::readFile(outside), foreign);
    }

    // The rows differ in how far the start gets. Trouble with the counter stops it before anything
    // is counted; trouble with the font file or the resource comes after the count was raised.
    void startFailures_data()
    {
        QTest::addColumn<TObstacle>("obstacle");
        QTest::addColumn<QString>("resource");
        QTest::addColumn<bool>("counted");
        QTest::addColumn<TNamed>("named"); // what the message must name

        QTest::newRow("temporary folder is a file")
            << TObstacle::FolderIsAFile << kResource << false << TNamed::Counter;
        QTest::newRow("counter name is a folder")
            << TObstacle::CounterIsAFolder << kResource << false << TNamed::Counter;
        QTest::newRow("font name is a folder")
            << TObstacle::FontIsAFolder << kResource << true << TNamed::Font;
        QTest::newRow("resource missing")
            << TObstacle::None << QStringLiteral("NOSUCHFONT") << true << TNamed::Resource;
    }
    void startFailures()
    {
        QFETCH(TObstacle, obstacle);
        QFETCH(QString, resource);
        QFETCH(bool, counted);
        QFETCH(TNamed, named);

        QString temp = TScratch::folder(QStringLiteral("failures"));
        switch (obstacle) {
        case TObstacle::None:
            break;
        case TObstacle::FolderIsAFile:
            // Root writes anywhere, but not below a plain file.
            TScratch::writeFile(temp + QStringLiteral("plain"), "x");
            temp += QStringLiteral("plain/");
            break;
        case TObstacle::CounterIsAFolder:
            QVERIFY(QDir().mkdir(temp + kCounterName));
            break;
        case TObstacle::FontIsAFolder:
            QVERIFY(QDir().mkdir(temp + kFontName));
            break;
        }
        const QString fontFile = temp + kFontName;
        const QString counterFile = temp + kCounterName;
        const QString expected = named == TNamed::Counter ? counterFile
            : named == TNamed::Font                       ? fontFile
                                                          : resource;

        // Passed by reference so that its value survives the exception: it tells whether the
        // counter was already raised, which a return value could not do after a throw.
        bool wasCounted = false;
        KELVANE_VERIFY_THROWS_NAMING(installNfoFont(fontFile, counterFile, resource, wasCounted),
                                     expected);
        QCOMPARE(wasCounted, counted);
        if (counted) {
            QCOMPARE(storedCount(counterFile), QByteArray("1"));
            // In the row where a folder stands at the font's name that folder remains, so the
            // check is for a plain file and not for the bare name.
            QVERIFY(!QFileInfo(fontFile).isFile());
        } else {
            QVERIFY(!QFileInfo(fontFile).exists());
        }
        // The program's own copy still serves this instance, as long as it carries one.
        QCOMPARE(displayFamily() == nfoFontFaceName(), resource == kResource);
    }

    void anyLengthOfTemporaryFolder_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("144 characters") << 144;
        QTest::newRow("1500 characters") << 1500;
    }
    void anyLengthOfTemporaryFolder()
    {
        QFETCH(int, length);
        const QString temp = folderOfLength(TScratch::folder(QStringLiteral("long")), length);
        if (temp.isEmpty())
            QSKIP("the scratch folder's own path is too long for this length");
        const QString fontFile = temp + kFontName;
        const QString counterFile = temp + kCounterName;

        bool first = false;
        bool second = false;
        installNfoFont(fontFile, counterFile, kResource, first);
        // Starting twice in one process counts like two instances: 0, 1, 2. The releases then go
        // from 2 to 1, which is not the last, and from 1 to 0, which is.
        installNfoFont(fontFile, counterFile, kResource, second);
        QVERIFY(first && second);
        QCOMPARE(storedCount(counterFile), QByteArray("2"));
        QCOMPARE(TScratch::readFile(fontFile), nfoFontResource(kResource));
        QString failure;
        QVERIFY(!releaseNfoFont(fontFile, counterFile, failure));
        QCOMPARE(storedCount(counterFile), QByteArray("1"));
        QVERIFY(releaseNfoFont(fontFile, counterFile, failure));
        QCOMPARE(failure, QString());
        QCOMPARE(entries(temp), QStringList());
    }

    // The last instance closes while the font's files cannot be deleted: the style backup
    // goes all the same, and the failure is shown once. Root deletes anything, so this runs
    // as nobody when the suite runs as root.
    void aFailedReleaseStillDeletesTheStyleBackup()
    {
        KELVANE_RUN_AS_NOBODY();
        const QString program = TScratch::folder(QStringLiteral("program"));
        const QString temp = TScratch::folder(QStringLiteral("release-temp"));
        auto window = std::make_unique<TKelvane>(TKelvaneFolders {program, temp});
        window->show();
        const QString backup = program + QStringLiteral("kelvanecolors.ini.bak");
        TScratch::writeFile(backup, "[old]\r\n");
        // Deleting a name needs write permission on its folder, whatever the file's own mode. The
        // window was built while the folder was still writable, so the install worked and only the
        // release fails.
        QVERIFY(::chmod(QFile::encodeName(temp).constData(), 0500) == 0);
        // The answer has to be queued before close(), since the error box appears during that
        // call.
        TDialogSeams::queueAnswer(QMessageBox::Ok);
        // The result is kept and checked only after the mode is restored: a failing QVERIFY
        // returns at once and would leave the folder locked.
        const bool closed = window->close();
        QVERIFY(::chmod(QFile::encodeName(temp).constData(), 0700) == 0);
        QVERIFY(closed);

        const QList<TDialogSeams::TShown> shown = TDialogSeams::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).objectName, QStringLiteral("errorBox"));
        QVERIFY2(shown.at(0).text.contains(temp), qPrintable(shown.at(0).text));
        QVERIFY(!QFile::exists(backup));
    }

    void twoWindowsShareTheFont()
    {
        const TKelvaneFolders folders {TScratch::folder(QStringLiteral("program")),
                                       TScratch::folder(QStringLiteral("temp"))};
        const QString counterFile = folders.tempFolder + kCounterName;
        const QString fontFile = folders.tempFolder + kFontName;
        const QString styleBackup = folders.programFolder + QStringLiteral("kelvanecolors.ini.bak");
        // Written before either window opens, so the test can show that it outlives the first
        // close and goes with the last.
        TScratch::writeFile(styleBackup, "[Style]\r\nFG=0\r\nBG=0\r\n");

        auto first = std::make_unique<TKelvane>(folders);
        QCOMPARE(storedCount(counterFile), QByteArray("1"));
        QCOMPARE(TScratch::readFile(fontFile), nfoFontResource(kResource));
        QCOMPARE(QFontInfo(first->textArea()->font()).family(), nfoFontFaceName());

        auto second = std::make_unique<TKelvane>(folders);
        QCOMPARE(storedCount(counterFile), QByteArray("2"));
        QCOMPARE(QFontInfo(second->textArea()->font()).family(), nfoFontFaceName());

        // One window is still open, so the count drops to 1 and the font file, the style backup
        // and the registered face must stay.
        QVERIFY(second->close());
        QCOMPARE(storedCount(counterFile), QByteArray("1"));
        QVERIFY(isReadOnlyPlainFile(fontFile));
        QVERIFY(exists(styleBackup));

        QVERIFY(first->close());
        QCOMPARE(entries(folders.tempFolder), QStringList());
        QVERIFY(!exists(styleBackup));
        QVERIFY(displayFamily() != nfoFontFaceName());
    }
};

// Windows and font lookup need a full application object, which this macro creates.
QTEST_MAIN(TestFontInstall)
#include "tst_fontinstall.moc"
