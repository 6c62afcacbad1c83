// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mKelvane.h"
#include "app/textarea/textarea.h"
#include "common/scratch.h"
#include "font/nfofont.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QTest>

#include <memory>
#include <sys/stat.h>

namespace {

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
    bool inSection = false;
    for (QByteArray line : file.readAll().split('\n')) {
        line = line.trimmed();
        if (line.startsWith('['))
            inSection = line == "[InstanceCount]";
        else if (inSection && line.startsWith("Instances="))
            return line.mid(int(sizeof "Instances=") - 1);
    }
    return QByteArrayLiteral("(none)");
}

bool exists(const QString &path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A plain file (not a link) that nobody may write to.
bool isReadOnlyPlainFile(const QString &path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)
        && (st.st_mode & 0222) == 0;
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                               | QDir::NoDotAndDotDot);
}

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
        const int room = length - int(path.size()) - 1;
        const int nameLength = room > 200 ? 100 : room;
        if (nameLength < 1)
            return QString();
        path += QString(nameLength, QLatin1Char('a' + part++ % 26)) + QLatin1Char('/');
    }
    return path.size() == length && QDir().mkpath(path) ? path : QString();
}

} // namespace

class TestFontInstall : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { unregisterNfoFont(); }

    void counterCases_data()
    {
        QTest::addColumn<QByteArray>("counterBefore"); // null: no counter file
        QTest::addColumn<QString>("fontBefore"); // none, stale, running, link
        QTest::addColumn<bool>("deleteCounterWhileRunning");
        QTest::addColumn<QByteArray>("countAfterStart");
        QTest::addColumn<bool>("extracted");
        QTest::addColumn<bool>("lastAtClose");
        QTest::addColumn<QByteArray>("countAfterClose"); // null: both files gone

        const QByteArray none;
        QTest::newRow("clean folder")
            << none << "none" << false << QByteArray("1") << true << true << none;
        QTest::newRow("counter empty")
            << QByteArray("") << "none" << false << QByteArray("1") << true << true << none;
        QTest::newRow("counter lacks the key")
            << QByteArray("[InstanceCount]\r\nOther=5\r\n") << "none" << false << QByteArray("1")
            << true << true << none;
        QTest::newRow("counter holds 0")
            << QByteArray("[InstanceCount]\r\nInstances=0\r\n") << "none" << false
            << QByteArray("1") << true << true << none;
        QTest::newRow("second instance")
            << QByteArray("[InstanceCount]\r\nInstances=1\r\n") << "running" << false
            << QByteArray("2") << false << false << QByteArray("1");
        QTest::newRow("counter holds -3")
            << QByteArray("[InstanceCount]\r\nInstances=-3\r\n") << "none" << false
            << QByteArray("-2") << false << true << none;
        QTest::newRow("counter deleted while running")
            << none << "none" << true << QByteArray("1") << true << true << none;
        QTest::newRow("leftover read-only font, no counter")
            << none << "stale" << false << QByteArray("1") << true << true << none;
        QTest::newRow("font name is a link")
            << none << "link" << false << QByteArray("1") << true << true << none;
    }
    void counterCases()
    {
        QFETCH(QByteArray, counterBefore);
        QFETCH(QString, fontBefore);
        QFETCH(bool, deleteCounterWhileRunning);
        QFETCH(QByteArray, countAfterStart);
        QFETCH(bool, extracted);
        QFETCH(bool, lastAtClose);
        QFETCH(QByteArray, countAfterClose);

        const QString temp = TScratch::folder(QStringLiteral("counter"));
        const QString outside
            = TScratch::folder(QStringLiteral("counter-outside")) + QStringLiteral("target");
        const QString fontFile = temp + kFontName;
        const QString counterFile = temp + kCounterName;
        if (!counterBefore.isNull())
            TScratch::writeFile(counterFile, counterBefore);
        const QByteArray foreign = QByteArrayLiteral("not this program's font\0\r\n\xFF");
        if (fontBefore == QLatin1String("stale") || fontBefore == QLatin1String("running")) {
            TScratch::writeFile(fontFile, foreign);
            QVERIFY(QFile::setPermissions(fontFile, QFile::ReadOwner | QFile::ReadGroup));
        } else if (fontBefore == QLatin1String("link")) {
            TScratch::writeFile(outside, foreign);
            QVERIFY(QFile::link(outside, fontFile));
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
            QCOMPARE(TScratch::readFile(fontFile),
                     fontBefore == QLatin1String("none") ? QByteArray() : foreign);
        }
        if (fontBefore == QLatin1String("link"))
            QCOMPARE(TScratch::readFile(outside), foreign);
        QCOMPARE(displayFamily(), nfoFontFaceName());

        if (deleteCounterWhileRunning)
            QVERIFY(QFile::remove(counterFile));

        QString failure;
        QCOMPARE(releaseNfoFont(fontFile, counterFile, failure), lastAtClose);
        QCOMPARE(failure, QString());
        QCOMPARE(storedCount(counterFile), countAfterClose);
        if (lastAtClose) {
            QCOMPARE(entries(temp), QStringList());
            QVERIFY(displayFamily() != nfoFontFaceName());
        } else {
            QCOMPARE(entries(temp), QStringList({kFontName, kCounterName}));
            QCOMPARE(TScratch::readFile(fontFile), foreign);
        }
        if (fontBefore == QLatin1String("link"))
            QCOMPARE(TScratch::readFile(outside), foreign);
    }

    void startFailures_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("resource");
        QTest::addColumn<bool>("counted");
        QTest::addColumn<QString>("named"); // what the message must name

        QTest::newRow("temporary folder is a file")
            << "folder is a file" << kResource << false << "counter";
        QTest::newRow("counter name is a folder")
            << "counter is a folder" << kResource << false << "counter";
        QTest::newRow("font name is a folder") << "font is a folder" << kResource << true << "font";
        QTest::newRow("resource missing") << "none"
                                          << "NOSUCHFONT" << true << "NOSUCHFONT";
    }
    void startFailures()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, resource);
        QFETCH(bool, counted);
        QFETCH(QString, named);

        QString temp = TScratch::folder(QStringLiteral("failures"));
        if (obstacle == QLatin1String("folder is a file")) {
            // Root writes anywhere, but not below a plain file.
            TScratch::writeFile(temp + QStringLiteral("plain"), "x");
            temp += QStringLiteral("plain/");
        } else if (obstacle == QLatin1String("counter is a folder")) {
            QVERIFY(QDir().mkdir(temp + kCounterName));
        } else if (obstacle == QLatin1String("font is a folder")) {
            QVERIFY(QDir().mkdir(temp + kFontName));
        }
        const QString fontFile = temp + kFontName;
        const QString counterFile = temp + kCounterName;

        bool wasCounted = false;
        try {
            installNfoFont(fontFile, counterFile, resource, wasCounted);
            QFAIL("the start should have failed");
        } catch (const TKelvaneError &error) {
            const QString expected = named == QLatin1String("counter") ? counterFile
                : named == QLatin1String("font")                       ? fontFile
                                                                       : named;
            QVERIFY2(error.message().contains(expected), qPrintable(error.message()));
        }
        QCOMPARE(wasCounted, counted);
        if (counted) {
            QCOMPARE(storedCount(counterFile), QByteArray("1"));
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

    void twoWindowsShareTheFont()
    {
        const TKelvaneFolders folders {TScratch::folder(QStringLiteral("program")),
                                       TScratch::folder(QStringLiteral("temp"))};
        const QString counterFile = folders.tempFolder + kCounterName;
        const QString fontFile = folders.tempFolder + kFontName;
        const QString styleBackup = folders.programFolder + QStringLiteral("kelvanecolors.ini.bak");
        TScratch::writeFile(styleBackup, "[Style]\r\nFG=0\r\nBG=0\r\n");

        auto first = std::make_unique<TKelvane>(folders);
        QCOMPARE(storedCount(counterFile), QByteArray("1"));
        QCOMPARE(TScratch::readFile(fontFile), nfoFontResource(kResource));
        QCOMPARE(QFontInfo(first->textArea()->font()).family(), nfoFontFaceName());

        auto second = std::make_unique<TKelvane>(folders);
        QCOMPARE(storedCount(counterFile), QByteArray("2"));
        QCOMPARE(QFontInfo(second->textArea()->font()).family(), nfoFontFaceName());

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

QTEST_MAIN(TestFontInstall)
#include "tst_fontinstall.moc"
