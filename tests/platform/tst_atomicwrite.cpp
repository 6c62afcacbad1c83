// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/errors.h"
#include "common/asuser.h"
#include "common/filesizelimit.h"
#include "common/scratch.h"
#include "common/throws.h"
#include "platform/atomicwrite.h"
#include "platform/filename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the sync seam saw: the calls, and at the last one the file synced and what stood at the
// path it is written to.
struct TSynced
{
    // Set by the test before it writes, because recordSync reads the file under this name while
    // the write is still under way.
    QByteArray path;
    // Makes recordSync report an I/O error without syncing.
    bool fails = false;
    // Failed calls count too, so the test can tell one attempt from several.
    int count = 0;
    // Identifies the synced file. A rename keeps the inode, so the same number found later at the
    // path proves that this very file was put there.
    ino_t inode = 0;
    // Stays -1 until a call has measured a file, which keeps "not synced" apart from an empty
    // file.
    qint64 size = -1;
    // The old contents, if the old file has not yet been replaced at the time of the sync; for a
    // new file the test expects it empty.
    QByteArray atPath;
};
// recordSync receives nothing but a descriptor, so the test hands it the settings and gets the
// findings back through this object. It must be reset before each row.
TSynced synced;

// Takes the place of the real sync while a test has it installed. It first notes the state of the
// file and of the path, and then either fails or passes the descriptor on to fsync, so a row
// without a failure still does a real sync.
int recordSync(int fd)
{
    ++synced.count;
    struct stat st
    {
    };
    if (::fstat(fd, &st) == 0) {
        synced.inode = st.st_ino;
        synced.size = st.st_size;
    }
    // Has to happen before the return, since the writer may put the new file in place as soon as
    // the sync is reported done.
    synced.atPath = TScratch::readRawFile(synced.path);
    if (synced.fails) {
        // Sets errno as a failing fsync does; the test expects the text for EIO in the error.
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

} // namespace

Q_DECLARE_METATYPE(TFilePlace)

class TestAtomicWrite : public QObject
{
    Q_OBJECT

private slots:
    void writesExactBytesAndKeepsPermissions_data()
    {
        QTest::addColumn<QByteArray>("name"); // by its bytes
        // Octal, with the set-id bits in front: 02640 is setgid plus 0640.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("otherOwner"); // the file belongs to another user
        QTest::newRow("plain name") << QByteArray("doc.nfo") << 0640 << false;
        // A lone 0xE9 followed by a dot is not valid UTF-8, so the name survives only if its bytes
        // are carried through unchanged.
        QTest::newRow("name that is not UTF-8") << QByteArray("caf\xE9.nfo") << 0640 << false;
        QTest::newRow("setgid bit") << QByteArray("doc.nfo") << 02640 << false;
        QTest::newRow("another user's file, saved by root")
            << QByteArray("doc.nfo") << 0644 << true;
    }
    // Saves over an existing file and compares contents, mode, owner and group with the state
    // before. As the data comes from a new file put in the old one's place, none of these would
    // carry over by themselves.
    void writesExactBytesAndKeepsPermissions()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, mode);
        QFETCH(bool, otherOwner);
        if (otherOwner && ::geteuid() != 0)
            QSKIP("giving a file to another user needs root (chown)");
        // A folder for each row: one for all would keep the name that is not UTF-8, which the
        // scratch helper cannot remove.
        const QByteArray dir = QFile::encodeName(
            TScratch::folder(QStringLiteral("perm/") + QLatin1String(QTest::currentDataTag())));
        const QByteArray path = dir + name;
        TScratch::writeRawFile(path, "old");
        if (otherOwner)
            QVERIFY(::chown(path.constData(), 1, 1) == 0);
        // Comes after chown, because a change of owner may clear the set-id bits. Unlike a mode
        // given at creation, this one is not reduced by the umask.
        QVERIFY(::chmod(path.constData(), mode_t(mode)) == 0);
        struct stat before
        {
        };
        QVERIFY(::stat(path.constData(), &before) == 0);

        QByteArray bytes;
        // Each byte value once, among them NUL, CR and LF, so a text conversion or a stop at NUL
        // would show.
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
        writeFileAtomically(fileNameFromBytes(path), bytes);

        QCOMPARE(TScratch::readRawFile(path), bytes);
        struct stat st
        {
        };
        QVERIFY(::stat(path.constData(), &st) == 0);
        // The mask drops the file type and keeps the permissions with the set-id and sticky bits.
        QCOMPARE(st.st_mode & 07777, mode_t(mode));
        QCOMPARE(st.st_uid, before.st_uid);
        QCOMPARE(st.st_gid, before.st_gid);
        // Compared as raw bytes, so the name that is not UTF-8 is checked too, along with the
        // absence of a temporary file.
        QCOMPARE(TScratch::rawNames(dir), QList<QByteArray> {name}); // no leftovers
    }

    // A user file's new bytes reach the disk, all of them, before the new file replaces the
    // old one; a failed sync leaves the old file whole. Private temporary files are not synced.
    void userFilesAreSyncedBeforeTheyReplaceTheOldOne_data()
    {
        QTest::addColumn<TFilePlace>("place");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("syncFails");
        QTest::addColumn<int>("syncs");
        QTest::newRow("new user file") << TFilePlace::UserFile << false << false << 1;
        QTest::newRow("user file replaced") << TFilePlace::UserFile << true << false << 1;
        // One sync is expected here as well: the failure is reported, not tried again.
        QTest::newRow("the sync fails") << TFilePlace::UserFile << true << true << 1;
        QTest::newRow("private temporary file")
            << TFilePlace::PrivateTemporary << true << false << 0;
    }
    // Installs recordSync, writes 100000 bytes and compares what it noted at the sync with what
    // stands at the path afterwards. That shows the order of the steps: data written, synced, then
    // put in place.
    void userFilesAreSyncedBeforeTheyReplaceTheOldOne()
    {
        QFETCH(TFilePlace, place);
        QFETCH(bool, exists);
        QFETCH(bool, syncFails);
        QFETCH(int, syncs);
        const QString dir = TScratch::folder(QStringLiteral("sync"));
        const QString path = dir + QStringLiteral("doc.nfo");
        if (exists)
            TScratch::writeFile(path, "old");
        const QByteArray bytes(100000, 'x');
        // Clears the findings of the previous row; path and fails have to be set before the write
        // starts.
        synced = {};
        synced.path = QFile::encodeName(path);
        synced.fails = syncFails;
        TAtomicWriteSeam::setSync(&recordSync);
        // Takes recordSync out again even when a failed comparison leaves the slot early, so later
        // tests do not run with it.
        const auto restore = qScopeGuard([] { TAtomicWriteSeam::setSync(nullptr); });

        if (syncFails) {
            KELVANE_VERIFY_THROWS_NAMING(writeFileAtomically(path, bytes, place), path,
                                         QString::fromLocal8Bit(std::strerror(EIO)));
        } else {
            writeFileAtomically(path, bytes, place);
        }

        QCOMPARE(synced.count, syncs);
        QCOMPARE(TScratch::readFile(path), syncFails ? QByteArray("old") : bytes);
        // Hidden files are counted too, so a temporary file with a leading dot does not escape the
        // check.
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 1); // no leftovers
        // The checks below need a sync that succeeded. Without one nothing was recorded, and after
        // a failed one the path still holds the old file with another inode.
        if (syncs == 0 || syncFails)
            return;
        // The file synced is the one now in place, whole, and the old one was still there.
        QCOMPARE(synced.size, bytes.size());
        QCOMPARE(synced.atPath, exists ? QByteArray("old") : QByteArray());
        struct stat st
        {
        };
        QVERIFY(::stat(synced.path.constData(), &st) == 0);
        QCOMPARE(st.st_ino, synced.inode);
    }

    // The place decides what a link means. A user file is written through the link, so the target
    // changes and the link stays, while a private temporary file takes the place of the link
    // itself. Both writes use the same link, and the second one ends it, so their order matters.
    void symlinks()
    {
        const QString dir = TScratch::folder(QStringLiteral("links"));
        TScratch::writeFile(dir + QStringLiteral("target"), "old");
        QVERIFY(QFile::link(dir + QStringLiteral("target"), dir + QStringLiteral("link")));

        writeFileAtomically(dir + QStringLiteral("link"), "through", TFilePlace::UserFile);
        QCOMPARE(TScratch::readFile(dir + QStringLiteral("target")), QByteArray("through"));
        QVERIFY(QFileInfo(dir + QStringLiteral("link")).isSymLink());

        writeFileAtomically(dir + QStringLiteral("link"), "replaced", TFilePlace::PrivateTemporary);
        // Still the text of the first write: the second did not follow the link.
        QCOMPARE(TScratch::readFile(dir + QStringLiteral("target")), QByteArray("through"));
        QVERIFY(!QFileInfo(dir + QStringLiteral("link")).isSymLink());
        QCOMPARE(TScratch::readFile(dir + QStringLiteral("link")), QByteArray("replaced"));

        // A link to a folder is replaced as well; the folder stays as it was.
        QVERIFY(QDir().mkdir(dir + QStringLiteral("folder")));
        QVERIFY(QFile::link(dir + QStringLiteral("folder"), dir + QStringLiteral("dirlink")));
        // A rename does not follow a link at its destination, so even a link to a folder can give
        // way to a plain file.
        writeFileAtomically(dir + QStringLiteral("dirlink"), "plain", TFilePlace::PrivateTemporary);
        QCOMPARE(TScratch::readFile(dir + QStringLiteral("dirlink")), QByteArray("plain"));
        QVERIFY(QFileInfo(dir + QStringLiteral("folder")).isDir());
    }

    // In the private temporary folder the new file is the user's alone, whatever stood at its
    // name; another user's file or link there is refused and stays as it was.
    void privateTemporaryFilesAreTheUsersAlone_data()
    {
        QTest::addColumn<bool>("otherUsers");
        QTest::addColumn<bool>("link");
        QTest::newRow("own file open to all") << false << false;
        QTest::newRow("another user's file") << true << false;
        QTest::newRow("another user's link") << true << true;
    }
    // Prepares a file or link under the name, writes to it, and compares the state before and
    // after. Another user's entry must raise an error and stay untouched; the user's own is
    // replaced.
    void privateTemporaryFilesAreTheUsersAlone()
    {
        QFETCH(bool, otherUsers);
        QFETCH(bool, link);
        if (otherUsers && ::geteuid() != 0)
            QSKIP("giving a file to another user needs root (chown)");
        const QString dir = TScratch::folder(QStringLiteral("private"));
        const QByteArray path = QFile::encodeName(dir + QStringLiteral("nfoinst.tmp"));
        const QByteArray target = QFile::encodeName(dir + QStringLiteral("target"));
        // In the link row the old text goes to the target, because path has to stay free for the
        // link made below.
        TScratch::writeRawFile(link ? target : path, "old");
        // Open to everyone, so the 0600 expected later cannot have been taken over from the old
        // file.
        QVERIFY(::chmod((link ? target : path).constData(), 0666) == 0);
        if (link)
            QVERIFY(::symlink(target.constData(), path.constData()) == 0);
        // lchown gives away the link itself; chown would follow it and change the target's owner.
        if (otherUsers)
            QVERIFY(::lchown(path.constData(), 1, 1) == 0);
        struct stat before = {};
        // lstat describes the entry under the name. For a link, stat would report the target and
        // miss a replaced link.
        QVERIFY(::lstat(path.constData(), &before) == 0);

        const QString name = QFile::decodeName(path);
        if (otherUsers) {
            KELVANE_VERIFY_THROWS_NAMING(
                writeFileAtomically(name, "new", TFilePlace::PrivateTemporary), name,
                QStringLiteral("another user"));
        } else {
            writeFileAtomically(name, "new", TFilePlace::PrivateTemporary);
        }

        struct stat after = {};
        QVERIFY(::lstat(path.constData(), &after) == 0);
        if (otherUsers) {
            // The same inode, owner and mode mean that the entry was neither replaced nor changed
            // on the way to the refusal.
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(after.st_uid, before.st_uid);
            QCOMPARE(after.st_mode, before.st_mode);
            QCOMPARE(TScratch::readRawFile(link ? target : path), QByteArray("old"));
        } else {
            QCOMPARE(TScratch::readRawFile(path), QByteArray("new"));
            QCOMPARE(after.st_uid, ::geteuid());
            QCOMPARE(after.st_mode & 07777, mode_t(0600));
        }
        // The link row has two entries, the link and its target.
        QCOMPARE(TScratch::rawNames(QFile::encodeName(dir)).size(), link ? 2 : 1); // no leftovers
    }

    void failuresNameTheFileAndLeaveTheOldOneWhole_data()
    {
        QTest::addColumn<QString>("name");
        // "plain" is a file, so it cannot serve as the folder of doc.nfo.
        QTest::newRow("folder is a file") << QStringLiteral("plain/doc.nfo");
        QTest::newRow("target is a folder") << QStringLiteral("folder");
        QTest::newRow("missing folder") << QStringLiteral("nowhere/doc.nfo");
    }
    // Each row fails for a different reason, but the error must name the path asked for, not that
    // of a temporary file.
    void failuresNameTheFileAndLeaveTheOldOneWhole()
    {
        QFETCH(QString, name);
        const QString dir = TScratch::folder(QStringLiteral("fail"));
        TScratch::writeFile(dir + QStringLiteral("plain"), "old");
        QVERIFY(QDir().mkdir(dir + QStringLiteral("folder")));
        const QString path = dir + name;
        KELVANE_VERIFY_THROWS_NAMING(writeFileAtomically(path, "new"), path);
        QCOMPARE(TScratch::readFile(dir + QStringLiteral("plain")), QByteArray("old"));
        // The two entries are "plain" and "folder". A leftover would make a third, and so would a
        // missing folder created on the way.
        QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
                 2);
    }

    // Root ignores permissions: these run as nobody when the suite runs as root.
    void protectedFileOrFolderIsNotWritten_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QString>("reason"); // %1: the folder
        // The folder would allow a rename over the file, so the refusal has to come from the
        // file's own write protection. The expected reason is the system's text for EACCES with a
        // full stop added.
        QTest::newRow("write-protected file")
            << true << 0444 << 0755 << QString::fromLocal8Bit(std::strerror(EACCES)) + '.';
        QTest::newRow("writable file in a write-protected folder")
            << true << 0644 << 0555
            << QStringLiteral("the folder \"%1\" does not allow new files, and saving writes a "
                              "new copy beside the file and renames it into place.");
        // With no old file there is nothing to be replaced, so the message leaves out the
        // explanation about the copy. fileMode is not used in this row.
        QTest::newRow("new file in a write-protected folder")
            << false << 0644 << 0555
            << QStringLiteral("the folder \"%1\" does not allow new files.");
    }
    void protectedFileOrFolderIsNotWritten()
    {
        // Stands before the folder and the file are made, so that they are created by the same
        // user who then tries to write.
        KELVANE_RUN_AS_NOBODY();
        QFETCH(bool, exists);
        QFETCH(int, fileMode);
        QFETCH(int, folderMode);
        QFETCH(QString, reason);
        // A folder within the scratch folder, so that the change of mode does not touch the
        // scratch folder itself.
        const QString folder = TScratch::folder(QStringLiteral("protected")) + QStringLiteral("in");
        QVERIFY(QDir().mkdir(folder));
        const QString path = folder + QStringLiteral("/a.nfo");
        if (exists) {
            TScratch::writeFile(path, "old");
            QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(fileMode)) == 0);
        }
        // Follows the creation of the file, which a folder with mode 0555 would not allow.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)) == 0);

        // The message is only stored for now. If nothing is thrown it is empty and fails the
        // comparison below.
        const QString message
            = TThrows::messageOf([&] { writeFileAtomically(path, "new"); }).value_or(QString());
        // Comes before the comparisons, because a failing one returns at once and would leave a
        // folder whose contents cannot be removed.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);

        QCOMPARE(message, QStringLiteral("Cannot write \"%1\": ").arg(path) + reason.arg(folder));
        QCOMPARE(TScratch::readFile(path), exists ? QByteArray("old") : QByteArray());
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), exists ? 1 : 0);
    }

    // Uses a limit on file size to make the write itself fail partway, after the new file has been
    // started. The old contents must survive, and the partial copy must be gone.
    void aFullDiskLeavesTheOldFileWhole()
    {
        const QString dir = TScratch::folder(QStringLiteral("full"));
        const QString path = dir + QStringLiteral("doc.nfo");
        TScratch::writeFile(path, "old contents");
        {
            // 4096 bytes are far fewer than the 100000 written below. The inner block ends the
            // life of the limit before the file is read back.
            TFileSizeLimit full(4096);
            // Without a limit in force the write would succeed, and the test would fail for a
            // misleading reason.
            QVERIFY(full.isActive());
            KELVANE_VERIFY_THROWS_NAMING(writeFileAtomically(path, QByteArray(100000, 'x')), path);
        }
        QCOMPARE(TScratch::readFile(path), QByteArray("old contents"));
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestAtomicWrite)
#include "tst_atomicwrite.moc"
