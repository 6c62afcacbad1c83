// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/errors.h"
#include "common/scratch.h"
#include "common/throws.h"
#include "platform/tempfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Another user's id, for folders that must not count as ours (only root may give them away).
constexpr uid_t kOtherUser = 1;

QByteArray nativeName(const QString &path)
{
    return QFile::encodeName(path);
}

mode_t modeOf(const QString &path)
{
    struct stat st = {};
    if (::lstat(nativeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode;
}

// What a row puts where the folder goes.
enum class TEntry {
    None, // nothing
    Folder, // a folder of ours with the row's mode
    File,
    Link, // a link to a folder of ours
    Foreign, // a folder of another user
};

// Puts a folder (or whatever the row asks for) at path. Returns false when this user cannot
// make it (giving a folder away needs root).
bool makeEntry(const QString &path, TEntry kind, mode_t mode)
{
    const QByteArray name = nativeName(path);
    switch (kind) {
    case TEntry::None:
        return true;
    case TEntry::File:
        TScratch::writeFile(path, "x");
        return true;
    case TEntry::Link: {
        // A link to a folder that would pass every check itself.
        const QString target = path + QStringLiteral(".target");
        return ::mkdir(nativeName(target).constData(), 0700) == 0
            && ::symlink(nativeName(target).constData(), name.constData()) == 0;
    }
    case TEntry::Folder:
    case TEntry::Foreign:
        if (::mkdir(name.constData(), 0700) != 0 || ::chmod(name.constData(), mode) != 0)
            return false;
        return kind == TEntry::Folder || ::chown(name.constData(), kOtherUser, kOtherUser) == 0;
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(TEntry)

class TestTempFolder : public QObject
{
    Q_OBJECT

private slots:
    void runtimeFolder_data()
    {
        QTest::addColumn<TEntry>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("given"); // how the runtime folder is named
        QTest::addColumn<bool>("used");

        const QString plain = QStringLiteral("runtime");
        QTest::newRow("private") << TEntry::Folder << 0700 << plain << true;
        QTest::newRow("readable by others") << TEntry::Folder << 0755 << plain << true;
        QTest::newRow("with trailing slash") << TEntry::Folder << 0700 << "runtime/" << true;
        QTest::newRow("writable by the group") << TEntry::Folder << 0770 << plain << false;
        QTest::newRow("writable by others") << TEntry::Folder << 0703 << plain << false;
        QTest::newRow("sticky and open to all") << TEntry::Folder << 01777 << plain << false;
        QTest::newRow("a link to a private folder") << TEntry::Link << 0 << plain << false;
        QTest::newRow("a file") << TEntry::File << 0 << plain << false;
        QTest::newRow("owned by another user") << TEntry::Foreign << 0700 << plain << false;
        QTest::newRow("missing") << TEntry::None << 0 << plain << false;
        QTest::newRow("not set") << TEntry::None << 0 << QString() << false;
        QTest::newRow("relative") << TEntry::Folder << 0700 << "relative" << false;
    }
    void runtimeFolder()
    {
        QFETCH(TEntry, kind);
        QFETCH(int, mode);
        QFETCH(QString, given);
        QFETCH(bool, used);

        const QString dir = TScratch::folder(QStringLiteral("runtime-case"));
        const QString runtime = dir + QStringLiteral("runtime");
        const QString fallbackBase = TScratch::folder(QStringLiteral("runtime-case-base"));
        const QString workFolder = QDir::currentPath();
        if (given == QLatin1String("relative")) {
            // A relative name that resolves to a private folder from here must still not count.
            QVERIFY(QDir::setCurrent(dir));
            QVERIFY(makeEntry(dir + given, kind, mode_t(mode)));
        } else if (!makeEntry(runtime, kind, mode_t(mode))) {
            QSKIP("giving a folder to another user needs root");
        }
        const QString argument = given.isEmpty() ? QString()
            : given == QLatin1String("relative") ? given
                                                 : dir + given;

        const QString folder = privateTempFolder(argument, fallbackBase);
        QVERIFY(QDir::setCurrent(workFolder));

        const QString fallback = fallbackBase + QStringLiteral("kelvane-%1/").arg(::getuid());
        QCOMPARE(folder, used ? runtime + QLatin1Char('/') : fallback);
        if (!used)
            QCOMPARE(modeOf(fallback) & 07777, mode_t(0700));
    }

    void fallbackFolder_data()
    {
        QTest::addColumn<TEntry>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("created") << TEntry::None << 0 << true;
        QTest::newRow("already there, private") << TEntry::Folder << 0700 << true;
        QTest::newRow("readable by the group") << TEntry::Folder << 0750 << false;
        QTest::newRow("searchable by others") << TEntry::Folder << 0701 << false;
        QTest::newRow("open to all") << TEntry::Folder << 0777 << false;
        QTest::newRow("a link to a private folder") << TEntry::Link << 0 << false;
        QTest::newRow("a file") << TEntry::File << 0 << false;
        QTest::newRow("owned by another user") << TEntry::Foreign << 0700 << false;
    }
    void fallbackFolder()
    {
        QFETCH(TEntry, kind);
        QFETCH(int, mode);
        QFETCH(bool, accepted);

        const QString base = TScratch::folder(QStringLiteral("fallback-case"));
        const QString expected = base + QStringLiteral("kelvane-%1").arg(::getuid());
        if (!makeEntry(expected, kind, mode_t(mode)))
            QSKIP("giving a folder to another user needs root");
        const mode_t before = modeOf(expected);

        // A permissive umask must not open the new folder to others.
        const mode_t oldMask = ::umask(0);
        QString folder;
        const std::optional<QString> message
            = TThrows::messageOf([&] { folder = privateTempFolder(QString(), base); });
        ::umask(oldMask);

        if (accepted) {
            QCOMPARE(folder, expected + QLatin1Char('/'));
            QCOMPARE(modeOf(expected), mode_t(S_IFDIR | 0700));
        } else {
            QVERIFY2(folder.isEmpty(), qPrintable(folder));
            QVERIFY(message);
            QVERIFY2(message->contains(expected), qPrintable(*message));
            QCOMPARE(modeOf(expected), before); // refused, not repaired behind the user's back
        }
    }

    void fallbackBaseMissing()
    {
        const QString base = TScratch::folder(QStringLiteral("no-base")) + QStringLiteral("gone");
        KELVANE_VERIFY_THROWS_NAMING(privateTempFolder(QString(), base), base);
    }

    void processFolderIsTheSessionRuntimeFolder()
    {
        // The test runner gives every test a private runtime folder of its own.
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        QVERIFY(!runtime.isEmpty());
        QCOMPARE(QFileInfo(privateTempFolder()).canonicalFilePath(),
                 QFileInfo(runtime).canonicalFilePath());
        QVERIFY(privateTempFolder().endsWith(QLatin1Char('/')));
    }
};

QTEST_GUILESS_MAIN(TestTempFolder)
#include "tst_tempfolder.moc"
