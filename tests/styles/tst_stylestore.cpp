// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/stylestore.h"

#include "base/errors.h"
#include "common/asuser.h"
#include "common/filesizelimit.h"
#include "common/scratch.h"
#include "common/throws.h"
#include "platform/filename.h"
#include "settings/profile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

// Tests the store that keeps color styles in an INI file, one section per style, together with its
// single backup and the starter styles of a first start. Most tests put bytes into a scratch
// folder, let a TStyleStore load, save, remove or undo there, and then compare the style file, the
// backup and the list in memory with what the row expects. Changes are written as short text
// steps, so one table can describe a whole series of them. After a change, the list in memory is
// also checked against a second store that reads the same folder afresh. The store reports
// failures by exceptions, which the tests turn into message texts.
Q_DECLARE_METATYPE(TColorStyle)

char *toString(const TColorStyle &style)
{
    // QCOMPARE finds this overload through the argument's type and prints its result on a
    // mismatch. The caller frees the returned array, so it has to come from QTest::toString().
    // Latin-1 turns each byte of the name into one character, so high bytes do not get lost in the
    // output.
    return QTest::toString(QStringLiteral("{\"%1\", %2, %3}")
                               .arg(QString::fromLatin1(style.Name))
                               .arg(style.Foreground)
                               .arg(style.Background));
}

namespace {

// A file state in the tables: its bytes, or this for no file at all.
const QByteArray NoFile = QByteArrayLiteral("<no file>");

// Spelled out here and not taken from the store, so a changed file name in the store makes these
// tests fail.
const QString StyleFile = QStringLiteral("kelvanecolors.ini");
const QString BackupFile = QStringLiteral("kelvanecolors.ini.bak");

// 38 bytes: 7 for the section line and 6 for each key line, twice. The limits in
// writeFailures_data() build on these sizes.
const QByteArray TwoStyles = QByteArrayLiteral("[one]\r\nFG=1\r\nBG=1\r\n"
                                               "[two]\r\nFG=2\r\nBG=2\r\n");
// 21 bytes, exactly what the step "save three 3 3" appends to a file with CR LF line ends.
const QByteArray ThreeSection = QByteArrayLiteral("[three]\r\nFG=3\r\nBG=3\r\n");
const QByteArray OldBackup = QByteArrayLiteral("[old]\r\n");

// A style as a loaded list holds it: the name filled up to 14 bytes.
TColorStyle listed(const QByteArray &name, qint32 foreground, qint32 background)
{
    // The last argument also cuts: "twenty characters!!!" becomes "twenty charact", and "abc" gets
    // 11 spaces.
    return TColorStyle {name.leftJustified(StyleNameLength, ' ', true), foreground, background};
}

QByteArray fileState(const QString &path)
{
    // Keeps a missing file apart from an empty one, which gives an empty array. Removing the only
    // style leaves the latter.
    return QFileInfo::exists(path) ? TScratch::readFile(path) : NoFile;
}

void setFileState(const QString &path, const QByteArray &state)
{
    // The file may be missing already, so the result of the removal is not looked at.
    if (state == NoFile)
        QFile::remove(path);
    else
        TScratch::writeFile(path, state);
}

// One step of a script: "save NAME FG BG", "remove INDEX", "undo" or "deleteBackup".
void runStep(TStyleStore &store, const QString &step)
{
    // The step is split at single spaces, so a style name in a script cannot contain one.
    // Exceptions of the store pass through to the caller, which writeFailures() relies on. A
    // misspelled step ends the whole run, as otherwise it would pass for a change that did
    // nothing.
    const QStringList words = step.split(QLatin1Char(' '));
    if (words[0] == QLatin1String("save") && words.size() == 4)
        store.save(TColorStyle {words[1].toLatin1(), words[2].toInt(), words[3].toInt()});
    else if (words[0] == QLatin1String("remove") && words.size() == 2)
        store.remove(words[1].toInt());
    else if (step == QLatin1String("undo"))
        store.undo();
    else if (step == QLatin1String("deleteBackup"))
        store.deleteBackup();
    else
        qFatal("unknown step %s", qPrintable(step));
}

QList<TColorStyle> freshlyLoaded(const QString &folder)
{
    // A store of its own shares no list with the one under test, so the result shows what is
    // really on disk.
    TStyleStore store(folder);
    store.load();
    return store.styles();
}

// Besides the two files, a folder must hold nothing: no temporary file of a failed write.
QStringList entries(const QString &folder)
{
    // Hidden and system entries are asked for too, because QDir leaves them out by default and a
    // leftover temporary file could go unnoticed. Sorting by name puts the style file before its
    // backup.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A file state by the bytes of the file's name.
QByteArray rawFileState(const QByteArray &path)
{
    // Calls the system directly with the name's bytes, so the check does not depend on the file
    // name conversion that the store itself uses. lstat() does not follow a symbolic link: a
    // dangling one counts as existing here, while fileState() reports no file.
    struct stat info
    {
    };
    return ::lstat(path.constData(), &info) == 0 ? TScratch::readRawFile(path) : NoFile;
}

// A new empty folder below the current folder, by the bytes of its name, with a trailing "/".
QByteArray rawFolder(const QByteArray &name)
{
    // The trailing slash lets callers append a file name directly.
    const QByteArray folder = QFile::encodeName(QDir::currentPath()) + '/' + name + '/';
    for (const QByteArray &entry : TScratch::rawNames(folder))
        ::unlink((folder + entry).constData());
    // The folder may be there from an earlier row or run. That is fine, since its files were
    // unlinked just before.
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        qFatal("cannot create the scratch folder %s", folder.toPercentEncoding("/").constData());
    return folder;
}

// A row of sequences_data() run in the folder of that name.
void runSequence(const QByteArray &folderName)
{
    // QFETCH reads the row that is running now, so it works in a helper as long as the calling
    // slot's table has these columns. A failed QCOMPARE returns from this helper only, so the
    // callers do nothing after it.
    QFETCH(QByteArray, file);
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, fileAfter);
    QFETCH(QByteArray, backupAfter);

    const QByteArray folder = rawFolder(folderName);
    // The folder is already empty, so a row without a file needs no step here.
    if (file != NoFile)
        TScratch::writeRawFile(folder + StyleFile.toLatin1(), file);
    // From here on the store sees the folder as a QString. The conversion has to lead back to the
    // same bytes, or the store would work in another folder and the raw checks below would fail.
    TStyleStore store(fileNameFromBytes(folder));
    store.load();
    for (const QString &step : steps)
        runStep(store, step);

    QCOMPARE(rawFileState(folder + StyleFile.toLatin1()), fileAfter);
    QCOMPARE(rawFileState(folder + BackupFile.toLatin1()), backupAfter);
    // The store's own answer must agree with the disk, also after an undo or deleteBackup has
    // taken the backup away.
    QCOMPARE(store.hasBackup(), backupAfter != NoFile);
    // The list has to follow the file after the last step without another load() by the caller.
    QCOMPARE(store.styles(), freshlyLoaded(fileNameFromBytes(folder)));
}

} // namespace

