// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/filename.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Checks that a file name made of arbitrary bytes survives being carried in a QString, and that
// the functions taking such a QString reach the right entry on disk. The pure conversions come
// first; the later tests create real folders, files and links below the current folder, so they
// need a working folder they can write to.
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
        // E2 96 opens a three-byte sequence whose last byte is absent, so both bytes must be kept
        // as they are.
        QTest::newRow("cut sequence at the end") << QByteArray("a\xE2\x96") << true;
        // A lax decoder would read C0 AF as 0x2F, a slash, and the name would turn into a path
        // with a folder in it.
        QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF"
                                                      "b")
                                        << true;
        // These bytes would decode to U+D800, half of a surrogate pair, which UTF-8 does not
        // allow.
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << true;
        // Would decode to 0x110000, one past the last Unicode character.
        QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << true;
        QTest::newRow("four-byte character") << QByteArray("\xF0\x9F\x98\x80.txt") << false;
        // In rising order no lead byte is followed by a continuation byte (C2 is followed by C3),
        // so none of the 128 bytes forms valid UTF-8.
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
        // The last character before the extension is a surrogate pair in the QString; it is
        // ordinary text and must not be reported as raw bytes.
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
        // Here "x" and the ".." after it cancel out, and the doubled slash counts as one.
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
        // Taken before the change of folder, while the path is still the one the test was started
        // in; it is needed for the way back and for "<up>".
        const QByteArray up = QFile::encodeName(QDir::currentPath());
        const QByteArray folder = up + "/r\xE9pertoire";
        // The rows share this folder and none removes it, so from the second row on mkdir fails
        // with EEXIST, which is fine.
        QVERIFY(::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST);
        QVERIFY(::chdir(folder.constData()) == 0);
        const QString absolute = absoluteFileName(fileNameFromBytes(name));
        // Back before comparing: a failed QCOMPARE leaves the method at once, and the next row
        // would then start inside the folder and take it for "up".
        QVERIFY(::chdir(up.constData()) == 0);
        // For example, "<up>/a.nfo" becomes the starting folder plus "/a.nfo", without the folder
        // entered above.
        QCOMPARE(fileNameBytes(absolute), expected.replace("<cwd>", folder).replace("<up>", up));
    }

    // What stands at a name that is not UTF-8: whether it exists, and what deleting it does.
    void existsAndRemove_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<bool>("exists"); // links followed
        QTest::addColumn<bool>("present"); // links not followed
        QTest::addColumn<bool>("removed"); // removeFile's answer
        QTest::addColumn<bool>("gone"); // nothing at the name afterwards
        QTest::newRow("file") << QByteArray("file") << true << true << true << true;
        // removeFile answers whether the name is free afterwards, not whether it deleted
        // something, so a name with nothing there counts as removed.
        QTest::newRow("nothing") << QByteArray("nothing") << false << false << true << true;
        // A folder is refused even when empty, and it must still be there afterwards.
        QTest::newRow("folder") << QByteArray("folder") << true << true << false << false;
        QTest::newRow("link to a file") << QByteArray("link") << true << true << true << true;
        // The two ways of looking differ only here: following the link finds nothing, but the link
        // itself is present and can be removed.
        QTest::newRow("link to nothing") << QByteArray("dangling") << false << true << true << true;
    }
    void existsAndRemove()
    {
        QFETCH(QByteArray, kind);
        QFETCH(bool, exists);
        QFETCH(bool, present);
        QFETCH(bool, removed);
        QFETCH(bool, gone);
        // The kind is part of the folder's name, so each row works in its own folder and leftovers
        // of one cannot change another's result.
        const QByteArray folder = QFile::encodeName(QDir::currentPath()) + "/caf\xE9 " + kind;
        QVERIFY(::mkdir(folder.constData(), 0700) == 0);
        const QByteArray name = folder + "/\xE9t\xE9.nfo";
        const QByteArray target = folder + "/target";
        // If creat fails it returns -1, and close(-1) fails as well, so one check covers both
        // calls. For a link the file is made at the target, not at the name.
        if (kind == "file" || kind == "link")
            QVERIFY(::close(::creat((kind == "file" ? name : target).constData(), 0600)) == 0);
        if (kind == "folder")
            QVERIFY(::mkdir(name.constData(), 0700) == 0);
        // For "dangling" the target was never created, which is what makes the link lead nowhere.
        if (kind == "link" || kind == "dangling")
            QVERIFY(::symlink(target.constData(), name.constData()) == 0);

        // Both existence checks must run before removeFile, which changes what they would find.
        QCOMPARE(fileExists(fileNameFromBytes(name)), exists);
        QCOMPARE(fileExists(fileNameFromBytes(name), TLinks::NotFollowed), present);
        QCOMPARE(removeFile(fileNameFromBytes(name)), removed);
        struct stat info
        {
        };
        // lstat looks at the link itself; stat would report a dangling link as gone even if it had
        // been left in place.
        QCOMPARE(::lstat(name.constData(), &info) != 0, gone);
        // A link goes, not what it leads to.
        QCOMPARE(::lstat(target.constData(), &info) == 0, kind == "link");
    }
};

QTEST_GUILESS_MAIN(TestFileName)
#include "tst_filename.moc"
