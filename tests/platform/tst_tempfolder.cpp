// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/scratch.h"
#include "platform/errors.h"
#include "platform/tempfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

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

// Puts a folder (or whatever the row asks for) at path. Returns false when this user cannot
// make it (giving a folder away needs root).
bool makeEntry(const QString &path, const QString &kind, mode_t mode)
{
    const QByteArray name = nativeName(path);
    if (kind == QLatin1String("none"))
        return true;
    if (kind == QLatin1String("file")) {
        TScratch::writeFile(path, "x");
        return true;
    }
    if (kind == QLatin1String("link")) {
        // A link to a folder that would pass every check itself.
        const QString target = path + QStringLiteral(".target");
        return ::mkdir(nativeName(target).constData(), 0700) == 0
            && ::symlink(nativeName(target).constData(), name.constData()) == 0;
    }
    if (::mkdir(name.constData(), 0700) != 0 || ::chmod(name.constData(), mode) != 0)
        return false;
    if (kind == QLatin1String("foreign"))
        return ::chown(name.constData(), kOtherUser, kOtherUser) == 0;
    return true;
}

} // namespace

class TestTempFolder : public QObject
{
    Q_OBJECT

private slots:
    void runtimeFolder_data()
    {
        QTest::addColumn<QString>("kind"); // folder, file, link, foreign, none
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("given"); // how the runtime folder is named
        QTest::addColumn<bool>("used");

        const QString plain = QStringLiteral("runtime");
        QTest::newRow("private") << "folder" << 0700 << plain << true;
        QTest::newRow("readable by others") << "folder" << 0755 << plain << true;
        QTest::newRow("with trailing slash") << "folder" << 0700 << "runtime/" << true;
        QTest::newRow("writable by the group") << "folder" << 0770 << plain << false;
        QTest::newRow("writable by others") << "folder" << 0703 << plain << false;
        QTest::newRow("sticky and open to all") << "folder" << 01777 << plain << false;
        QTest::newRow("a link to a private folder") << "link" << 0 << plain << false;
        QTest::newRow("a file") << "file" << 0 << plain << false;
        QTest::newRow("owned by another user") << "foreign" << 0700 << plain << false;
        QTest::newRow("missing") << "none" << 0 << plain << false;
        QTest::newRow("not set") << "none" << 0 << QString() << false;
        QTest::newRow("relative") << "folder" << 0700 << "relative" << false;
    }
    void runtimeFolder()
    {
        QFETCH(QString, kind);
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
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("created") << "none" << 0 << true;
        QTest::newRow("already there, private") << "folder" << 0700 << true;
        QTest::newRow("readable by the group") << "folder" << 0750 << false;
        QTest::newRow("searchable by others") << "folder" << 0701 << false;
        QTest::newRow("open to all") << "folder" << 0777 << false;
        QTest::newRow("a link to a private folder") << "link" << 0 << false;
        QTest::newRow("a file") << "file" << 0 << false;
        QTest::newRow("owned by another user") << "foreign" << 0700 << false;
    }
    void fallbackFolder()
    {
        QFETCH(QString, kind);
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
        QString message;
        try {
            folder = privateTempFolder(QString(), base);
        } catch (const TKelvaneError &error) {
            message = error.message();
        }
        ::umask(oldMask);

        if (accepted) {
            QCOMPARE(folder, expected + QLatin1Char('/'));
            QCOMPARE(modeOf(expected), mode_t(S_IFDIR | 0700));
        } else {
            QVERIFY2(folder.isEmpty(), qPrintable(folder));
            QVERIFY2(message.contains(expected), qPrintable(message));
            QCOMPARE(modeOf(expected), before); // refused, not repaired behind the user's back
        }
    }

    void fallbackBaseMissing()
    {
        const QString base = TScratch::folder(QStringLiteral("no-base")) + QStringLiteral("gone");
        try {
            privateTempFolder(QString(), base);
            QFAIL("a folder under a missing one cannot be made");
        } catch (const TKelvaneError &error) {
            QVERIFY2(error.message().contains(base), qPrintable(error.message()));
        }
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
