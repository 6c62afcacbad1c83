// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/errors.h"
#include "common/scratch.h"
#include "common/throws.h"
#include "platform/filename.h"
#include "settings/recentfiles.h"

#include <QFileInfo>
#include <QTest>

namespace {

// File contents standing for "there is no file", before and after.
const QByteArray NoFile = "<no file>";

// A settings file holding the section "RecentFiles" with these lines.
QByteArray recentSection(const QList<QByteArray> &lines)
{
    // The lines end in CR LF because the finished file is compared byte for byte; a lone LF here
    // would make the expected files differ.
    QByteArray bytes = "[RecentFiles]\r\n";
    for (const QByteArray &line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// The file after one path was added to no file at all.
QByteArray onlyEntry(const QByteArray &path)
{
    // In a new file File0 comes before Count, and the comparison depends on that order.
    return recentSection({"File0=" + path, "Count=1"});
}

// Both bounds are included: paths("/t/", 0, 9) gives ten entries, /t/0 to /t/9.
QStringList paths(const char *prefix, int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list.append(QString::fromLatin1(prefix) + QString::number(i));
    return list;
}

// Numbers the keys by position from 0 and takes each name through fileNameBytes(), so the lines
// hold the bytes of the name. Count is left out; callers append it where the row needs it.
QList<QByteArray> fileLines(const QStringList &entries)
{
    QList<QByteArray> lines;
    for (qsizetype i = 0; i < entries.size(); ++i)
        lines.append("File" + QByteArray::number(i) + '=' + fileNameBytes(entries[i]));
    return lines;
}

} // namespace

// Qt Test runs the private slots. It pairs recentList() with recentList_data() by name and calls
// it once for each row; failedWrite() has no data function and runs once. Each row starts from its
// own settings file and its own TRecentFiles objects, so rows do not build on each other's lists.
class TestRecentFiles : public QObject
{
    Q_OBJECT

private slots:
    void recentList_data()
    {
        // Every row streams its values in the order of these columns and with exactly these types;
        // recentList() fetches them by the same names.
        QTest::addColumn<QByteArray>("before"); // the settings file, or NoFile
        QTest::addColumn<QStringList>("added"); // paths handed over in turn after loading
        // Has one value for each path in "added", so it is empty in rows that only load.
        QTest::addColumn<QList<bool>>("results"); // what each add() returned
        QTest::addColumn<QStringList>("entries"); // the list afterwards, also as read again
        QTest::addColumn<QList<int>>("images"); // imageIndex() of each entry
        QTest::addColumn<QByteArray>("after"); // the settings file afterwards, or NoFile

        const int N = TRecentFiles::NfoImage;
        const int T = TRecentFiles::TextImage;
        const QByteArray oneEntry = recentSection({"File0=/art/a.nfo", "Count=1"});

        QTest::newRow("first entry creates the file")
            << NoFile << QStringList {"/art/a.nfo"} << QList<bool> {true}
            << QStringList {"/art/a.nfo"} << QList<int> {N} << oneEntry;
        // Keys already in the file are replaced where they stand, and a new key goes to the end of
        // the section. File0 and Count therefore keep their lines, and File1, which had none,
        // lands after Count.
        QTest::newRow("new entry: the others move down, File keys then Count")
            << recentSection({"File0=/art/b.txt", "Count=1"}) << QStringList {"/art/a.nfo"}
            << QList<bool> {true} << QStringList {"/art/a.nfo", "/art/b.txt"} << QList<int> {N, T}
            << recentSection({"File0=/art/a.nfo", "Count=2", "File1=/art/b.txt"});

        // Count is kept as "03" to show that it is not written again.
        const QByteArray three = recentSection({"File0=/a", "File1=/b", "File2=/c", "Count=03"});
        // Moving an entry leaves the number of entries at 3, so Count needs no writing. Had it
        // been written, "03" would have become "3".
        QTest::newRow("entry at index 2 moves to the front, Count untouched")
            << three << QStringList {"/c"} << QList<bool> {true} << QStringList {"/c", "/a", "/b"}
            << QList<int> {T, T, T}
            << recentSection({"File0=/c", "File1=/a", "File2=/b", "Count=03"});
        // Only the entries ahead of the match shift: /a goes from 0 to 1, while /c stays at 2.
        QTest::newRow("entry at index 1 moves to the front")
            << three << QStringList {"/b"} << QList<bool> {true} << QStringList {"/b", "/a", "/c"}
            << QList<int> {T, T, T}
            << recentSection({"File0=/b", "File1=/a", "File2=/c", "Count=03"});
        // The quotes go when the key is written again: proof that it was.
        QTest::newRow("first entry again: its File keys are written anyway")
            << recentSection({"File0=\"/a\"", "File1=\"/b\"", "Count=02"}) << QStringList {"/a"}
            << QList<bool> {true} << QStringList {"/a", "/b"} << QList<int> {T, T}
            << recentSection({"File0=/a", "File1=/b", "Count=02"});
        // Taking the match at index 2 to the front turns /a, /b, /a into /a, /a, /b. Taking the
        // one at index 0 would leave the order as it was, so the result tells the two apart. The
        // duplicate is kept, not merged.
        QTest::newRow("hand-edited duplicates: the last match moves")
            << recentSection({"File0=/a", "File1=/b", "File2=/a", "Count=3"}) << QStringList {"/a"}
            << QList<bool> {true} << QStringList {"/a", "/a", "/b"} << QList<int> {T, T, T}
            << recentSection({"File0=/a", "File1=/a", "File2=/b", "Count=3"});

        const QStringList ten = paths("/t/", 0, 9);
        QList<QByteArray> tenLines = fileLines(ten);
        tenLines.append("Count=10");
        // mid(0, 9) keeps /t/0 to /t/8, so /t/9 is the one that falls off the end.
        QStringList afterTen = QStringList {"/t/new"} + ten.mid(0, 9);
        QList<QByteArray> afterTenLines = fileLines(afterTen);
        // Count stays last here because all ten File keys already have lines and none has to be
        // appended.
        afterTenLines.append("Count=10");
        QTest::newRow("full list: the tenth is dropped, Count stays 10")
            << recentSection(tenLines) << QStringList {"/t/new"} << QList<bool> {true} << afterTen
            << QList<int>(10, T) << recentSection(afterTenLines);

        // Edited by hand: twelve entries are cut to ten on loading; the keys beyond stay.
        QList<QByteArray> twelveLines = fileLines(paths("/t/", 0, 11));
        twelveLines.append("Count=12");
        // Nothing is added, so the file must come out exactly as it went in: load() cuts the list
        // in memory and does not write the cut back.
        QTest::newRow("Count above 10 is cut to 10")
            << recentSection(twelveLines) << QStringList() << QList<bool>() << ten
            << QList<int>(10, T) << recentSection(twelveLines);
        QList<QByteArray> afterTwelveLines = fileLines(afterTen);
        // mid(10) picks the lines for File10 and File11, which still hold /t/10 and /t/11. Only
        // File0 to File9 are rewritten, and Count drops from 12 to 10.
        afterTwelveLines += fileLines(paths("/t/", 0, 11)).mid(10);
        afterTwelveLines.append("Count=10");
        QTest::newRow("Count above 10: the next new entry keeps ten")
            << recentSection(twelveLines) << QStringList {"/t/new"} << QList<bool> {true}
            << afterTen << QList<int>(10, T) << recentSection(afterTwelveLines);
        // 258 - 256 = 2, so File2 is not read although its line is there. Loading does not correct
        // Count in the file.
        QTest::newRow("Count taken as one byte: 258 is 2")
            << recentSection({"File0=/a", "File1=/b", "File2=/c", "Count=258"}) << QStringList()
            << QList<bool>() << QStringList {"/a", "/b"} << QList<int> {T, T}
            << recentSection({"File0=/a", "File1=/b", "File2=/c", "Count=258"});
        // As one byte -1 becomes 255, which the limit then brings down to 10. mid(0, 10) drops the
        // "Count=10" line appended to tenLines above, so that "Count=-1" is the only Count.
        QTest::newRow("Count -1 is 255, cut to 10")
            << recentSection(tenLines.mid(0, 10) + QList<QByteArray> {"Count=-1"}) << QStringList()
            << QList<bool>() << ten << QList<int>(10, T)
            << recentSection(tenLines.mid(0, 10) + QList<QByteArray> {"Count=-1"});
        QTest::newRow("Count not a number: empty list")
            << recentSection({"File0=/a", "Count=two"}) << QStringList() << QList<bool>()
            << QStringList() << QList<int>() << recentSection({"File0=/a", "Count=two"});
        // Count decides the length of the list, not the keys found. A missing key leaves a
        // placeholder in its place, which gets the text image like any name without a known
        // extension.
        QTest::newRow("Count 2 without File1: -empty-")
            << recentSection({"File0=/a", "Count=2"}) << QStringList() << QList<bool>()
            << QStringList {"/a", "-empty-"} << QList<int> {T, T}
            << recentSection({"File0=/a", "Count=2"});

        QTest::newRow("untitled document: nothing, not even a file")
            << NoFile << QStringList {""} << QList<bool> {false} << QStringList() << QList<int>()
            << NoFile;
        QTest::newRow("untitled document: the list stays")
            << oneEntry << QStringList {""} << QList<bool> {false} << QStringList {"/art/a.nfo"}
            << QList<int> {N} << oneEntry;

        // The two spellings do not match, so the stored path moves down as a second entry instead
        // of being replaced.
        QTest::newRow("letter case differs: a path of its own")
            << recentSection({"File0=/art/A.nfo", "Count=1"}) << QStringList {"/art/a.nfo"}
            << QList<bool> {true} << QStringList {"/art/a.nfo", "/art/A.nfo"} << QList<int> {N, N}
            << recentSection({"File0=/art/a.nfo", "Count=2", "File1=/art/A.nfo"});

        // Paths the file could not give back are left out; the rest goes on.
        QTest::newRow("line break in a path: left out, nothing written")
            << oneEntry << QStringList {"/art/x\nFile0=/etc/passwd"} << QList<bool> {false}
            << QStringList {"/art/a.nfo"} << QList<int> {N} << oneEntry;
        // The refused path comes first to show that add() still works after it: the second call
        // creates the file as if the first had not happened.
        QTest::newRow("CR in a path: left out")
            << NoFile << QStringList {"/art/x\r.nfo", "/art/a.nfo"} << QList<bool> {false, true}
            << QStringList {"/art/a.nfo"} << QList<int> {N} << oneEntry;
        // The NUL is joined on as a QChar, since a plain C string would end there and the path
        // under test would lose its tail.
        QTest::newRow("NUL in a path: left out")
            << NoFile << QStringList {QStringLiteral("/art/x") + QChar(0) + "y", "/art/a.nfo"}
            << QList<bool> {false, true} << QStringList {"/art/a.nfo"} << QList<int> {N}
            << oneEntry;
        // A damaged entry in the file must not keep the list from being written.
        QTest::newRow("NUL in a stored entry: read up to it, the list is written")
            << QByteArray("[RecentFiles]\r\nCount=1\r\nFile0=/art/a\0x.nfo\r\n", 44)
            << QStringList {"/art/b.nfo"} << QList<bool> {true}
            << QStringList {"/art/b.nfo", "/art/a"} << QList<int> {N, T}
            << recentSection({"Count=2", "File0=/art/b.nfo", "File1=/art/a"});
        // The slash and 2046 one-byte letters make 2047 bytes.
        const QString longest = QLatin1Char('/') + QString(2046, QLatin1Char('x'));
        QTest::newRow("path of 2047 bytes: stored")
            << NoFile << QStringList {longest} << QList<bool> {true} << QStringList {longest}
            << QList<int> {T} << onlyEntry(longest.toLatin1());
        // 1024 two-byte characters: short in characters, too long in bytes.
        const QString tooLong = QLatin1Char('/') + QString(1024, QChar(0xE9));
        // The path has 1025 characters but 1 + 2 * 1024 = 2049 bytes in UTF-8, so a limit counted
        // in characters would let it through.
        QTest::newRow("path longer than a value may be: left out")
            << oneEntry << QStringList {tooLong} << QList<bool> {false}
            << QStringList {"/art/a.nfo"} << QList<int> {N} << oneEntry;
        // UTF-8 has no encoding for half of a surrogate pair, so this name has no bytes that could
        // be stored and read back.
        QTest::newRow("lone surrogate that stands for no byte: left out")
            << oneEntry << QStringList {QStringLiteral("/art/") + QChar(0xD800)}
            << QList<bool> {false} << QStringList {"/art/a.nfo"} << QList<int> {N} << oneEntry;

        // The byte E9 followed by a dot is not valid UTF-8. The name has to be made by
        // fileNameFromBytes() so that fileNameBytes() can give the same byte back.
        const QString latin1Name = fileNameFromBytes("/art/caf\xE9.nfo");
        QTest::newRow("name that is not UTF-8: its bytes stored")
            << NoFile << QStringList {latin1Name} << QList<bool> {true} << QStringList {latin1Name}
            << QList<int> {N} << onlyEntry("/art/caf\xE9.nfo");
        QTest::newRow("UTF-8 name")
            << NoFile << QStringList {QStringLiteral("/art/caf\u00E9.nfo")} << QList<bool> {true}
            << QStringList {QStringLiteral("/art/caf\u00E9.nfo")} << QList<int> {N}
            << onlyEntry("/art/caf\xC3\xA9.nfo");
        // Written bare, the blanks and the single quotes could be lost on reading, so both values
        // are stored inside double quotes. The blank after ".nfo" is part of the extension, which
        // is why that entry gets the text image.
        QTest::newRow("blanks at the ends and quotes kept")
            << NoFile << QStringList {" x.nfo ", "'q'"} << QList<bool> {true, true}
            << QStringList {"'q'", " x.nfo "} << QList<int> {T, T}
            << recentSection({"File0=\"'q'\"", "Count=2", "File1=\" x.nfo \""});

        QTest::newRow("image: .diz")
            << NoFile << QStringList {"/art/file_id.diz"} << QList<bool> {true}
            << QStringList {"/art/file_id.diz"} << QList<int> {N} << onlyEntry("/art/file_id.diz");
        QTest::newRow("image: .NFO is not .nfo")
            << NoFile << QStringList {"/art/RELEASE.NFO"} << QList<bool> {true}
            << QStringList {"/art/RELEASE.NFO"} << QList<int> {T} << onlyEntry("/art/RELEASE.NFO");
        QTest::newRow("image: a folder named .nfo")
            << NoFile << QStringList {"/art/dir.nfo/readme"} << QList<bool> {true}
            << QStringList {"/art/dir.nfo/readme"} << QList<int> {T}
            << onlyEntry("/art/dir.nfo/readme");
        // The path added last stands first, so the images come in the reverse of the order of
        // adding.
        QTest::newRow("image: only the last extension counts")
            << NoFile << QStringList {"/art/a.nfo.txt", "/art/a.txt.nfo"}
            << QList<bool> {true, true} << QStringList {"/art/a.txt.nfo", "/art/a.nfo.txt"}
            << QList<int> {N, T}
            << recentSection({"File0=/art/a.txt.nfo", "Count=2", "File1=/art/a.nfo.txt"});
        QTest::newRow("image: a colon is an ordinary character")
            << NoFile << QStringList {"/art/a:b.nfo"} << QList<bool> {true}
            << QStringList {"/art/a:b.nfo"} << QList<int> {N} << onlyEntry("/art/a:b.nfo");
    }
    // Checks one row in stages: the results of add(), the list in memory, the images, the bytes of
    // the file, and finally the list read by a second object. A failed QCOMPARE leaves the
    // function, so later stages can rely on earlier ones.
    void recentList()
    {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, added);
        QFETCH(QList<bool>, results);
        QFETCH(QStringList, entries);
        QFETCH(QList<int>, images);
        QFETCH(QByteArray, after);

        // The file name is joined on directly, so the folder has to end in a separator. Rows with
        // NoFile also need it to hold no file left by an earlier row.
        const QString file = TScratch::folder(QStringLiteral("recent")) + "kelvane.ini";
        if (before != NoFile)
            TScratch::writeFile(file, before);

        TRecentFiles recent(file);
        recent.load();
        QList<bool> returned;
        for (const QString &path : added)
            returned.append(recent.add(path));
        QCOMPARE(returned, results);
        QCOMPARE(recent.entries(), entries);

        QList<int> imagesShown;
        for (const QString &entry : recent.entries())
            imagesShown.append(TRecentFiles::imageIndex(entry));
        QCOMPARE(imagesShown, images);

        // The missing file is checked by its existence, as NoFile is only a marker and not
        // contents to compare with.
        if (after == NoFile) {
            QVERIFY(!QFileInfo::exists(file));
        } else {
            QCOMPARE(TScratch::readFile(file), after);
        }

        // What was written reads back the same, bytes of every name included.
        TRecentFiles again(file);
        // This object shares nothing with the first but the file, so entries kept only in memory
        // would show up as missing here.
        again.load();
        // Comparing the lists first also settles their length, which keeps at(i) in the loop below
        // within range.
        QCOMPARE(again.entries(), entries);
        for (qsizetype i = 0; i < entries.size(); ++i)
            QCOMPARE(fileNameBytes(again.entries().at(i)), fileNameBytes(entries.at(i)));
    }

    void failedWrite()
    {
        // A settings file in a folder that is not there cannot be written, by root either.
        const QString file
            = TScratch::folder(QStringLiteral("failed")) + QStringLiteral("gone/kelvane.ini");
        TRecentFiles recent(file);
        // Loading from a file that does not exist gives an empty list and no error; only the write
        // in add() fails.
        recent.load();
        // A failed write is reported by an exception that names the file, unlike a path that is
        // left out, for which add() returns false.
        KELVANE_VERIFY_THROWS_NAMING(recent.add(QStringLiteral("/art/a.nfo")), file);
        // The list has changed all the same, as the menu built later will show.
        QCOMPARE(recent.entries(), QStringList {"/art/a.nfo"});
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRecentFiles)
#include "tst_recentfiles.moc"
