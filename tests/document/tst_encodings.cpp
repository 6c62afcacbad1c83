// SPDX-License-Identifier: GPL-3.0-or-later
// Files that are not code page 437: which table a file's bytes are shown through, UTF-8 art
// held in the table that has its characters and saved back as it was, and code page 437 art
// damaged by a reading as Windows-1252 that the same bytes repair.
#include "common/scratch.h"
#include "document/document.h"
#include "document/encodingdetect.h"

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
};

QTEST_GUILESS_MAIN(TestEncodings)
#include "tst_encodings.moc"
