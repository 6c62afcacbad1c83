// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/errors.h"
#include "common/asuser.h"
#include "common/scratch.h"
#include "common/throws.h"
#include "platform/filename.h"
#include "settings/profile.h"
#include "settings/settingsfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The mode of a folder, or -1 when there is none.
int modeOf(const QString &path)
{
    struct stat info
    {
    };
    if (::lstat(fileNameBytes(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return -1;
    return int(info.st_mode & 07777);
}

bool makeFolder(const QString &path, mode_t mode)
{
    const QByteArray name = fileNameBytes(path);
    return ::mkdir(name.constData(), 0700) == 0 && ::chmod(name.constData(), mode) == 0;
}

} // namespace

class TestSettingsFolder : public QObject
{
    Q_OBJECT

private slots:
    void chosenFolder_data()
    {
        QTest::addColumn<bool>("executableWritable");
        QTest::addColumn<QByteArray>("home"); // the name of the home folder in the scratch folder
        // What stands in the config home before: "nothing" (not even the home folder),
        // "config home" (only that), "kelvane 0755" (our folder, made by hand), "file" (a file
        // where our folder would go).
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("umask");
        QTest::addColumn<bool>("inExecutableFolder");
        QTest::addColumn<int>("mode"); // of the kelvane folder afterwards, -1 for none

        const QByteArray home = "home";
        QTest::newRow("writable program folder: used, nothing made")
            << true << home << "nothing" << 022 << true << -1;
        QTest::newRow("program folder not writable: kelvane folder made private")
            << false << home << "config home" << 0 << false << 0700;
        QTest::newRow("missing parents made too")
            << false << home << "nothing" << 022 << false << 0700;
        QTest::newRow("a umask that takes the owner's rights does not")
            << false << home << "config home" << 0277 << false << 0700;
        QTest::newRow("an existing folder is left as it is")
            << false << home << "kelvane 0755" << 022 << false << 0755;
        QTest::newRow("a file in the way: the path all the same")
            << false << home << "file" << 022 << false << -1;
        // An old home folder named in Latin-1.
        QTest::newRow("home folder name that is not UTF-8")
            << false << QByteArray("caf\xE9") << "nothing" << 022 << false << 0700;
    }
    void chosenFolder()
    {
        QFETCH(bool, executableWritable);
        QFETCH(QByteArray, home);
        QFETCH(QString, before);
        QFETCH(int, umask);
        QFETCH(bool, inExecutableFolder);
        QFETCH(int, mode);

        const QString scratch = TScratch::folder(QStringLiteral("chosen"));
        const QString program = TScratch::folder(QStringLiteral("chosen/bin"));
        const QString homeFolder = scratch + fileNameFromBytes(home);
        const QString configHome = homeFolder + QStringLiteral("/.config");
        const QString kelvane = configHome + QStringLiteral("/kelvane");
        if (before != QLatin1String("nothing")) {
            QVERIFY(makeFolder(homeFolder, 0700));
            QVERIFY(makeFolder(configHome, 0700));
        }
        if (before == QLatin1String("kelvane 0755"))
            QVERIFY(makeFolder(kelvane, 0755));
        if (before == QLatin1String("file"))
            TScratch::writeFile(kelvane, "x");

        const mode_t oldMask = ::umask(mode_t(umask));
        const QString folder = executableWritable ? settingsFolder(program, configHome)
                                                  : settingsFolder(program, configHome, false);
        ::umask(oldMask);

        QCOMPARE(folder, inExecutableFolder ? program : kelvane + QLatin1Char('/'));
        QCOMPARE(modeOf(kelvane), mode);
        if (inExecutableFolder)
            QCOMPARE(modeOf(homeFolder), -1);
        else if (before == QLatin1String("nothing"))
            QCOMPARE(modeOf(configHome), 0700);

        // The settings file goes there, or its first write names it and says why not.
        if (hasRawBytes(folder))
            return; // the profile layer opens files by names Qt can encode
        const QString settingsFile = folder + QStringLiteral("kelvane.ini");
        if (before == QLatin1String("file")) {
            KELVANE_VERIFY_THROWS_NAMING(
                TProfile(settingsFile).WriteInteger("Options", "Width", 800), settingsFile);
        } else {
            TProfile(settingsFile).WriteInteger("Options", "Width", 800);
            QCOMPARE(TProfile(settingsFile).ReadInteger("Options", "Width", 0), 800);
        }
    }

    void writableFolder_data()
    {
        QTest::addColumn<QString>("kind"); // folder, file, none
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("needsUser"); // root may write everywhere: run as nobody

        QTest::newRow("own folder") << "folder" << 0700 << true << false;
        QTest::newRow("missing") << "none" << 0 << false << false;
        QTest::newRow("a file") << "file" << 0 << false << false;
        QTest::newRow("read-only folder, as in /usr/bin") << "folder" << 0555 << false << true;
        QTest::newRow("writable but not searchable") << "folder" << 0600 << false << true;
    }
    void writableFolder()
    {
        QFETCH(QString, kind);
        QFETCH(int, mode);
        QFETCH(bool, writable);
        QFETCH(bool, needsUser);

        if (needsUser)
            KELVANE_RUN_AS_NOBODY();
        const QString path = TScratch::folder(QStringLiteral("writable")) + QStringLiteral("bin");
        if (kind == QLatin1String("folder"))
            QVERIFY(makeFolder(path, mode_t(mode)));
        else if (kind == QLatin1String("file"))
            TScratch::writeFile(path, "x");

        const bool result = isWritableFolder(path);
        const QString folder
            = settingsFolder(path, TScratch::folder(QStringLiteral("writable-config")));
        if (kind == QLatin1String("folder"))
            ::chmod(fileNameBytes(path).constData(), 0700); // so the scratch folder can go
        QCOMPARE(result, writable);
        QCOMPARE(folder == path + QLatin1Char('/'), writable);
    }

    // An installed program keeps each user's settings in their home, root's too, although
    // root may write into the system's program folders.
    void systemProgramFoldersAreNeverUsed_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("/usr/bin") << QStringLiteral("/usr/bin/");
        QTest::newRow("/usr/local/bin") << QStringLiteral("/usr/local/bin/");
        QTest::newRow("/bin, without a slash") << QStringLiteral("/bin");
        QTest::newRow("/usr/bin by a longer way") << QStringLiteral("/usr/share/../bin/");
    }
    void systemProgramFoldersAreNeverUsed()
    {
        QFETCH(QString, folder);
        if (!QFileInfo(folder).isDir())
            QSKIP("this system has no such folder");
        QVERIFY(isSharedProgramFolder(folder));
        const QString configHome = TScratch::folder(QStringLiteral("system-config"));
        QCOMPARE(settingsFolder(folder, configHome), configHome + QStringLiteral("kelvane/"));
        QVERIFY(!isSharedProgramFolder(TScratch::folder(QStringLiteral("portable"))));
    }

    void processFolder()
    {
        // The program's own folder when it may be written to, as a build tree may; else the
        // config home the test runner set up inside the scratch folder.
        const QString program = QCoreApplication::applicationDirPath() + QLatin1Char('/');
        const QString expected = isWritableFolder(program)
            ? program
            : qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/kelvane/");
        QCOMPARE(settingsFolder(), expected);
    }
};

QTEST_GUILESS_MAIN(TestSettingsFolder)
#include "tst_settingsfolder.moc"