// A TStyleStore is made anew in each test or row that needs one, and the scratch folder is filled
// first, so nothing but the folder's contents carries over from one store to the next.
class TestStyleStore : public QObject
{
    Q_OBJECT

private slots:
    // Loading a style file, and saving one style into it (the list is reloaded after it).
    void styleFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<TColorStyle>("saved"); // an empty name: only load
        QTest::addColumn<QList<TColorStyle>>("expected");
        QTest::addColumn<QByteArray>("fileAfter"); // null: not looked at

        // Marks the rows that only load: styleFile() looks at the empty name, and the two zeros
        // are not used.
        const TColorStyle none {QByteArray(), 0, 0};
        QTest::newRow("abc filled up to 14")
            << QByteArray("[abc]\r\nFG=1\r\nBG=2\r\n") << none
            << QList<TColorStyle> {{QByteArray("abc           "), 1, 2}} << QByteArray();
        QTest::newRow("name of 14 taken unchanged")
            << QByteArray("[exactly14chars]\r\nFG=3\r\nBG=4\r\n") << none
            << QList<TColorStyle> {listed("exactly14chars", 3, 4)} << QByteArray();
        // The second section is named as the first one's cut name: its colors must not be
        // taken for the first style.
        QTest::newRow("name of 20 cut, colors under the full name")
            << QByteArray("[twenty characters!!!]\r\nFG=5\r\nBG=6\r\n"
                          "[twenty charact]\r\nFG=7\r\nBG=8\r\n")
            << none
            << QList<TColorStyle> {listed("twenty charact", 5, 6), listed("twenty charact", 7, 8)}
            << QByteArray();
        // 12632256 is 0xC0C0C0, which is 192 for red, green and blue.
        QTest::newRow("no FG gives silver")
            << QByteArray("[a]\r\nBG=3\r\n") << none
            << QList<TColorStyle> {listed("a", 12632256, 3)} << QByteArray();
        QTest::newRow("no BG gives black")
            << QByteArray("[a]\r\nFG=3\r\n") << none << QList<TColorStyle> {listed("a", 3, 0)}
            << QByteArray();
        // The section line alone makes a style. A missing key falls back to its default and does
        // not take the value of the next section.
        QTest::newRow("section without keys")
            << QByteArray("[a]\r\n[b]\r\nFG=1\r\n") << none
            << QList<TColorStyle> {listed("a", 12632256, 0), listed("b", 1, 0)} << QByteArray();
        // Red is the low byte of a stored color, so 0x0000FF is 255 and means red, unlike the
        // usual RRGGBB notation.
        QTest::newRow("FG=0x0000FF is red")
            << QByteArray("[a]\r\nFG=0x0000FF\r\n") << none
            << QList<TColorStyle> {listed("a", 255, 0)} << QByteArray();
        // $FF0000 is 16711680, with 255 in the third byte: blue.
        QTest::newRow("hex BG with $")
            << QByteArray("[a]\r\nBG=$FF0000\r\n") << none
            << QList<TColorStyle> {listed("a", 12632256, 16711680)} << QByteArray();
        // A value counts as a whole or not at all: "12 34" gives the default 0, not 12.
        QTest::newRow("unreadable values give the defaults")
            << QByteArray("[a]\r\nFG=silver\r\nBG=12 34\r\n") << none
            << QList<TColorStyle> {listed("a", 12632256, 0)} << QByteArray();
        // The list is not sorted. Positions in it stand for sections in file order, which remove()
        // depends on.
        QTest::newRow("file order, other keys and comments ignored")
            << QByteArray("[zeta]\r\nName=x\r\nFG=1\r\n; note\r\n[alpha]\r\nBG=2\r\n") << none
            << QList<TColorStyle> {listed("zeta", 1, 0), listed("alpha", 12632256, 2)}
            << QByteArray();
        QTest::newRow("LF line ends")
            << QByteArray("[a]\nFG=1\nBG=2\n[b]\nFG=3\n") << none
            << QList<TColorStyle> {listed("a", 1, 2), listed("b", 3, 0)} << QByteArray();
        QTest::newRow("empty file")
            << QByteArray("") << none << QList<TColorStyle>() << QByteArray();
        QTest::newRow("missing file") << NoFile << none << QList<TColorStyle>() << QByteArray();
        // Keys ahead of the first section line belong to no style.
        QTest::newRow("no sections")
            << QByteArray("; x\r\nFG=1\r\n") << none << QList<TColorStyle>() << QByteArray();

