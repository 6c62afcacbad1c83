// SPDX-License-Identifier: GPL-3.0-or-later
// Files that are not code page 437: which table a file's bytes are shown through, UTF-8 art
// held in the table that has its characters and saved back as it was, and code page 437 art
// damaged by a reading as Windows-1252 that the same bytes repair.
#include "common/artfixtures.h"
#include "common/scratch.h"
#include "document/document.h"
#include "document/encodingdetect.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QByteArray latin1(const QString &text)
{
    return text.toLatin1();
}

// Text in Windows-1252, where Latin-1 has no sign.
QByteArray windows1252(const QString &text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const int byte = TEncodingText::toByte(TTextEncoding::Windows1252, c.unicode());
        bytes += c == u'\n' ? '\n' : char(byte);
    }
    return bytes;
}

const QString kGerman = QStringLiteral(
    u"Grüße aus München!\nDiese Veröffentlichung enthält für Sie die ungekürzte Fassung.\n"
    u"Änderungen und Übersetzung: Jürgen Weiß.\n");
const QString kFrench = QStringLiteral(
    u"Voilà la dernière édition, réalisée à Genève.\nÇa a été très amusant à préparer; "
    u"merci à tous les créateurs.\n");
const QString kGerman1252 = QStringLiteral(
    u"„Grüße“ aus Köln – der Eintritt kostet 5 € für Schüler…\nDanke für’s Lesen.\n");

// Code page 437 art: a frame of double lines round shaded blocks, and a signature.
const QByteArray kArt = QByteArrayLiteral("\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB\r\n"
                                          "\xBA \xDB\xDB\xB2\xB2\xB1\xB0  \xBA\r\n"
                                          "\xBA \xDC\xDC\xDF\xDF\xDB\xDB  \xBA\r\n"
                                          "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC\r\n"
                                          "  gr\x81\xE1\x65 von M\x81nchen\r\n");

using TArtFixtures::misreadAsUtf8;

// Block art with a frame, shades and a name: nearly every character beyond ASCII is one that
// code page 437 lacks once read as Windows-1252 (Û Ý É Í »).
const QByteArray kBlockArt = QByteArrayLiteral(" \xDC\xDC\xDC\xDC   \xDC\xDC\xDC\xDC\r\n"
                                               "\xDB\xDB\xDF\xDF\xDB\xDB \xDB\xDB\xB2\xB1\xB0\r\n"
                                               "\xC9\xCD\xCD\xCD\xCD\xCD\xBB\r\n"
                                               "\xBA Ada \xBA\r\n"
                                               "\xC8\xCD\xCD\xCD\xCD\xCD\xBC\r\n");
// Half blocks and shades only: read as Windows-1252 they are Ü ß ° ± ², which code page 437
// has as well, so the UTF-8 file opens as code page 437 cells.
const QByteArray kHalfBlocks = QByteArrayLiteral("\xDC\xDC\xDF\xDF \xB0\xB1\xB2\xB2\xB1\xB0\r\n"
                                                 "\xDF\xDF\xDC\xDC \xB2\xB2\xB1\xB1\xB0\xB0\r\n");

} // namespace

