// SPDX-License-Identifier: GPL-3.0-or-later
// The document without a window: loading and saving bytes, change events, loading big files
// in pieces and its failures, edits and their undo.
#include "document/document.h"

#include "common/bigart.h"
#include "common/filesizelimit.h"
#include "common/scratch.h"
#include "common/throws.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

QByteArray allByteValues()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes += char(b);
    return bytes;
}

// What happens to a document that holds "same\r\ntext" (loaded from same.nfo).
using TOperation = std::function<void(TDocument &, const QString &folder)>;

} // namespace

Q_DECLARE_METATYPE(TOperation)

class TestDocument : public QObject
{
    Q_OBJECT

    QString FFolder;
    QString FBigFile;
    QByteArray FBigText; // the big file's bytes as the document holds them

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
        QTest::addColumn<QByteArray>("held"); // and saved back
        QByteArray noBreaks = allByteValues();
        noBreaks.removeIf([](char c) { return c == '\r' || c == '\n'; });
        QTest::newRow("all byte values, CR LF, no final break")
            << noBreaks + "\r\n" + noBreaks << noBreaks + "\r\n" + noBreaks;
        // 0x0A and 0x0D stand alone in it: each becomes CR LF.
        QTest::newRow("all byte values in order")
            << allByteValues() << allByteValues().replace(13, 1, "\r\n").replace(10, 1, "\r\n");
        QTest::newRow("LF-only lines saved back with CR LF")
            << QByteArray("one\ntwo\n\nfour") << QByteArray("one\r\ntwo\r\n\r\nfour");
        QTest::newRow("lone CR and CR CR LF")
            << QByteArray("a\rb\r\r\nc") << QByteArray("a\r\nb\r\n\r\nc");
        QTest::newRow("empty file") << QByteArray() << QByteArray();
    }
    void loadAndSaveKeepEveryByte()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, held);
        const QString path = FFolder + QStringLiteral("bytes.nfo");
        const QString saved = FFolder + QStringLiteral("saved.nfo");
        TScratch::writeFile(path, file);
        TDocument document;
        document.setText("start");
        document.loadFromFile(path);
        QVERIFY(!document.isLoading());
        QCOMPARE(document.text(), held);
        document.saveToFile(saved);
        QCOMPARE(TScratch::readFile(saved), held);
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
        QVERIFY(TScratch::readFile(saved) == FBigText);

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
        QTest::newRow("typing") << TOperation([](TDocument &document, const QString &) {
            document.replace(0, 0, "Z", TUndoHistory::TKind::Typing);
        });
        QTest::newRow("an edit without undo") << TOperation(
            [](TDocument &document, const QString &) { document.replaceUnrecorded(0, 3, "Z"); });
        QTest::newRow("undo") << TOperation(
            [](TDocument &document, const QString &) { document.undo(); });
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

    // Whatever would change the text (or write it again) while it is being saved first lets
    // the save end: the save is reported before the change, and the file holds the text as it
    // was when the save began.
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
};

QTEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