        QTest::newRow("save creates a missing file")
            << NoFile << TColorStyle {"new", 1, 2} << QList<TColorStyle> {listed("new", 1, 2)}
            << QByteArray("[new]\r\nFG=1\r\nBG=2\r\n");
        QTest::newRow("save into an empty file")
            << QByteArray("") << TColorStyle {"new", 1, 2}
            << QList<TColorStyle> {listed("new", 1, 2)} << QByteArray("[new]\r\nFG=1\r\nBG=2\r\n");
        // Names match without regard to letter case. The section keeps its place and its old
        // spelling, and only the two values change.
        QTest::newRow("save in another letter case replaces in place")
            << QByteArray("[Dos Style]\r\nFG=1\r\nBG=2\r\n[b]\r\nFG=3\r\nBG=4\r\n")
            << TColorStyle {"DOS STYLE", 5, 6}
            << QList<TColorStyle> {listed("Dos Style", 5, 6), listed("b", 3, 4)}
            << QByteArray("[Dos Style]\r\nFG=5\r\nBG=6\r\n[b]\r\nFG=3\r\nBG=4\r\n");
        QTest::newRow("save with a new name appends")
            << QByteArray("[b]\r\nFG=3\r\nBG=4\r\n") << TColorStyle {"a", 1, 2}
            << QList<TColorStyle> {listed("b", 3, 4), listed("a", 1, 2)}
            << QByteArray("[b]\r\nFG=3\r\nBG=4\r\n[a]\r\nFG=1\r\nBG=2\r\n");
        // The file gets all 20 bytes, while the list shows the first 14. The cut happens on
        // loading, not on saving.
        QTest::newRow("save writes a long name whole")
            << NoFile << TColorStyle {"twenty characters!!!", 1, 2}
            << QList<TColorStyle> {listed("twenty charact", 1, 2)}
            << QByteArray("[twenty characters!!!]\r\nFG=1\r\nBG=2\r\n");
        // The number is stored as signed decimal with all its 32 bits: -16777216 is 0xFF000000.
        // Masking it to three bytes would write 0 instead.
        QTest::newRow("save keeps a high byte") << NoFile << TColorStyle {"a", -16777216, -1}
                                                << QList<TColorStyle> {listed("a", -16777216, -1)}
                                                << QByteArray("[a]\r\nFG=-16777216\r\nBG=-1\r\n");
    }

    void styleFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(TColorStyle, saved);
        QFETCH(QList<TColorStyle>, expected);
        QFETCH(QByteArray, fileAfter);

        const QString folder = TScratch::folder(QStringLiteral("stylefile"));
        // The file names are appended without a separator, so the scratch folder's path has to end
        // with one.
        setFileState(folder + StyleFile, file);
        TStyleStore store(folder);
        // A saving row does not load first. So save() must work on a store that was never loaded
        // and must fill the list from the file afterwards.
        if (saved.Name.isEmpty())
            store.load();
        else
            store.save(saved);
        QCOMPARE(store.styles(), expected);
        // Null and empty differ: QByteArray() skips the check, while QByteArray("") would demand
        // an empty file.
        if (!fileAfter.isNull())
            QCOMPARE(fileState(folder + StyleFile), fileAfter);
    }

    void selectionAfterReload_data()
    {
        QTest::addColumn<int>("remembered");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expected");
        QTest::newRow("position kept") << 1 << 3 << 1;
        QTest::newRow("last position kept") << 2 << 3 << 2;
        QTest::newRow("style appended, selection stays") << 0 << 4 << 0;
        QTest::newRow("none selected stays none") << -1 << 3 << -1;
        QTest::newRow("first style added to an empty file") << -1 << 1 << -1;
        // Position 2 no longer exists in a list of 2, so the selection moves to the new last
        // style: the smaller of 2 and 2 - 1 is 1.
        QTest::newRow("selected last style deleted") << 2 << 2 << 1;
        // With a count of 0 the same rule gives -1, which means nothing selected.
        QTest::newRow("only style deleted") << 0 << 0 << -1;
        QTest::newRow("far beyond the list") << 9 << 3 << 2;
    }

    void selectionAfterReload()
    {
        QFETCH(int, remembered);
        QFETCH(int, count);
        QFETCH(int, expected);
        QCOMPARE(TStyleStore::selectionAfterReload(remembered, count), expected);
    }

    // Changes in a row: the style file, the backup and the list after them.
    void sequences_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QByteArray>("fileAfter");
        QTest::addColumn<QByteArray>("backupAfter");

        QTest::newRow("save takes a backup first")
            << TwoStyles << QStringList {"save three 3 3"} << TwoStyles + ThreeSection << TwoStyles;
        QTest::newRow("remove takes a backup first")
            << TwoStyles << QStringList {"remove 1"} << QByteArray("[one]\r\nFG=1\r\nBG=1\r\n")
            << TwoStyles;
        // The style file stays, with no bytes in it. Deleting it would be a different state, which
        // NoFile would show.
        QTest::newRow("remove the only style")
            << QByteArray("[one]\r\nFG=1\r\nBG=1\r\n") << QStringList {"remove 0"} << QByteArray("")
            << QByteArray("[one]\r\nFG=1\r\nBG=1\r\n");
        // Undo uses up the backup, so the expected state has no backup file.
        QTest::newRow("undo a save")
            << TwoStyles << QStringList {"save three 3 3", "undo"} << TwoStyles << NoFile;
        // TWO matches the section [two], so the save changes values in place and the file does not
        // grow.
        QTest::newRow("undo a replacing save")
            << TwoStyles << QStringList {"save TWO 9 9", "undo"} << TwoStyles << NoFile;
        QTest::newRow("undo a remove")
            << TwoStyles << QStringList {"remove 0", "undo"} << TwoStyles << NoFile;
        // The first undo has used up the backup, so the second finds none and changes nothing. It
        // does not redo the save.
        QTest::newRow("undo twice")
            << TwoStyles << QStringList {"save three 3 3", "undo", "undo"} << TwoStyles << NoFile;
        // The second change replaces the backup of the first, so the backup already contains
        // [three].
        QTest::newRow("backup holds the state before the latest change")
            << TwoStyles << QStringList {"save three 3 3", "remove 0"}
            << QByteArray("[two]\r\nFG=2\r\nBG=2\r\n") + ThreeSection << TwoStyles + ThreeSection;
        // Undo takes back the remove alone. The state before the save was overwritten in the
        // backup and cannot be reached any more.
        QTest::newRow("one level of undo")
            << TwoStyles << QStringList {"save three 3 3", "remove 0", "undo"}
            << TwoStyles + ThreeSection << NoFile;
        QTest::newRow("undo without a change")
            << TwoStyles << QStringList {"undo"} << TwoStyles << NoFile;
        // There was no file to copy before the add, so no backup exists and undo has nothing to
        // put back: the new style stays.
        QTest::newRow("undo the add that created the file")
            << NoFile << QStringList {"save one 1 1", "undo"}
            << QByteArray("[one]\r\nFG=1\r\nBG=1\r\n") << NoFile;
        QTest::newRow("undo after the backup was deleted")
            << TwoStyles << QStringList {"save three 3 3", "deleteBackup", "undo"}
            << TwoStyles + ThreeSection << NoFile;
        QTest::newRow("deleting no backup")
            << TwoStyles << QStringList {"deleteBackup"} << TwoStyles << NoFile;
        // The backup is the file's bytes, comments and line ends included, not a rewrite.
        QTest::newRow("backup is a byte copy")
            << QByteArray("; mine\n[one]\nFG=1\n\n[two]\nBG=$FF\n") << QStringList {"remove 1"}
            << QByteArray("; mine\n[one]\nFG=1\n\n")
            << QByteArray("; mine\n[one]\nFG=1\n\n[two]\nBG=$FF\n");
        // A rewrite would lose the comment, the empty line or the "$FF" notation. Undo has to
        // bring back the file exactly as it was.
        QTest::newRow("undo gives the bytes back")
            << QByteArray("; mine\n[one]\nFG=1\n\n[two]\nBG=$FF\n")
            << QStringList {"save one 7 7", "undo"}
            << QByteArray("; mine\n[one]\nFG=1\n\n[two]\nBG=$FF\n") << NoFile;
    }

    void sequences() { runSequence("sequences"); }

    // The same in a settings folder whose name is not UTF-8: the backup is taken, found, put
    // back and deleted by the name's bytes.
    void sequencesInAFolderNotUtf8_data() { sequences_data(); }
    // E9 would start a sequence of several bytes in UTF-8, but "q" cannot continue one, so this
    // name is not valid UTF-8.
    void sequencesInAFolderNotUtf8() { runSequence("s\xE9quences"); }

    // No style selected: nothing is written, backed up or reloaded.
    void removeOutsideTheList_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("none selected") << -1;
        // 3 is outside both lists: the loaded one has 2 styles, and the file has 3 by the time
        // remove() is called.
        QTest::newRow("one past the end") << 3;
        QTest::newRow("far beyond") << 100;
    }

    void removeOutsideTheList()
    {
        QFETCH(int, index);
        const QString folder = TScratch::folder(QStringLiteral("outside"));
        TScratch::writeFile(folder + StyleFile, TwoStyles);
        // An older backup with different contents shows whether the refused remove touched it.
        TScratch::writeFile(folder + BackupFile, OldBackup);
        TStyleStore store(folder);
        store.load();
        const QList<TColorStyle> loaded = store.styles();
        // Another instance adds a style; a reload would show it.
        TScratch::writeFile(folder + StyleFile, TwoStyles + ThreeSection);

        store.remove(index);
        QCOMPARE(fileState(folder + StyleFile), TwoStyles + ThreeSection);
        QCOMPARE(fileState(folder + BackupFile), OldBackup);
        // Still the two styles loaded earlier. A third one here would mean that remove() had
        // reloaded the file.
        QCOMPARE(store.styles(), loaded);
    }

    // The position is looked up in the file as it is, not in the list loaded earlier.
    void removeCountsInTheFileAsItIs()
    {
        // The list loaded first is "one", "two", and then [zero] is put in front of them in the
        // file. Position 1 now is [one], so that section goes, although the old list had "two"
        // there.
        const QString folder = TScratch::folder(QStringLiteral("removenow"));
        TScratch::writeFile(folder + StyleFile, TwoStyles);
        TStyleStore store(folder);
        store.load();
        TScratch::writeFile(folder + StyleFile, QByteArray("[zero]\r\n") + TwoStyles);

        store.remove(1);
        QCOMPARE(fileState(folder + StyleFile), QByteArray("[zero]\r\n[two]\r\nFG=2\r\nBG=2\r\n"));
        QCOMPARE(store.styles(),
                 (QList<TColorStyle> {listed("zero", 12632256, 0), listed("two", 2, 2)}));
    }

    // A file size limit stands in for a full disk, for root too. A failed change leaves both
    // files and the list as they were; a backup that cannot be taken stops nothing.
    void writeFailures_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("backup");
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QByteArray>("fileAfter");
        QTest::addColumn<QByteArray>("backupAfter");

        const QByteArray threeStyles = TwoStyles + ThreeSection;
        // 38 + 9 + 6 = 53 bytes: room for the new section with its FG line, but not for the BG
        // line, which needs 59.
        const int afterFg = int((TwoStyles + "[three]\r\nFG=3\r\n").size());
        // With a limit of 38 bytes the backup of the old file still fits, but the file with the
        // third style does not. The backup just taken has to go again, since nothing was changed
        // that it could undo.
        QTest::newRow("save fails, no earlier backup")
            << TwoStyles << NoFile << "save three 3 3" << int(TwoStyles.size()) << true << TwoStyles
            << NoFile;
        // The new backup had already taken the place of the old one when the save failed, so the
        // old one must come back.
        QTest::newRow("save fails, earlier backup put back")
            << TwoStyles << OldBackup << "save three 3 3" << int(TwoStyles.size()) << true
            << TwoStyles << OldBackup;
        QTest::newRow("BG write fails after the FG write")
            << TwoStyles << OldBackup << "save three 3 3" << afterFg << true << TwoStyles
            << OldBackup;
        // With no style file there is nothing to back up, and the old backup stays. The failed
        // save must not leave an empty style file behind.
        QTest::newRow("save into a missing file fails")
            << NoFile << OldBackup << "save three 3 3" << 0 << true << NoFile << OldBackup;
        // Without [three] the file needs 38 bytes and the limit is 37, so even the shorter file
        // cannot be written.
        QTest::newRow("remove fails")
            << threeStyles << OldBackup << "remove 2" << int(TwoStyles.size()) - 1 << true
            << threeStyles << OldBackup;
        // Putting back the 59 bytes of the backup fails at a limit of 38. The backup must survive
        // this, so that undo can be tried again.
        QTest::newRow("undo fails, backup kept")
            << TwoStyles << threeStyles << "undo" << int(TwoStyles.size()) << true << TwoStyles
            << threeStyles;

        // The backup would need 59 bytes and cannot be written, but the file without [three] has
        // exactly the 38 allowed. The older backup stays in place.
        QTest::newRow("backup fails silently, remove goes on")
            << threeStyles << OldBackup << "remove 2" << int(TwoStyles.size()) << false << TwoStyles
            << OldBackup;
        // The backup needs 26 bytes and the changed file 19, because FG shrinks from eight digits
        // to one. With the limit at 19 the save succeeds and the backup fails.
        const QByteArray longValue("[one]\r\nFG=12632256\r\nBG=1\r\n");
        const QByteArray shortValue("[one]\r\nFG=0\r\nBG=1\r\n");
        QTest::newRow("backup fails silently, save goes on")
            << longValue << OldBackup << "save one 0 1" << int(shortValue.size()) << false
            << shortValue << OldBackup;
    }

    void writeFailures()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, backup);
        QFETCH(QString, step);
        QFETCH(int, limit);
        QFETCH(bool, fails);
        QFETCH(QByteArray, fileAfter);
        QFETCH(QByteArray, backupAfter);

        const QString folder = TScratch::folder(QStringLiteral("failures"));
        setFileState(folder + StyleFile, file);
        setFileState(folder + BackupFile, backup);
        TStyleStore store(folder);
        store.load();
        // Kept for comparison: after a failed step the list must still be this one.
        const QList<TColorStyle> loaded = store.styles();

        QString error;
        {
            // The limit lives in this inner block only, so that the checks below and their reading
            // and reporting run without it.
            const TFileSizeLimit full {rlim_t(limit)};
            if (!full.isActive())
                QSKIP("a file size limit cannot be set here");
            // No exception gives an empty string, so an empty error stands for success from here
            // on.
            error = TThrows::messageOf([&] { runStep(store, step); }).value_or(QString());
        }
        QCOMPARE(!error.isEmpty(), fails);
        if (fails) {
            // The user has to learn which file is concerned, whichever step failed.
            QVERIFY2(error.contains(store.styleFile()), qPrintable(error));
            QCOMPARE(store.styles(), loaded);
        } else {
            QCOMPARE(store.styles(), freshlyLoaded(folder));
        }
        QCOMPARE(fileState(folder + StyleFile), fileAfter);
        QCOMPARE(fileState(folder + BackupFile), backupAfter);
        QStringList expectedEntries;
        // Built in the order in which entries() sorts: the style file first, then its backup.
        // Anything more in the folder, such as a temporary file, makes the comparison fail.
        if (backupAfter != NoFile)
            expectedEntries << StyleFile + QStringLiteral(".bak");
        if (fileAfter != NoFile)
            expectedEntries.prepend(StyleFile);
        QCOMPARE(entries(folder), expectedEntries);
    }

    // A name is accepted exactly when it is stored and read back as it is.
    void nameProblem_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("storable");
        QTest::newRow("plain") << QByteArray("abc") << true;
        QTest::newRow("inner space") << QByteArray("dos style") << true;
        QTest::newRow("inner tab") << QByteArray("a\tb") << true;
        QTest::newRow("code page 437 bytes") << QByteArray("\xDB\xB2 art \xB0") << true;
        // The name ends at the closing bracket, so these characters do no harm inside it.
        QTest::newRow("opening bracket, equals, semicolon") << QByteArray("[a=b;c") << true;
        QTest::newRow("semicolon first") << QByteArray(";abc") << true;
        // Length is no reason to refuse a name. It is cut for the list only, as the styleFile()
        // rows show.
        QTest::newRow("longer than a list shows") << QByteArray("twenty characters!!!") << true;
        QTest::newRow("inner vertical tab byte") << QByteArray("a\x0B"
                                                               "b")
                                                 << true;

        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("only spaces") << QByteArray("   ") << false;
        QTest::newRow("leading space") << QByteArray(" abc") << false;
        QTest::newRow("trailing space") << QByteArray("abc ") << false;
        // A name taken straight from a loaded list carries its filling spaces, so a caller has to
        // trim it before saving.
        QTest::newRow("filled up as in the list") << QByteArray("abc           ") << false;
        QTest::newRow("trailing tab") << QByteArray("abc\t") << false;
        QTest::newRow("leading form feed byte") << QByteArray("\x0C"
                                                              "abc")
                                                << false;
        // The section line would be "[a]b]", and reading would end the name at the first bracket.
        QTest::newRow("closing bracket") << QByteArray("a]b") << false;
        QTest::newRow("line feed") << QByteArray("a\nb") << false;
        QTest::newRow("carriage return") << QByteArray("a\rb") << false;
        // The length is given because a QByteArray made from a plain string literal would end at
        // the NUL and hold just "a".
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << false;
    }

    void nameProblem()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, storable);

        const QString problem = TStyleStore::nameProblem(name);
        QCOMPARE(problem.isEmpty(), storable);

        const QString folder = TScratch::folder(QStringLiteral("names"));
        TScratch::writeFile(folder + StyleFile, TwoStyles);
        TStyleStore store(folder);
        if (storable) {
            store.save(TColorStyle {name, 1, 2});
            // The names are read from the file itself, since the list would cut or fill them and
            // could hide a difference.
            QCOMPARE(TProfile(store.styleFile()).ReadSections(),
                     (QList<QByteArray> {"one", "two", name}));
            QCOMPARE(store.styles().last(), listed(name, 1, 2));
            return;
        }

        // The text is a full sentence, ready to be shown to the user.
        QVERIFY(problem.endsWith(QLatin1Char('.')));
        const QString refused = TThrows::messageOf([&] {
                                    store.save(TColorStyle {name, 1, 2});
                                }).value_or(QString());
        // save() makes the same check itself and throws the same text, so a caller that skips
        // nameProblem() still cannot write such a name.
        QCOMPARE(refused, problem);
        QCOMPARE(fileState(folder + StyleFile), TwoStyles);
        // The name is refused before a backup is taken. Otherwise a refused save would replace the
        // state that undo can return to.
        QCOMPARE(fileState(folder + BackupFile), NoFile);
        // Not stricter than the file needs: the profile layer refuses such a name too.
        QVERIFY_THROWS_EXCEPTION(
            TFileError, TProfile(folder + QStringLiteral("other.ini")).WriteInteger(name, "FG", 1));
    }

    void starterStyles_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<bool>("installed");
        QTest::newRow("fresh folder") << QStringList() << true;
        // A leftover backup does not count as a sign of earlier use, unlike the settings file or
        // the style file.
        QTest::newRow("only a backup") << QStringList {BackupFile} << true;
        QTest::newRow("settings file present") << QStringList {"kelvane.ini"} << false;
        QTest::newRow("style file present") << QStringList {StyleFile} << false;
        QTest::newRow("both present") << QStringList {"kelvane.ini", StyleFile} << false;
    }

    void starterStyles()
    {
        QFETCH(QStringList, present);
        QFETCH(bool, installed);

        const QString folder = TScratch::folder(QStringLiteral("starter"));
        // Contents that no installation would write, so any overwriting shows.
        const QByteArray mine("; mine\r\n");
        for (const QString &name : present)
            TScratch::writeFile(folder + name, mine);

        QCOMPARE(installStarterStyles(folder), installed);
        for (const QString &name : present)
            QCOMPARE(fileState(folder + name), mine);
        if (!installed) {
            // With only the settings file present, no style file may appear: a user who removed
            // all styles does not get the starter ones again.
            QCOMPARE(QFileInfo::exists(folder + StyleFile), present.contains(StyleFile));
            return;
        }

        TStyleStore store(folder);
        store.load();
        QVERIFY(store.styles().size() >= 2);
        // A first start shows silver on black, as the text area does before any style.
        QCOMPARE(store.styles().first(), listed("dos style", 12632256, 0));
        QStringList seen;
        // Read from the file, because the list has every name at 14 bytes already and could not
        // show one that is too long.
        for (const QByteArray &name : TProfile(store.styleFile()).ReadSections()) {
            QVERIFY2(name.size() <= StyleNameLength, name.constData());
            QVERIFY2(TStyleStore::nameProblem(name).isEmpty(), name.constData());
            // Saving matches names without regard to case, so two starter styles that differ only
            // in case could not be told apart by save().
            const QString folded = QString::fromLatin1(name).toLower();
            QVERIFY2(!seen.contains(folded), name.constData());
            seen << folded;
        }
        // The installation neither takes a backup nor removes one that is there.
        QCOMPARE(store.hasBackup(), present.contains(BackupFile));
    }

    void starterStylesHeldInMemory_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("firstKept"); // the starter styles from this one on stay
        QTest::addColumn<QByteArray>("added"); // the name of a style added after them, or ""
        // The colors 1 and 2 are repeated in starterStylesHeldInMemory() where the expected list
        // is built, so both places have to change together.
        QTest::newRow("save a new style")
            << QStringLiteral("save Mine 1 2") << 0 << QByteArray("Mine");
        QTest::newRow("remove the first") << QStringLiteral("remove 0") << 1 << QByteArray();
    }

    // A first start in a folder that cannot be written: the starter styles are the list all
    // the same, read from memory. A change while the folder stays protected fails and leaves
    // nothing behind; once it may be written, the first change writes the starter styles with
    // it, so none of them is lost.
    void starterStylesHeldInMemory()
    {
        // Root may write into a folder whatever its permission bits say, so the protection below
        // works only for an ordinary user.
        KELVANE_RUN_AS_NOBODY();
        QFETCH(QString, step);
        QFETCH(int, firstKept);
        QFETCH(QByteArray, added);

        // A normal installation in a writable folder supplies the list that the styles held in
        // memory are compared with.
        const QString written = TScratch::folder(QStringLiteral("written"));
        QVERIFY(installStarterStyles(written));
        const QList<TColorStyle> starter = freshlyLoaded(written);
        QVERIFY(starter.size() >= 2);

        const QString folder = TScratch::folder(QStringLiteral("protected"));
        const QByteArray name = fileNameBytes(folder);
        // 0555 still lets the folder be listed and its files read, but none can be created or
        // removed in it.
        QVERIFY(::chmod(name.constData(), 0555) == 0);
        // A failed check returns early, and the folder would then stay protected for the next row.
        // The guard gives the permissions back on every way out.
        const auto writable = qScopeGuard([&] { ::chmod(name.constData(), 0755); });
        const QString error
            = TThrows::messageOf([&] { installStarterStyles(folder); }).value_or(QString());
        QVERIFY2(error.contains(folder + StyleFile), qPrintable(error));
        TStyleStore store(folder);
        // Has to come before load(): the folder has no style file, so a plain load would give an
        // empty list.
        store.holdStarterStyles();
        store.load();
        QCOMPARE(store.styles(), starter);

        // The change fails while the folder is protected, and the two checks after it make sure
        // that neither the list nor the folder shows a part of it.
        QVERIFY(TThrows::messageOf([&] { runStep(store, step); }).has_value());
        QCOMPARE(store.styles(), starter);
        QCOMPARE(entries(folder), QStringList());

        QVERIFY(::chmod(name.constData(), 0755) == 0);
        // The same step on the same store: the earlier failure must not have made it forget the
        // starter styles it holds.
        runStep(store, step);
        // For "remove 0" the list starts at the second starter style, and for the save it is
        // complete.
        QList<TColorStyle> expected = starter.mid(firstKept);
        if (!added.isEmpty())
            expected << listed(added, 1, 2);
        QCOMPARE(store.styles(), expected);
        // Read back from disk, this proves that the starter styles were written along with the
        // change and not just shown.
        QCOMPARE(freshlyLoaded(folder), expected);
    }

    void starterStylesWriteFails()
    {
        const QString folder = TScratch::folder(QStringLiteral("starterfull"));
        QString error;
        {
            // With a limit of 0 a file can be created but takes no bytes, so a write made in place
            // would leave an empty file.
            const TFileSizeLimit full(0);
            if (!full.isActive())
                QSKIP("a file size limit cannot be set here");
            error = TThrows::messageOf([&] { installStarterStyles(folder); }).value_or(QString());
        }
        QVERIFY2(error.contains(folder + StyleFile), qPrintable(error));
        // A style file left behind here would keep a later start from installing the starter
        // styles, as the table of starterStyles() shows.
        QCOMPARE(entries(folder), QStringList());
    }
};

// The store needs no window system, so a main function with a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestStyleStore)
#include "tst_stylestore.moc"