class TestEncodings : public QObject
{
    Q_OBJECT

private slots:
    void tableOfBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TTextEncoding>("table");
        QTest::newRow("ASCII") << QByteArray("plain text\r\n") << TTextEncoding::Cp437;
        QTest::newRow("German in Latin-1") << latin1(kGerman) << TTextEncoding::Latin1;
        QTest::newRow("French in Latin-1") << latin1(kFrench) << TTextEncoding::Latin1;
        QTest::newRow("German in 1252 with euro and low quotes")
            << windows1252(kGerman1252) << TTextEncoding::Windows1252;
        QTest::newRow("art") << kArt << TTextEncoding::Cp437;
        QTest::newRow("German in code page 437")
            << QByteArray("Gr\x81\xE1\x65 f\x81r Sie, \x84nderungen von J\x81rgen\r\n")
            << TTextEncoding::Cp437;
        QTest::newRow("one accented word is doubt")
            << latin1(QStringLiteral(u"a café\n")) << TTextEncoding::Cp437;
        QTest::newRow("prose beside block runs")
            << latin1(kGerman) + QByteArray("\xDB\xDB\xDB\xDB\r\n") << TTextEncoding::Cp437;
        QTest::newRow("a byte 1252 lacks")
            << latin1(kGerman) + QByteArray("\x81") << TTextEncoding::Cp437;
    }
    void tableOfBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(TTextEncoding, table);
        QCOMPARE(detectByteTable(bytes), table);
    }

    // A file opens through its table, shows its characters, and an unedited save gives back
    // its bytes, line ends included.
    void filesOpenReadableAndSaveBack_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<TTextEncoding>("table");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QString>("text"); // line breaks as "\n"
        // A file held as its bytes has CR LF line breaks, as every such file is saved.
        const auto crlf = [](QByteArray bytes) { return bytes.replace("\n", "\r\n"); };
        QTest::newRow("Latin-1 German")
            << crlf(latin1(kGerman)) << TTextEncoding::Latin1 << false << kGerman;
        QTest::newRow("Latin-1 French")
            << crlf(latin1(kFrench)) << TTextEncoding::Latin1 << false << kFrench;
        QTest::newRow("1252 German")
            << crlf(windows1252(kGerman1252)) << TTextEncoding::Windows1252 << false << kGerman1252;
        const QString western = QStringLiteral(u" ¤°¸¬¯ ¸.·°¯¯°·.¸\r\n ¤ release ¤ ¾ ©\r\n");
        QTest::newRow("UTF-8 art with Western characters")
            << western.toUtf8() << TTextEncoding::Windows1252 << true
            << QString(western).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const QString lf = QStringLiteral(u"¤°¸\n ¯¬ Ðþ\n");
        QTest::newRow("UTF-8 with LF line ends")
            << lf.toUtf8() << TTextEncoding::Windows1252 << true << lf;
        const QString c1 = QStringLiteral(u"\u0085 ¤\r\n");
        QTest::newRow("UTF-8 with a C1 control")
            << c1.toUtf8() << TTextEncoding::Latin1 << true << QStringLiteral(u"\u0085 ¤\n");
        const QString box = QStringLiteral(u"┌─┐ äö\r\n");
        QTest::newRow("UTF-8 that code page 437 fits")
            << box.toUtf8() << TTextEncoding::Cp437 << true << QStringLiteral(u"┌─┐ äö\n");
        QTest::newRow("code page 437 art") << kArt << TTextEncoding::Cp437 << false
                                           << TEncodingText::toUnicode(TTextEncoding::Cp437, kArt);
    }
    void filesOpenReadableAndSaveBack()
    {
        QFETCH(QByteArray, file);
        QFETCH(TTextEncoding, table);
        QFETCH(bool, utf8);
        QFETCH(QString, text);
        const QString path = TScratch::folder(QStringLiteral("open")) + QStringLiteral("f.nfo");
        TScratch::writeFile(path, file);
        TDocument document;
        document.loadFromFile(path);
        QCOMPARE(document.encoding().table, table);
        QCOMPARE(document.encoding().utf8, utf8);
        QCOMPARE(TEncodingText::toUnicode(table, document.text()), text);
        QCOMPARE(document.fileBytes(), file);
        QCOMPARE(document.charactersWithoutForm(), -1);
    }

    // A UTF-8 file that no table fits keeps its bytes, and says how many characters have no
    // form.
    void utf8ThatNoTableFitsStaysBytes()
    {
        const QByteArray file = QStringLiteral(u"█ ¤ 中 ☃ ü\r\n").toUtf8();
        const QString path = TScratch::folder(QStringLiteral("unfit")) + QStringLiteral("f.nfo");
        TScratch::writeFile(path, file);
        TDocument document;
        document.loadFromFile(path);
        QVERIFY(!document.encoding().utf8);
        QCOMPARE(document.encoding().table, TTextEncoding::Cp437);
        QCOMPARE(document.text(), file);
        QCOMPARE(document.charactersWithoutForm(), 2);
    }

    // The reader's choice wins over what the bytes suggest.
    void chosenTableReadsTheBytes_data()
    {
        QTest::addColumn<TEncodingChoice>("choice");
        QTest::addColumn<TTextEncoding>("table");
        QTest::addColumn<bool>("utf8");
        QTest::newRow("code page 437") << TEncodingChoice::Cp437 << TTextEncoding::Cp437 << false;
        QTest::newRow("Latin-1") << TEncodingChoice::Latin1 << TTextEncoding::Latin1 << false;
        QTest::newRow("UTF-8") << TEncodingChoice::Utf8 << TTextEncoding::Windows1252 << true;
    }
    void chosenTableReadsTheBytes()
    {
        QFETCH(TEncodingChoice, choice);
        QFETCH(TTextEncoding, table);
        QFETCH(bool, utf8);
        const QByteArray file = QStringLiteral(u"für ¤\r\n").toUtf8();
        const QString path = TScratch::folder(QStringLiteral("chosen")) + QStringLiteral("f.nfo");
        TScratch::writeFile(path, file);
        TDocument document;
        document.loadFromFile(path, choice);
        QCOMPARE(document.encoding().table, table);
        QCOMPARE(document.encoding().utf8, utf8);
        QCOMPARE(document.fileBytes(), file);
    }

    // The reverse steps (UTF-8 characters to their Windows-1252 bytes) repair code page 437
    // art that was read as Windows-1252 and saved as UTF-8, and only such art.
    void misreadArtRepaired_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("original"); // empty: not taken for misread art
        QTest::newRow("block art") << misreadAsUtf8(kBlockArt) << kBlockArt;
        QTest::newRow("block art, LF lines") << misreadAsUtf8(kBlockArt).replace("\r\n", "\n")
                                             << QByteArray(kBlockArt).replace("\r\n", "\n");
        QTest::newRow("half blocks and shades") << misreadAsUtf8(kHalfBlocks) << kHalfBlocks;
        QTest::newRow("block art with the byte order mark")
            << "\xEF\xBB\xBF" + misreadAsUtf8(kBlockArt) << kBlockArt;
        QTest::newRow("art and a note in ASCII")
            << misreadAsUtf8(kBlockArt + "Released 1996 by the group.\r\n")
            << kBlockArt + "Released 1996 by the group.\r\n";
        QTest::newRow("UTF-8 prose") << kGerman.toUtf8() << QByteArray();
        QTest::newRow("UTF-8 prose with ÄÖÜ")
            << QStringLiteral(u"Die ÄÖÜ-Regel gilt für Straßen.\n").toUtf8() << QByteArray();
        QTest::newRow("code page 437 bytes") << kBlockArt << QByteArray();
        QTest::newRow("UTF-8 of code page 437 art")
            << TEncodingText::toUnicode(TTextEncoding::Cp437, kBlockArt).toUtf8() << QByteArray();
        QTest::newRow("a character Windows-1252 lacks")
            << misreadAsUtf8(kBlockArt) + QStringLiteral(u"─\r\n").toUtf8() << QByteArray();
        // 0x81 (ü in code page 437) has no character in Windows-1252.
        QTest::newRow("a byte Windows-1252 leaves undefined")
            << misreadAsUtf8(kBlockArt + "gr\x81\xE1\x65\r\n") << QByteArray();
        QTest::newRow("ASCII") << QByteArray("plain text\r\n") << QByteArray();
    }
    void misreadArtRepaired()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, original);
        const std::optional<TUtf8Art> art = misreadCp437Art(file);
        QCOMPARE(art.has_value(), !original.isEmpty());
        if (!art)
            return;
        QCOMPARE(art->cp437, original);
        QVERIFY(art->encoding.utf8);
        QCOMPARE(art->encoding.table, TTextEncoding::Windows1252);
        // Written back the file's way, the bytes give the file again.
        QCOMPARE(encodedForFile(art->cp437, art->encoding), file);
    }

    // A document of misread art offers the repair, shows the art's bytes through code page
    // 437 once asked, and saves either those bytes (in the file's line ends) or, when told to
    // keep the file's own, the file as it was. Other files offer nothing.
    void documentShowsMisreadArtRepaired_data()
    {
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<TTextEncoding>("read"); // the table the UTF-8 file is read in
        QTest::newRow("block art") << kBlockArt << QByteArray("\r\n") << TTextEncoding::Windows1252;
        QTest::newRow("block art, LF lines")
            << kBlockArt << QByteArray("\n") << TTextEncoding::Windows1252;
        QTest::newRow("half blocks and shades")
            << kHalfBlocks << QByteArray("\r\n") << TTextEncoding::Cp437;
        QTest::newRow("half blocks and shades, LF lines")
            << kHalfBlocks << QByteArray("\n") << TTextEncoding::Cp437;
    }
    void documentShowsMisreadArtRepaired()
    {
        QFETCH(QByteArray, original);
        QFETCH(QByteArray, lineEnd);
        QFETCH(TTextEncoding, read);
        original.replace("\r\n", lineEnd);
        const QByteArray file = misreadAsUtf8(original);
        const QString folder = TScratch::folder(QStringLiteral("misread"));
        const QString path = folder + QStringLiteral("art.nfo");
        const QString saved = folder + QStringLiteral("saved.nfo");
        TScratch::writeFile(path, file);
        TDocument document;
        document.loadFromFile(path);
        QVERIFY(document.encoding().utf8);
        QCOMPARE(document.encoding().table, read);
        QVERIFY(document.canShowAsRepairedCp437());
        QCOMPARE(document.fileBytes(), file);

        QSignalSpy repair(&document, &TDocument::repairChanged);
        QSignalSpy changed(&document, &TDocument::changed);
        document.showAsRepairedCp437();
        QVERIFY(!document.canShowAsRepairedCp437());
        QVERIFY(!repair.isEmpty());
        QCOMPARE(changed.size(), 0); // shown otherwise, not changed
        QCOMPARE(document.text(), QByteArray(original).replace(lineEnd, "\r\n"));
        QVERIFY(!document.encoding().utf8);
        QCOMPARE(document.encoding().table, TTextEncoding::Cp437);
        QVERIFY(document.misreadEncoding());

        // Kept: the file as it was, and it still shows repaired.
        document.setSavesKeepFileEncoding(true);
        document.saveToFile(saved);
        QCOMPARE(TScratch::readFile(saved), file);
        QVERIFY(document.misreadEncoding());
        // Repaired: the art's own bytes; the file then is code page 437, and nothing is asked.
        document.setSavesKeepFileEncoding(false);
        document.startSaving(saved);
        QCOMPARE(document.waitForSaveBlocking(), std::nullopt);
        QCOMPARE(TScratch::readFile(saved), original);
        QVERIFY(!document.misreadEncoding());

        // An edit ends the offer.
        document.loadFromFile(path);
        QVERIFY(document.canShowAsRepairedCp437());
        document.replace(0, 0, "x", TUndoHistory::TKind::Typing);
        QVERIFY(!document.canShowAsRepairedCp437());
    }

    void otherFilesOfferNoRepair_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("code page 437 art") << kBlockArt;
        QTest::newRow("UTF-8 prose") << kGerman.toUtf8();
        QTest::newRow("UTF-8 of code page 437 art")
            << TEncodingText::toUnicode(TTextEncoding::Cp437, kBlockArt).toUtf8();
        QTest::newRow("Windows-1252 prose") << windows1252(kGerman1252);
    }
    void otherFilesOfferNoRepair()
    {
        QFETCH(QByteArray, file);
        const QString path = TScratch::folder(QStringLiteral("other")) + QStringLiteral("f.nfo");
        TScratch::writeFile(path, file);
        TDocument document;
        document.loadFromFile(path);
        QVERIFY(!document.canShowAsRepairedCp437());
        const QByteArray before = document.text();
        document.showAsRepairedCp437();
        QCOMPARE(document.text(), before);
        QVERIFY(!document.misreadEncoding());
        QCOMPARE(document.fileBytes(), file);
    }
};

QTEST_GUILESS_MAIN(TestEncodings)
#include "tst_encodings.moc"
