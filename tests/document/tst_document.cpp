// SPDX-License-Identifier: GPL-3.0-or-later
// The document without a window: loading and saving bytes, change events, loading big files
// in pieces and its failures, edits and their undo, edits while the text is being saved.
#include "document/document.h"
#include "document/savesnapshot.h"
#include "platform/bytetext.h"
#include "platform/filename.h"

#include "common/asuser.h"
#include "common/bigart.h"
#include "common/filesizelimit.h"
#include "common/saucefixture.h"
#include "common/scratch.h"
#include "common/throws.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace {

QByteArray allByteValues()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes += char(b);
    return bytes;
}

// The UTF-8 file of code page 437 bytes: each byte's character, CR LF as LF.
QByteArray asUtf8(const QByteArray &cp437)
{
    return TByteText::toUnicode(cp437).toUtf8();
}

const QByteArray kMark = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray kBoxCells = QByteArrayLiteral("\xDA\xC4\xBF\r\n\xC0\xC4\xD9");
const QByteArray kBoxUtf8 = QString(QStringLiteral(u"┌─┐\r\n└─┘")).toUtf8();

// What happens to a document that holds "same\r\ntext" (loaded from same.nfo).
using TOperation = std::function<void(TDocument &, const QString &folder)>;

} // namespace

Q_DECLARE_METATYPE(TOperation)
Q_DECLARE_METATYPE(TFileEncoding)

class TestDocument : public QObject
{
    Q_OBJECT

    QString FFolder;
    QString FBigFile;
    QByteArray FBigText; // the big file's bytes as the document holds them

    // Whole lines of the big text, 2 MiB: about 5 MiB as UTF-8, more than a load takes at once.
    QByteArray bigUtf8Cells() const { return FBigText.left(FBigText.indexOf("\r\n", 2 << 20) + 2); }

    // Records the document's signals in order.
    static QStringList *record(TDocument &document, QObject *context)
    {
        auto *events = new QStringList;
        connect(&document, &TDocument::changed, context, [events] { *events << "changed"; });
        connect(&document, &TDocument::reset, context, [events] { *events << "reset"; });
        connect(&document, &TDocument::restored, context, [events] { *events << "restored"; });
        connect(&document, &TDocument::loadStarted, context, [events] { *events << "started"; });
        connect(&document, &TDocument::loadFinished, context, [events] { *events << "finished"; });
        connect(&document, &TDocument::loadFailed, context, [events] { *events << "failed"; });
        return events;
    }

private slots:
    void initTestCase()
    {
        FFolder = TScratch::folder(QStringLiteral("document"));
        FBigFile = FFolder + QStringLiteral("big.nfo");
        TScratch::writeFile(FBigFile, TBigArt::withLineFeeds());
        FBigText = TBigArt::asHeld();
    }

