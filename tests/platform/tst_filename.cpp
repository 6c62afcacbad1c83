// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/filename.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

class TestFileName : public QObject
{
    Q_OBJECT

private slots:
    void bytesRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("raw"); // holds bytes that are not UTF-8
        QTest::newRow("ascii") << QByteArray("/tmp/release.nfo") << false;
        QTest::newRow("utf-8") << QByteArray("/tmp/caf\xC3\xA9 \xE2\x96\x88.nfo") << false;
        QTest::newRow("latin-1 byte") << QByteArray("/tmp/caf\xE9.nfo") << true;
        QTest::newRow("cp437 bytes") << QByteArray("\xDB\xB2\xB1\xB0.diz") << true;
        QTest::newRow("cut sequence at the end") << QByteArray("a\xE2\x96") << true;
        QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF" "b") << true;
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << true;
        QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << true;
        QTest::newRow("four-byte character") << QByteArray("\xF0\x9F\x98\x80.txt") << false;
        QTest::newRow("every high byte") << [] {
            QByteArray all;
            for (int b = 0x80; b < 0x100; ++b)
                all.append(char(b));
            return all;
        }() << true;
    }

    void bytesRoundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, raw);
        const QString name = fileNameFromBytes(bytes);
        QCOMPARE(fileNameBytes(name), bytes);
        QCOMPARE(hasRawBytes(name), raw);
    }

    // Names from Qt (dialogs, typed text) are ordinary Unicode and become UTF-8.
    void validNamesAreUtf8()
    {
        const QString name = QStringLiteral("/tmp/caf\u00E9 \u2588\U0001F600.nfo");
        QCOMPARE(fileNameBytes(name), name.toUtf8());
        QCOMPARE(fileNameFromBytes(name.toUtf8()), name);
        QVERIFY(!hasRawBytes(name));
    }

    // "<cwd>" stands for the current folder, whose own name is not UTF-8.
    void absoluteNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("absolute") << QByteArray("/tmp/a.nfo") << QByteArray("/tmp/a.nfo");
        QTest::newRow("absolute with . and ..")
            << QByteArray("/tmp/./x//../a.nfo") << QByteArray("/tmp/a.nfo");
        QTest::newRow("relative") << QByteArray("a.nfo") << QByteArray("<cwd>/a.nfo");
        QTest::newRow("relative, not UTF-8")
            << QByteArray("sub/caf\xE9.nfo") << QByteArray("<cwd>/sub/caf\xE9.nfo");
        QTest::newRow("relative, up a folder")
            << QByteArray("../a.nfo") << QByteArray("<up>/a.nfo");
    }
    void absoluteNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, expected);
        const QByteArray up = QFile::encodeName(QDir::currentPath());
        const QByteArray folder = up + "/r\xE9pertoire";
        QVERIFY(::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST);
        QVERIFY(::chdir(folder.constData()) == 0);
        const QString absolute = absoluteFileName(fileNameFromBytes(name));
        QVERIFY(::chdir(up.constData()) == 0);
        QCOMPARE(fileNameBytes(absolute), expected.replace("<cwd>", folder).replace("<up>", up));
    }
};

QTEST_GUILESS_MAIN(TestFileName)
#include "tst_filename.moc"