    void loadAndSaveKeepEveryByte_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("held");
        QTest::addColumn<QByteArray>("saved"); // by a save without an edit
        QByteArray noBreaks = allByteValues();
        noBreaks.removeIf([](char c) { return c == '\r' || c == '\n'; });
        const QByteArray crlf = noBreaks + "\r\n" + noBreaks;
        QTest::newRow("all byte values, CR LF, no final break") << crlf << crlf << crlf;
        // 0x0A and 0x0D stand alone in it: each becomes CR LF, and the mix is saved so.
        const QByteArray normalized = allByteValues().replace(13, 1, "\r\n").replace(10, 1, "\r\n");
        QTest::newRow("all byte values in order") << allByteValues() << normalized << normalized;
        QTest::newRow("LF-only lines saved back with LF")
            << QByteArray("one\ntwo\n\nfour") << QByteArray("one\r\ntwo\r\n\r\nfour")
            << QByteArray("one\ntwo\n\nfour");
        QTest::newRow("CR-only lines saved back with CR")
            << QByteArray("one\rtwo\r") << QByteArray("one\r\ntwo\r\n") << QByteArray("one\rtwo\r");
        QTest::newRow("lone CR and CR CR LF")
            << QByteArray("a\rb\r\r\nc") << QByteArray("a\r\nb\r\n\r\nc")
            << QByteArray("a\r\nb\r\n\r\nc");
        QTest::newRow("empty file") << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("ASCII") << QByteArray("plain\r\ntext") << QByteArray("plain\r\ntext")
                               << QByteArray("plain\r\ntext");
    }
    void loadAndSaveKeepEveryByte()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, held);
        QFETCH(QByteArray, saved);
        const QString path = FFolder + QStringLiteral("bytes.nfo");
        const QString savedPath = FFolder + QStringLiteral("saved.nfo");
        TScratch::writeFile(path, file);
        TDocument document;
        document.setText("start");
        document.loadFromFile(path);
        QVERIFY(!document.isLoading());
        QCOMPARE(document.text(), held);
        document.saveToFile(savedPath);
        QCOMPARE(TScratch::readFile(savedPath), saved);
    }

    // A file of bytes whose lines all end alike, in code page 437 or read as Windows-1252,
    // is saved with its own line ends: byte for byte without an edit, and an edit's lines end
    // as the file's do. A file that mixes them is held and saved with CR LF.
    void lineEndsOfTheFileKept_data()
    {
        QTest::addColumn<QByteArray>("file"); // lines end in "\n"; replaced by the row's
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<TTextEncoding>("table");
        const QByteArray art = "\xC9\xCD\xCD\xBB\n\xBA\xDB\xB2\xBA\n\xC8\xCD\xCD\xBC\n";
        // Western prose with a sign of 1252, which the file is read in.
        const QByteArray prose = "\x84Gr\xFC\xDF\x65\x93 aus K\xF6ln f\xFCr 5 \x80\n"
                                 "Danke f\xFCr\x92s Lesen, J\xFCrgen Wei\xDF.\n";
        for (const auto &[name, lineEnd] :
             {std::pair {"LF", QByteArray("\n")}, std::pair {"CR LF", QByteArray("\r\n")},
              std::pair {"CR", QByteArray("\r")}}) {
            QTest::addRow("code page 437 art, %s", name) << art << lineEnd << TTextEncoding::Cp437;
            QTest::addRow("Windows-1252 prose, %s", name)
                << prose << lineEnd << TTextEncoding::Windows1252;
        }
    }
    void lineEndsOfTheFileKept()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, lineEnd);
        QFETCH(TTextEncoding, table);
        file.replace("\n", lineEnd);
        const QString path = FFolder + QStringLiteral("line-ends.nfo");
        const QString saved = FFolder + QStringLiteral("line-ends-saved.nfo");
        TScratch::writeFile(path, file);
        TDocument document;
        document.loadFromFile(path);
        QCOMPARE(document.encoding().table, table);
        QVERIFY(!document.encoding().utf8);
        QCOMPARE(document.text(), QByteArray(file).replace(lineEnd, "\r\n"));
        document.saveToFile(saved);
        QCOMPARE(TScratch::readFile(saved), file);

        // A line typed in front and a break in the first line: in the file's line ends, and
        // so in the background too.
        document.replace(0, 0, "new\r\n", TUndoHistory::TKind::Typing);
        document.replace(7, 0, "\r\n", TUndoHistory::TKind::Typing);
        const QByteArray edited = "new" + lineEnd + file.left(2) + lineEnd + file.mid(2);
        document.saveToFile(saved);
        QCOMPARE(TScratch::readFile(saved), edited);
        TScratch::writeFile(saved, "old");
        document.startSaving(saved);
        QCOMPARE(document.waitForSaveBlocking(), std::nullopt);
        QCOMPARE(TScratch::readFile(saved), edited);

        // Lines that end in two ways: held and saved with CR LF.
        const QByteArray mixed = file + "last\r\n" + "line\n";
        TScratch::writeFile(path, mixed);
        document.loadFromFile(path);
        document.saveToFile(saved);
        QCOMPARE(TScratch::readFile(saved),
                 mixed.left(file.size()).replace(lineEnd, "\r\n") + "last\r\nline\r\n");
    }

    // UTF-8 text art is held as its cells and saved as UTF-8 again; everything else as its
    // bytes.
    void utf8ArtLoadsAsCells_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("held");
        QTest::addColumn<TFileEncoding>("encoding");
        QTest::addColumn<QByteArray>("saved"); // unedited
        QTest::newRow("box, CR LF, with the mark")
            << kMark + kBoxUtf8 << kBoxCells << TFileEncoding::Utf8WithMark << kMark + kBoxUtf8;
        // Lines that all end in LF end so again; any CR in the file makes them CR LF.
        const QByteArray lfBox = QByteArray(kBoxUtf8).replace("\r\n", "\n");
        QTest::newRow("box, LF, without the mark")
            << lfBox << kBoxCells << TFileEncoding::Utf8.withLfLineEnds() << lfBox;
        QTest::newRow("box, LF and CR LF") << lfBox + "\r\n"
                                           << kBoxCells + "\r\n"
                                           << TFileEncoding::Utf8 << kBoxUtf8 + "\r\n";
        QTest::newRow("Latin-1") << QByteArray("caf\xE9\r\n") << QByteArray("caf\xE9\r\n")
                                 << TFileEncoding::Cp437 << QByteArray("caf\xE9\r\n");
        const QByteArray cjk = kBoxUtf8 + QString(QStringLiteral(u" 中")).toUtf8();
        QTest::newRow("a CJK character") << cjk << cjk << TFileEncoding::Cp437 << cjk;
        // As a converter from code page 437 writes it: tab, the control cell 04 and the
        // end-of-file mark as control codes.
        const QByteArray converted = kBoxUtf8 + QByteArray("\t\x04\r\n\x1A");
        QTest::newRow("control codes") << converted << kBoxCells + "\t\x04\r\n\x1A"
                                       << TFileEncoding::Utf8Controls << converted;
        const QByteArray shared = QString(QStringLiteral(u"\u263A \u0001")).toUtf8();
        QTest::newRow("U+263A and U+0001") << shared << shared << TFileEncoding::Cp437 << shared;
        QTest::newRow("code page 437 art")
            << kBoxCells << kBoxCells << TFileEncoding::Cp437 << kBoxCells;
    }
    void utf8ArtLoadsAsCells()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, held);
        QFETCH(TFileEncoding, encoding);
        QFETCH(QByteArray, saved);
        const QString path = FFolder + QStringLiteral("art.nfo");
        const QString savedPath = FFolder + QStringLiteral("art-saved.nfo");
        TScratch::writeFile(path, file);
        TDocument document;
        QSignalSpy encodingChanged(&document, &TDocument::encodingChanged);
        document.loadFromFile(path);
        QCOMPARE(document.text(), held);
        QCOMPARE(document.encoding(), encoding);
        QCOMPARE(encodingChanged.size(), encoding == TFileEncoding::Cp437 ? 0 : 1);
        document.saveToFile(savedPath);
        QCOMPARE(TScratch::readFile(savedPath), saved);
    }

    void editedUtf8ArtSavedAsUtf8()
    {
        const QString path = FFolder + QStringLiteral("edited.nfo");
        TScratch::writeFile(path, kMark + kBoxUtf8);
        TDocument document;
        document.loadFromFile(path);
        // The middle of the top line becomes a full block, as typing or the palette puts it in.
        document.replace(1, 1, "\xDB", TUndoHistory::TKind::Typing);
        document.saveToFile(path);
        QCOMPARE(TScratch::readFile(path), kMark + QString(QStringLiteral(u"┌█┐\r\n└─┘")).toUtf8());
    }

    // The encoding is the document's: it comes with a load (also of the same text), goes with
    // new text, and stays when a load fails.
    void encodingFollowsTheDocument()
    {
        const QString utf8 = FFolder + QStringLiteral("box-utf8.nfo");
        const QString cp437 = FFolder + QStringLiteral("box-cp437.nfo");
        TScratch::writeFile(utf8, kBoxUtf8);
        TScratch::writeFile(cp437, kBoxCells);
        TDocument document;
        document.loadFromFile(cp437);
        QCOMPARE(document.encoding(), TFileEncoding::Cp437);
        QSignalSpy changed(&document, &TDocument::changed);
        document.loadFromFile(utf8);
        QVERIFY(changed.isEmpty()); // the same cells
        QCOMPARE(document.encoding(), TFileEncoding::Utf8);
        KELVANE_VERIFY_THROWS_NAMING(document.loadFromFile(FFolder + QStringLiteral("none.nfo")),
                                     QStringLiteral("none.nfo"));
        QCOMPARE(document.encoding(), TFileEncoding::Utf8);
        document.loadFromFile(cp437);
        QCOMPARE(document.encoding(), TFileEncoding::Cp437);
        document.loadFromFile(utf8);
        document.clear();
        QCOMPARE(document.encoding(), TFileEncoding::Cp437);
        document.loadFromFile(utf8);
        document.setText("new");
        QCOMPARE(document.encoding(), TFileEncoding::Cp437);
    }

    // A big UTF-8 file loads in pieces as cells: every piece shown is converted, none raw.
    void bigUtf8ArtLoadsInPieces()
    {
        const QByteArray held = bigUtf8Cells();
        const QString path = FFolder + QStringLiteral("big-utf8.nfo");
        const QByteArray file = kMark + asUtf8(held).replace("\n", "\r\n");
        TScratch::writeFile(path, file);
        TDocument document;
        document.setText("old");
        const std::unique_ptr<QStringList> seen(record(document, this));
        document.loadFromFile(path);
        QVERIFY(document.isLoading());
        QCOMPARE(document.encoding(), TFileEncoding::Utf8WithMark);
        while (document.isLoading()) {
            const QByteArray shown = document.buffer().bytes();
            QVERIFY(shown.size() > 0);
            QVERIFY(held.startsWith(shown));
            QTest::qWait(1);
        }
        QCOMPARE(*seen, (QStringList {"started", "reset", "changed", "finished"}));
        QVERIFY(document.text() == held);
        const QString saved = FFolder + QStringLiteral("big-utf8-saved.nfo");
        document.saveToFile(saved);
        QVERIFY(TScratch::readFile(saved) == file);
        // A save in the background writes the same bytes.
        const QString savedInBackground = FFolder + QStringLiteral("big-utf8-background.nfo");
        document.startSaving(savedInBackground);
        QTRY_VERIFY_WITH_TIMEOUT(!document.isSaving(), 60000);
        QVERIFY(TScratch::readFile(savedInBackground) == file);
    }

    // A big file taken for UTF-8 art until a character without a cell comes far into it: the
    // file is read again as its bytes, and the view starts again with them.
    void bigUtf8FileWithAForeignCharacterReadAgain()
    {
        const QByteArray cells = bigUtf8Cells();
        const QByteArray file
            = asUtf8(cells).replace("\n", "\r\n") + QString(QStringLiteral(u"中\r\n")).toUtf8();
        const QString path = FFolder + QStringLiteral("big-utf8-cjk.nfo");
        TScratch::writeFile(path, file);
        TDocument document;
        document.setText("old");
        QSignalSpy encodingChanged(&document, &TDocument::encodingChanged);
        const std::unique_ptr<QStringList> seen(record(document, this));
        document.loadFromFile(path);
        QVERIFY(document.isLoading());
        QCOMPARE(document.encoding(), TFileEncoding::Utf8);
        QTRY_VERIFY_WITH_TIMEOUT(!document.isLoading(), 60000);
        QCOMPARE(*seen, (QStringList {"started", "reset", "reset", "changed", "finished"}));
        QCOMPARE(document.encoding(), TFileEncoding::Cp437);
        QCOMPARE(encodingChanged.size(), 2);
        QVERIFY(document.text() == file);
    }

    void changeEvents_data()
    {
        QTest::addColumn<TOperation>("operation");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("load of other text") << TOperation([](TDocument &d, const QString &folder) {
            d.loadFromFile(folder + QStringLiteral("other.nfo"));
        }) << QStringList {"reset", "changed"}
                                            << QByteArray("other\r\ntext");
        QTest::newRow("load of identical text")
            << TOperation([](TDocument &d, const QString &folder) {
                   d.loadFromFile(folder + QStringLiteral("same.nfo"));
               })
            << QStringList() << QByteArray("same\r\ntext");
        QTest::newRow("clear") << TOperation([](TDocument &d, const QString &) { d.clear(); })
                               << QStringList {"reset"} << QByteArray();
        QTest::newRow("set text") << TOperation(
            [](TDocument &d, const QString &) { d.setText("new\nline"); })
                                  << QStringList {"reset"} << QByteArray("new\r\nline");
        QTest::newRow("an edit") << TOperation([](TDocument &d, const QString &) {
            d.replace(2, 1, "X", TUndoHistory::TKind::Typing);
        }) << QStringList {"changed"}
                                 << QByteArray("saXe\r\ntext");
        QTest::newRow("an edit that changes nothing")
            << TOperation([](TDocument &d, const QString &) {
                   d.replace(2, 0, QByteArray(), TUndoHistory::TKind::Typing);
               })
            << QStringList() << QByteArray("same\r\ntext");
        QTest::newRow("an edit that is not recorded")
            << TOperation([](TDocument &d, const QString &) { d.replaceUnrecorded(4, 2, "-"); })
            << QStringList {"changed"} << QByteArray("same-text");
    }
    void changeEvents()
    {
        QFETCH(TOperation, operation);
        QFETCH(QStringList, events);
        QFETCH(QByteArray, result);
        TScratch::writeFile(FFolder + QStringLiteral("same.nfo"), "same\ntext");
        TScratch::writeFile(FFolder + QStringLiteral("other.nfo"), "other\rtext");
        TDocument document;
        document.loadFromFile(FFolder + QStringLiteral("same.nfo"));
        const std::unique_ptr<QStringList> seen(record(document, this));
        operation(document, FFolder);
        QCOMPARE(*seen, events);
        QCOMPARE(document.text(), result);
    }

    void undoAndRedo()
    {
        TDocument document;
        document.setText("ab");
        QVERIFY(!document.canUndo());
        // Typing joins into one step; a deletion is a step of its own.
        document.replace(2, 0, "c", TUndoHistory::TKind::Typing);
        document.replace(3, 0, "d", TUndoHistory::TKind::Typing);
        document.replace(0, 1, QByteArray(), TUndoHistory::TKind::Delete);
        QCOMPARE(document.text(), QByteArray("bcd"));
        QCOMPARE(document.undo(), 1);
        QCOMPARE(document.text(), QByteArray("abcd"));
        QCOMPARE(document.undo(), 2);
        QCOMPARE(document.text(), QByteArray("ab"));
        QCOMPARE(document.undo(), -1);
        QCOMPARE(document.redo(), 4);
        QCOMPARE(document.text(), QByteArray("abcd"));
        // An edit that is not recorded leaves nothing to take back.
        document.replaceUnrecorded(0, 0, "z");
        QVERIFY(!document.canUndo() && !document.canRedo());
        // Nor does a new text.
        document.replace(0, 0, "y", TUndoHistory::TKind::Other);
        document.setText("new");
        QVERIFY(!document.canUndo());
    }

    void loadErrorsKeepTheText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << QStringLiteral("missing.nfo") << QStringLiteral("No such");
        QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("directory");
        QTest::newRow("larger than the limit")
            << QStringLiteral("big.nfo") << QStringLiteral("larger than 1 MiB");
    }
    void loadErrorsKeepTheText()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QDir(FFolder).mkdir(QStringLiteral("folder"));
        TDocument document;
        document.setFileSizeLimit(1 << 20);
        document.setText("kept");
        QSignalSpy changed(&document, &TDocument::changed);
        const QString path = FFolder + name;
        KELVANE_VERIFY_THROWS_NAMING(document.loadFromFile(path), path, reason);
        QVERIFY(!document.isLoading());
        QCOMPARE(document.text(), QByteArray("kept"));
        QVERIFY(changed.isEmpty());
    }

    void bigFileLoadsInPieces()
    {
        TDocument document;
        document.setText("old");
        const std::unique_ptr<QStringList> seen(record(document, this));
        document.loadFromFile(FBigFile);
        QVERIFY(document.isLoading());
        QCOMPARE(*seen, (QStringList {"started", "reset"}));
        const qsizetype firstPiece = document.buffer().size();
        QVERIFY(firstPiece > 0 && firstPiece < FBigText.size());
        QTRY_VERIFY_WITH_TIMEOUT(!document.isLoading(), 60000);
        QCOMPARE(seen->mid(2), (QStringList {"changed", "finished"}));
        QCOMPARE(document.text(), FBigText);

        // The same file again: the old text comes back and nothing changed.
        seen->clear();
        document.loadFromFile(FBigFile);
        QVERIFY(document.isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!document.isLoading(), 60000);
        QCOMPARE(*seen, (QStringList {"started", "reset", "restored", "finished"}));
        QCOMPARE(document.text(), FBigText);
    }

    // While the file is still loading, whatever needs the whole document gets all of it.
    void wholeDocumentWhileLoading()
    {
        TDocument document;
        document.setText("old");
        document.loadFromFile(FBigFile);
        QVERIFY(document.isLoading());
        QVERIFY(document.text() == FBigText);
        QVERIFY(!document.isLoading());

        document.setText("old");
        document.loadFromFile(FBigFile);
        const QString saved = FFolder + QStringLiteral("saved-while-loading.nfo");
        document.saveToFile(saved);
        QVERIFY(TScratch::readFile(saved) == TBigArt::withLineFeeds()); // its own line ends

        document.setText("old");
        document.loadFromFile(FBigFile);
        document.replace(0, 0, "Q", TUndoHistory::TKind::Typing);
        QVERIFY(document.text() == "Q" + FBigText);
    }

    // A file that grows beyond the limit while it loads: the old text comes back.
    void loadFailingMidway()
    {
        const QString path = FFolder + QStringLiteral("growing.nfo");
        TScratch::writeFile(path, QByteArray(5 << 20, 'x'));
        TDocument document;
        document.setFileSizeLimit(6 << 20);
        document.setText("old\r\ntext");
        const std::unique_ptr<QStringList> seen(record(document, this));
        QSignalSpy failed(&document, &TDocument::loadFailed);
        document.loadFromFile(path);
        QVERIFY(document.isLoading());
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.write(QByteArray(2 << 20, 'y')) == 2 << 20);
        file.close();
        QTRY_VERIFY_WITH_TIMEOUT(!document.isLoading(), 60000);
        QCOMPARE(*seen, (QStringList {"started", "reset", "restored", "failed"}));
        QCOMPARE(failed.at(0).at(0).toString(), path);
        QVERIFY(failed.at(0).at(1).toString().contains(path));
        QCOMPARE(document.text(), QByteArray("old\r\ntext"));
    }

    // The write goes on in a worker: the call returns at once, and the signal comes from the
    // event loop once the file is whole.
    void saveInTheBackground()
    {
        const QString path = FFolder + QStringLiteral("background.nfo");
        TScratch::writeFile(path, "old");
        TDocument document;
        document.setText(FBigText);
        QSignalSpy finished(&document, &TDocument::saveFinished);
        QSignalSpy failed(&document, &TDocument::saveFailed);
        document.startSaving(path);
        QVERIFY(document.isSaving());
        QVERIFY(finished.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!document.isSaving(), 60000);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), path);
        QVERIFY(failed.isEmpty());
        QVERIFY(TScratch::readFile(path) == FBigText);
    }

    void changesWaitForTheSave_data()
    {
        QTest::addColumn<TOperation>("operation");
        QTest::newRow("new text") << TOperation(
            [](TDocument &document, const QString &) { document.setText("Z"); });
        QTest::newRow("a load") << TOperation([](TDocument &document, const QString &folder) {
            TScratch::writeFile(folder + QStringLiteral("z.nfo"), "Z");
            document.loadFromFile(folder + QStringLiteral("z.nfo"));
        });
        QTest::newRow("another save") << TOperation([](TDocument &document, const QString &folder) {
            document.saveToFile(folder + QStringLiteral("other.nfo"));
        });
    }

    // Whatever replaces the whole text (or writes it again) while it is being saved first
    // lets the save end: the save is reported before the change, and the file holds the text
    // as it was when the save began.
    void changesWaitForTheSave()
    {
        QFETCH(TOperation, operation);
        const QString path = FFolder + QStringLiteral("waited.nfo");
        TDocument document;
        document.setText(FBigText);
        document.replace(0, 0, "Q", TUndoHistory::TKind::Typing);
        QStringList order;
        connect(&document, &TDocument::saveFinished, this, [&] { order << "saved"; });
        connect(&document, &TDocument::changed, this, [&] { order << "changed"; });
        document.startSaving(path);
        QVERIFY(document.isSaving());
        operation(document, FFolder);
        QVERIFY(!document.isSaving());
        QCOMPARE(order.value(0), QStringLiteral("saved"));
        QVERIFY(TScratch::readFile(path) == "Q" + FBigText);
    }

    void editsGoOnDuringTheSave_data()
    {
        QTest::addColumn<TOperation>("edit");
        QTest::addColumn<bool>("halfCopied"); // the worker has copied half the text, else none
        const TOperation typing = [](TDocument &document, const QString &) {
            const qsizetype positions[] = {0, document.buffer().size() / 2 + 1, 7, 8};
            for (const qsizetype at : positions)
                document.replace(at, 0, "Z", TUndoHistory::TKind::Typing);
            document.replace(document.buffer().size(), 0, "end", TUndoHistory::TKind::Typing);
        };
        const TOperation deletion = [](TDocument &document, const QString &) {
            document.replace(3, 2, QByteArray(), TUndoHistory::TKind::Backspace);
            document.replace(3, 2, QByteArray(), TUndoHistory::TKind::Delete);
        };
        const TOperation unrecorded = [](TDocument &document, const QString &) {
            document.replaceUnrecorded(1, 3, "palette");
        };
        const TOperation cutAcross = [](TDocument &document, const QString &) {
            const qsizetype half = document.buffer().size() / 2;
            document.replace(half - 100000, 200000, "pasted", TUndoHistory::TKind::Other);
        };
        const TOperation undo = [](TDocument &document, const QString &) { document.undo(); };
        const TOperation redo = [](TDocument &document, const QString &) { document.redo(); };
        const TOperation everything = [=](TDocument &document, const QString &folder) {
            for (const TOperation &edit : {redo, undo, typing, deletion, cutAcross, unrecorded})
                edit(document, folder);
        };
        for (const bool half : {false, true}) {
            const char *const when = half ? ", half copied" : "";
            QTest::addRow("typing%s", when) << typing << half;
            QTest::addRow("deleting%s", when) << deletion << half;
            QTest::addRow("an edit without undo%s", when) << unrecorded << half;
            QTest::addRow("a cut across the half%s", when) << cutAcross << half;
            QTest::addRow("undo%s", when) << undo << half;
            QTest::addRow("redo%s", when) << redo << half;
            QTest::addRow("all of them%s", when) << everything << half;
        }
    }

    // An edit while the text is being saved goes on at once, also while the worker is still
    // copying the text (held here before any piece, or once half is copied): the document
    // holds the edit as it would without a save, and the file the text as it was at the start.
    void editsGoOnDuringTheSave()
    {
        QFETCH(TOperation, edit);
        QFETCH(bool, halfCopied);
        // "Q" to undo at the start, and "R" there to do again.
        const auto prepare = [this](TDocument &document) {
            document.setText(FBigText.left(qsizetype(1) << 20)); // four pieces of the copy
            document.replace(0, 0, "Q", TUndoHistory::TKind::Typing);
            document.breakUndoJoining();
            document.replace(0, 0, "R", TUndoHistory::TKind::Typing);
            document.undo();
        };
        TDocument unsaved;
        prepare(unsaved);
        edit(unsaved, FFolder);
        const QByteArray edited = unsaved.text();

        const QString path = FFolder + QStringLiteral("edited-meanwhile.nfo");
        TDocument document;
        prepare(document);
        // Bytes of its own: sharing the document's would let its edits copy them first.
        const QByteArray saved(document.buffer().data(), document.buffer().size());
        QVERIFY(edited != saved);
        QSemaphore reached, go;
        bool held = false; // the worker's own
        const qsizetype holdAt = halfCopied ? saved.size() / 2 : 0;
        document.setSaveCopyHook([&](qsizetype copied) {
            if (held || copied < holdAt)
                return;
            held = true;
            reached.release();
            go.tryAcquire(1, 10000); // an edit that waited for the save fails below
        });
        QSignalSpy finished(&document, &TDocument::saveFinished);
        const quint64 revision = document.revision();
        document.startSaving(path);
        QVERIFY(reached.tryAcquire(1, 60000));
        edit(document, FFolder);
        QVERIFY(document.isSaving()); // not waited for
        go.release();
        QVERIFY(document.text() == edited);
        QTRY_VERIFY_WITH_TIMEOUT(!document.isSaving(), 60000);
        QCOMPARE(finished.size(), 1);
        QVERIFY(TScratch::readFile(path) == saved);
        QVERIFY(document.text() == edited);
        QVERIFY(document.revision() != revision);
        // The next save writes the edited text.
        document.startSaving(path);
        document.waitForSaveBlocking();
        QVERIFY(TScratch::readFile(path) == edited);
    }

    void snapshotKeepsTheTextOfItsStart_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("editSize"); // the most bytes an edit takes out or puts in
        QTest::newRow("keys") << 1u << 3;
        QTest::newRow("keys, another run") << 2u << 3;
        QTest::newRow("cuts and pastes") << 3u << 20000;
        QTest::newRow("cuts and pastes, another run") << 4u << 20000;
    }

    // Edits anywhere, ahead of the worker's copy and behind it, in any order with pieces of
    // the copy: the copy is the text of the start, the buffer holds every edit.
    void snapshotKeepsTheTextOfItsStart()
    {
        QFETCH(quint32, seed);
        QFETCH(int, editSize);
        QRandomGenerator random(seed);
        const auto someText = [&](int most) {
            QByteArray bytes;
            for (int n = random.bounded(most + 1); n > 0; --n)
                bytes += random.bounded(8) == 0 ? '\n' : char('a' + random.bounded(26));
            return bytes;
        };
        TTextBuffer buffer(someText(200000));
        const QByteArray start = buffer.bytes();
        QByteArray edited = start;
        TSaveSnapshot snapshot(buffer);
        QByteArray copy(snapshot.size(), '\0');
        qsizetype copied = 0;
        while (copied < copy.size()) {
            if (random.bounded(4) == 0) {
                copied += snapshot.copyNext(
                    copy.data() + copied,
                    std::min(copy.size() - copied, qsizetype(1 + random.bounded(8000))));
                continue;
            }
            const TTextBuffer::TReplaced done
                = snapshot.change(buffer, random.bounded(buffer.size() + 1),
                                  random.bounded(editSize + 1), someText(editSize));
            edited.replace(done.start, done.removed.size(), done.inserted);
        }
        QCOMPARE(snapshot.copyNext(copy.data(), 1), 0);
        QVERIFY(copy == start);
        QVERIFY(buffer.bytes() == edited);
        QVERIFY(edited != start);
        // Once copied, an edit keeps nothing more.
        snapshot.change(buffer, 0, 10, "after");
        QCOMPARE(snapshot.copyNext(copy.data(), 1), 0);
    }

    // The worker's write fails (the disk is full): the old file is whole and nothing is left
    // beside it; the failure names the file and the reason.
    void aBackgroundSaveThatFails()
    {
        const QString folder = TScratch::folder(QStringLiteral("full"));
        const QString path = folder + QStringLiteral("kept.nfo");
        TScratch::writeFile(path, "old");
        TDocument document;
        document.setText(FBigText);
        QSignalSpy finished(&document, &TDocument::saveFinished);
        QSignalSpy failed(&document, &TDocument::saveFailed);
        {
            const TFileSizeLimit full(65536);
            QVERIFY(full.isActive());
            document.startSaving(path);
            QTRY_VERIFY_WITH_TIMEOUT(!document.isSaving(), 60000);
        }
        QVERIFY(finished.isEmpty());
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), path);
        const QString message = failed.at(0).at(1).toString();
        QVERIFY2(message.contains(path), qPrintable(message));
        QVERIFY2(message.contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
                 qPrintable(message));
        QCOMPARE(TScratch::readFile(path), QByteArray("old"));
        QCOMPARE(TScratch::rawNames(QFile::encodeName(folder)), QList<QByteArray> {"kept.nfo"});
        QVERIFY(document.text() == FBigText);
    }

    // A document that goes while its file is written finishes the file first.
    void aDocumentGoingDuringItsSave()
    {
        const QString path = FFolder + QStringLiteral("last.nfo");
        {
            TDocument document;
            document.setText(FBigText);
            document.startSaving(path);
            QVERIFY(document.isSaving());
        }
        QVERIFY(TScratch::readFile(path) == FBigText);
    }

    // A record at the file's end is no text: it is not held, counted as a line or normalized,
    // and every save writes its bytes back behind the text.
    void sauceKeptApart_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("held");
        QTest::addColumn<QByteArray>("tail"); // "" when the file has no record
        QTest::addColumn<QByteArray>("unedited"); // what a save writes at once
        const QByteArray text = "\xDB\xDB art\r\nby Ada\r\n";
        const QByteArray comments = TSauceFixture::tail({"a comment", "www.example.org"});
        QTest::newRow("record with comments")
            << text + comments << text << comments << text + comments;
        QTest::newRow("record without end-of-file byte")
            << text + TSauceFixture::record() << text << TSauceFixture::record()
            << text + TSauceFixture::record();
        // Line breaks in the record stay as they are; the text's LF lines are held with CR LF
        // and saved with LF.
        TSauceFixture::TFields breaks;
        breaks.title = "a\rb\nc";
        const QByteArray loneBreaks = TSauceFixture::tail({"\n\r"}, breaks);
        QTest::newRow("LF lines and line breaks in the record")
            << "one\ntwo" + loneBreaks << QByteArray("one\r\ntwo") << loneBreaks
            << "one\ntwo" + loneBreaks;
        QTest::newRow("only a record") << comments << QByteArray() << comments << comments;
        QTest::newRow("UTF-8 art with a record")
            << kBoxUtf8 + comments << kBoxCells << comments << kBoxUtf8 + comments;
        const QByteArray lying = text + '\x1A' + TSauceFixture::record();
        QByteArray lyingCount = lying;
        lyingCount[lyingCount.size() - 24] = 2; // two comment lines, and no COMNT
        QTest::newRow("lying comment count: text")
            << lyingCount << lyingCount << QByteArray() << lyingCount;
    }
    void sauceKeptApart()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, held);
        QFETCH(QByteArray, tail);
        QFETCH(QByteArray, unedited);
        const QString path = FFolder + QStringLiteral("sauce.nfo");
        const QString saved = FFolder + QStringLiteral("sauce-saved.nfo");
        TScratch::writeFile(path, file);
        TDocument document;
        document.setText("start");
        document.loadFromFile(path);
        QCOMPARE(document.text(), held);
        QCOMPARE(document.buffer().lineCount(), held.count("\r\n") + 1);
        QCOMPARE(document.sauce() ? document.sauce()->tail() : QByteArray(), tail);
        QCOMPARE(document.sauceWidth(), tail.isEmpty() ? 0 : 80);
        document.saveToFile(saved);
        QCOMPARE(TScratch::readFile(saved), unedited);

        // Edited: the same tail behind the new text, written at once and in the background.
        document.replace(0, 0, "\xB0new\r\n", TUndoHistory::TKind::Typing);
        document.saveToFile(saved);
        const QByteArray edited = TScratch::readFile(saved);
        QVERIFY(edited.endsWith(tail));
        QCOMPARE(edited, document.fileBytes());
        TScratch::writeFile(saved, "old");
        document.startSaving(saved);
        QCOMPARE(document.waitForSaveBlocking(), std::nullopt);
        QCOMPARE(TScratch::readFile(saved), edited);
        // Read back, the saved file has the same record and the edited text.
        TDocument again;
        again.loadFromFile(saved);
        QCOMPARE(again.text(), document.text());
        QCOMPARE(again.sauce() ? again.sauce()->tail() : QByteArray(), tail);
    }

    // The record is the last loaded file's: a file without one, new text or a failed load.
    void sauceFollowsTheDocument()
    {
        const QString withRecord = FFolder + QStringLiteral("with.nfo");
        const QString otherRecord = FFolder + QStringLiteral("other.nfo");
        const QString without = FFolder + QStringLiteral("without.nfo");
        TSauceFixture::TFields wide;
        wide.width = 132;
        TScratch::writeFile(withRecord, "text" + TSauceFixture::tail());
        TScratch::writeFile(otherRecord, "text" + TSauceFixture::tail({}, wide));
        TScratch::writeFile(without, "text");
        const auto width = [](const TDocument &document) {
            return document.sauce() ? document.sauceWidth() : -1;
        };

        TDocument document;
        document.loadFromFile(withRecord);
        QCOMPARE(width(document), 80);
        // The same text with another record: only the record changes.
        QSignalSpy changed(&document, &TDocument::changed);
        document.loadFromFile(otherRecord);
        QCOMPARE(width(document), 132);
        QVERIFY(changed.isEmpty());
        document.loadFromFile(without);
        QCOMPARE(width(document), -1);
        QCOMPARE(document.fileBytes(), QByteArray("text"));
        document.loadFromFile(withRecord);
        QVERIFY(TThrows::messageOf([&] { document.loadFromFile(FFolder + "missing.nfo"); }));
        QCOMPARE(width(document), 80);
        document.setText("new");
        QCOMPARE(width(document), -1);
        document.loadFromFile(withRecord);
        document.clear();
        QCOMPARE(width(document), -1);
        QCOMPARE(document.fileBytes(), QByteArray());
    }

    // A big file of bytes is read at once by workers, in parts: the text, its lines, its
    // record and how it is saved are those a load in pieces gives, whatever line breaks stand
    // at the bounds of the parts; the same file again gives the old text back. So too when no
    // table was chosen and the file's first bytes show it is not UTF-8 art.
    void wholeFileOnWorkers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("chosen");
        // More than is read at once.
        const QByteArray lf = TBigArt::withLineFeeds().left(5 << 20);
        const QByteArray crLf = QByteArray(lf).replace("\n", "\r\n");
        for (const bool chosen : {true, false}) {
            const char *const how = chosen ? "code page 437 chosen" : "nothing chosen";
            QTest::addRow("CR LF, %s", how) << crLf << chosen;
            QTest::addRow("lone LF, %s", how) << lf << chosen;
            QTest::addRow("lone CR, a CR at the end, %s", how)
                << QByteArray(lf).replace('\n', '\r') + "\r" << chosen;
            QTest::addRow("mixed, tabs, %s", how)
                << QByteArray(lf).replace("\xCD\n", "\t\r\r\n\n\t") << chosen;
            // The first piece, read before the workers, sees lone LFs only: saved with CR LF
            // all the same, as the file mixes them.
            QTest::addRow("lone LF first, CR LF behind, %s", how)
                << lf.left(1 << 20) + crLf.mid(crLf.indexOf('\n', 2 << 20) + 1) << chosen;
            QTest::addRow("a record behind a CR, %s", how)
                << crLf + "\r" + TSauceFixture::tail({"big"}) << chosen;
            QTest::addRow("one line, %s", how) << QByteArray(5 << 20, '\xDB') << chosen;
        }
    }
    void wholeFileOnWorkers()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, chosen);
        const std::optional<TEncodingChoice> choice
            = chosen ? std::optional(TEncodingChoice::Cp437) : std::nullopt;
        const QString path = FFolder + QStringLiteral("workers.nfo");
        TScratch::writeFile(path, bytes);
        TDocument pieces;
        pieces.loadFromFile(path, choice);
        pieces.finishLoading();

        TDocument document;
        document.setWorkerLoadSize(1 << 20);
        document.setText("old");
        const std::unique_ptr<QStringList> seen(record(document, this));
        int appended = 0;
        const QMetaObject::Connection counting
            = connect(&document, &TDocument::appended, this, [&appended] { ++appended; });
        document.loadFromFile(path, choice);
        QVERIFY(document.isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!document.isLoading(), 60000);
        disconnect(counting);
        QCOMPARE(*seen, (QStringList {"started", "reset", "changed", "finished"}));
        QCOMPARE(appended, 1); // at the end only: no pieces came in between
        QVERIFY(document.text() == pieces.text());
        QCOMPARE(document.sauce().has_value(), pieces.sauce().has_value());
        QVERIFY(document.encoding() == pieces.encoding());
        QVERIFY(document.fileBytes() == pieces.fileBytes());
        const TTextBuffer &held = document.buffer();
        const TTextBuffer &expected = pieces.buffer();
        QCOMPARE(held.lineCount(), expected.lineCount());
        QCOMPARE(held.widestLine(), expected.widestLine());
        for (qsizetype line = 0; line < expected.lineCount(); line += 997) {
            QCOMPARE(held.lineStart(line), expected.lineStart(line));
            QCOMPARE(held.lineOf(held.lineEnd(line)), line);
        }
        QCOMPARE(held.lineStart(expected.lineCount() - 1),
                 expected.lineStart(expected.lineCount() - 1));

        seen->clear();
        document.loadFromFile(path, choice);
        document.finishLoading();
        QCOMPARE(*seen, (QStringList {"started", "reset", "restored", "finished"}));
        QVERIFY(document.text() == pieces.text());

        // Stopped: the old text is back.
        document.setText("old");
        document.loadFromFile(path, choice);
        document.cancelLoading();
        QVERIFY(!document.isLoading());
        QCOMPARE(document.text(), QByteArray("old"));
    }

    // A big file read ahead as the program starts: its first load takes the text read, which
    // is the text, the lines, the record and the encoding a load in pieces gives; a later load
    // of the same file reads it again.
    void readAhead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("choice"); // a TEncodingChoice, or -1 for none
        // More than is read at once.
        const QByteArray lf = TBigArt::withLineFeeds().left(5 << 20);
        const QByteArray crLf = QByteArray(lf).replace("\n", "\r\n");
        QTest::newRow("CR LF") << crLf << -1;
        QTest::newRow("lone LF") << lf << -1;
        QTest::newRow("mixed, tabs") << QByteArray(lf).replace("\xCD\n", "\t\r\r\n\n\t") << -1;
        QTest::newRow("a record behind a CR") << crLf + "\r" + TSauceFixture::tail({"big"}) << -1;
        QTest::newRow("code page 437 chosen") << crLf << int(TEncodingChoice::Cp437);
        QTest::newRow("Windows-1252 chosen") << lf << int(TEncodingChoice::Windows1252);
        QTest::newRow("UTF-8 chosen, not UTF-8") << crLf << int(TEncodingChoice::Utf8);
    }
    void readAhead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, choice);
        const std::optional<TEncodingChoice> chosen
            = choice < 0 ? std::nullopt : std::optional(TEncodingChoice(choice));
        const QString path = FFolder + QStringLiteral("ahead.nfo");
        TScratch::writeFile(path, bytes);
        TDocument pieces;
        pieces.loadFromFile(path, chosen);
        pieces.finishLoading();

        const TDocumentReadAhead ahead(path, chosen, 1 << 20);
        TDocument document;
        document.setWorkerLoadSize(1 << 20);
        const std::unique_ptr<QStringList> seen(record(document, this));
        document.loadFromFile(path, chosen);
        QVERIFY(document.isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!document.isLoading(), 60000);
        QVERIFY(document.tookReadAhead());
        QCOMPARE(*seen, (QStringList {"started", "reset", "changed", "finished"}));
        QVERIFY(document.text() == pieces.text());
        QVERIFY(document.encoding() == pieces.encoding());
        QCOMPARE(document.sauce().has_value(), pieces.sauce().has_value());
        QVERIFY(document.fileBytes() == pieces.fileBytes());
        const TTextBuffer &held = document.buffer();
        const TTextBuffer &expected = pieces.buffer();
        QCOMPARE(held.lineCount(), expected.lineCount());
        QCOMPARE(held.widestLine(), expected.widestLine());
        for (qsizetype line = 0; line < expected.lineCount(); line += 997)
            QCOMPARE(held.lineStart(line), expected.lineStart(line));

        document.setText("old");
        document.loadFromFile(path, chosen);
        document.finishLoading();
        QVERIFY(!document.tookReadAhead());
        QVERIFY(document.text() == pieces.text());
    }

    // A file read ahead is not taken when the first load is of another file or in another
    // encoding, when the file is no longer the one read (replaced, written in place, gone),
    // or when it was not read (UTF-8 art, a small file): the load reads the file as it stands
    // then, or says why it cannot, as it would have without the read ahead.
    void readAheadNotTaken_data()
    {
        QTest::addColumn<QString>("what");
        for (const char *what : {"another file", "another encoding", "replaced", "written in place",
                                 "removed", "UTF-8 art", "small"})
            QTest::newRow(what) << QString::fromLatin1(what);
    }
    void readAheadNotTaken()
    {
        QFETCH(QString, what);
        const QByteArray lf = TBigArt::withLineFeeds().left(5 << 20);
        const QString path = FFolder + QStringLiteral("ahead.nfo");
        const QString other = FFolder + QStringLiteral("other.nfo");
        QByteArray first = QByteArray(lf).replace("\n", "\r\n");
        if (what == QLatin1String("UTF-8 art"))
            first = QByteArray(kBoxUtf8 + "\r\n").repeated(220000);
        else if (what == QLatin1String("small"))
            first = lf.left(1 << 19);
        TScratch::writeFile(path, first);
        // Bytes of the same size, so that only the file's identity or time tells them apart.
        const QByteArray second = QByteArray(first).replace('\xDB', '\xB0');
        TScratch::writeFile(other, second);

        std::optional<TEncodingChoice> choice;
        const TDocumentReadAhead ahead(path, choice, 1 << 20);
        ahead.wait();
        QString loaded = path;
        QByteArray expected = first;
        if (what == QLatin1String("another file")) {
            loaded = other;
            expected = second;
        } else if (what == QLatin1String("another encoding")) {
            choice = TEncodingChoice::Latin1;
        } else if (what == QLatin1String("replaced")) {
            QVERIFY(::rename(fileNameBytes(other).constData(), fileNameBytes(path).constData())
                    == 0);
            expected = second;
        } else if (what == QLatin1String("written in place")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QCOMPARE(file.write(second), second.size());
            // A later time of change, even on a file system that keeps it in whole seconds.
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5),
                                     QFileDevice::FileModificationTime));
            file.close();
            expected = second;
        } else if (what == QLatin1String("removed")) {
            QVERIFY(QFile::remove(path));
            TDocument document;
            document.setWorkerLoadSize(1 << 20);
            document.setText("kept");
            const std::optional<QString> message
                = TThrows::messageOf([&] { document.loadFromFile(path); });
            QCOMPARE(document.text(), QByteArray("kept"));
            TDocument without;
            QVERIFY(message);
            QCOMPARE(TThrows::messageOf([&] { without.loadFromFile(path); }), message);
            return;
        }
        TDocument document;
        document.setWorkerLoadSize(1 << 20);
        document.loadFromFile(loaded, choice);
        document.finishLoading();
        QVERIFY(!document.tookReadAhead());
        TDocument reference;
        reference.loadFromFile(loaded, choice);
        reference.finishLoading();
        QVERIFY(document.text() == reference.text());
        QVERIFY(document.encoding() == reference.encoding());
        QVERIFY(document.fileBytes() == expected);

        // Dropped by that first load: the file read ahead is taken by no later one.
        if (loaded != path) {
            document.loadFromFile(path, choice);
            document.finishLoading();
            QVERIFY(!document.tookReadAhead());
            QVERIFY(document.fileBytes() == first);
        }
    }

    // A file read ahead that this user may not read: the load says so, as it would have
    // without the read ahead.
    void readAheadOfAnUnreadableFile()
    {
        KELVANE_RUN_AS_NOBODY(); // root may read any file
        const QString path = FFolder + QStringLiteral("secret.nfo");
        TScratch::writeFile(path, TBigArt::withLineFeeds().left(5 << 20));
        QVERIFY(::chmod(fileNameBytes(path).constData(), 0) == 0);
        TDocument without;
        const std::optional<QString> message
            = TThrows::messageOf([&] { without.loadFromFile(path); });
        QVERIFY(message);
        QVERIFY(message->contains(path));

        const TDocumentReadAhead ahead(path, std::nullopt, 1 << 20);
        ahead.wait();
        TDocument document;
        document.setWorkerLoadSize(1 << 20);
        document.setText("kept");
        QCOMPARE(TThrows::messageOf([&] { document.loadFromFile(path); }), message);
        QVERIFY(!document.isLoading());
        QCOMPARE(document.text(), QByteArray("kept"));
    }

    // A big file loads in pieces; its record still stays out of the text, and comes with the
    // load's end.
    void bigFileWithARecord()
    {
        const QString path = FFolder + QStringLiteral("big-sauce.nfo");
        const QByteArray tail = TSauceFixture::tail({"big", "file"});
        TScratch::writeFile(path, TBigArt::withLineFeeds() + tail);
        TDocument document;
        document.loadFromFile(path);
        QVERIFY(document.isLoading());
        QVERIFY(!document.sauce());
        QTRY_VERIFY_WITH_TIMEOUT(!document.isLoading(), 60000);
        QVERIFY(document.text() == FBigText);
        QVERIFY(document.sauce());
        QCOMPARE(document.sauce()->tail(), tail);
        const QString saved = FFolder + QStringLiteral("big-sauce-saved.nfo");
        document.startSaving(saved);
        QCOMPARE(document.waitForSaveBlocking(), std::nullopt);
        QVERIFY(TScratch::readFile(saved) == TBigArt::withLineFeeds() + tail);
    }
};

QTEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
