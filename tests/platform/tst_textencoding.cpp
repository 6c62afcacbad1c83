// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/bytetext.h"
#include "platform/textencoding.h"

#include <QSet>
#include <QTest>

#include <iconv.h>

namespace {

// The character that the C library's table of that name gives the byte, or -1 when it has
// none: an independent source of the tables.
int libraryCharacter(const char *name, uchar byte)
{
    const iconv_t table = ::iconv_open("UTF-32LE", name);
    if (table == iconv_t(-1))
        qFatal("the C library has no %s table", name);
    char in[1] = {char(byte)};
    char32_t out[2] = {};
    char *inPointer = in;
    char *outPointer = reinterpret_cast<char *>(out);
    size_t inLeft = sizeof in;
    size_t outLeft = sizeof out;
    const bool ok = ::iconv(table, &inPointer, &inLeft, &outPointer, &outLeft) != size_t(-1)
        && outLeft == sizeof out - sizeof(char32_t);
    ::iconv_close(table);
    return ok ? int(out[0]) : -1;
}

const char *libraryName(TTextEncoding table)
{
    return table == TTextEncoding::Windows1252 ? "CP1252" : "ISO-8859-1";
}

} // namespace

class TestTextEncoding : public QObject
{
    Q_OBJECT

private slots:
    // Every byte of every table stands for a character of its own, and that character gives
    // the byte back (but CR and LF, which cannot be inserted alone): text taken from the bytes
    // and put back is the same bytes.
    void everyByteRoundTrips_data()
    {
        QTest::addColumn<TTextEncoding>("table");
        QTest::addColumn<int>("characters"); // 256 less the pictures the table has above
        QTest::newRow("code page 437") << TTextEncoding::Cp437 << 256;
        QTest::newRow("Windows-1252") << TTextEncoding::Windows1252 << 256 - 3; // • ¶ §
        QTest::newRow("ISO-8859-1") << TTextEncoding::Latin1 << 256 - 2; // ¶ §
    }
    void everyByteRoundTrips()
    {
        QFETCH(TTextEncoding, table);
        QFETCH(int, characters);
        QSet<char16_t> seen;
        QByteArray all;
        for (int b = 0; b < 256; ++b) {
            const char16_t ch = TEncodingText::toChar(table, uchar(b));
            seen.insert(ch);
            if (b == '\r' || b == '\n')
                continue;
            all += char(b);
            // The pictures of 0x07, 0x14 and 0x15 are characters that the tables have above
            // 0x80 too: typed, they give the byte above.
            const int back = TEncodingText::toByte(table, ch);
            QVERIFY2(back == b || (b < 0x20 && back >= 0x80),
                     qPrintable(QStringLiteral("byte %1 came back as %2").arg(b).arg(back)));
        }
        QCOMPARE(seen.size(), characters);
        const QString text = TEncodingText::toUnicode(table, all);
        qsizetype skipped = -1;
        const QByteArray again = TEncodingText::fromUnicode(table, text, &skipped);
        QCOMPARE(skipped, 0);
        QCOMPARE(again.size(), all.size());
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (again[i] != all[i])
                QCOMPARE(TEncodingText::toChar(table, uchar(again[i])),
                         TEncodingText::toChar(table, uchar(all[i])));
        }
    }

    // Above 0x80 the tables are the C library's; below they are code page 437's, pictures
    // of the control cells included, so that every byte stays visible.
    void highHalfMatchesTheLibraryTable_data()
    {
        QTest::addColumn<TTextEncoding>("table");
        QTest::addColumn<int>("byte");
        for (const TTextEncoding table : {TTextEncoding::Windows1252, TTextEncoding::Latin1}) {
            for (int byte = 0x01; byte <= 0xFF; ++byte)
                QTest::addRow("%s 0x%02X", libraryName(table), byte) << table << byte;
        }
    }
    void highHalfMatchesTheLibraryTable()
    {
        QFETCH(TTextEncoding, table);
        QFETCH(int, byte);
        const int library = libraryCharacter(libraryName(table), uchar(byte));
        const char16_t ours = TEncodingText::toChar(table, uchar(byte));
        if (byte < 0x80)
            QCOMPARE(ours, TByteText::toChar(uchar(byte)));
        else if (library < 0 || (library >= 0x80 && library < 0xA0))
            QCOMPARE(int(ours), byte); // no character: the C1 control of its number
        else
            QCOMPARE(int(ours), library);
    }

    void textThroughTheTable_data()
    {
        QTest::addColumn<TTextEncoding>("table");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("skipped");
        QTest::newRow("German in 1252")
            << TTextEncoding::Windows1252 << QStringLiteral("„Grüße“ für 5 €")
            << QByteArray("\x84Gr\xFC\xDF"
                          "e\x93 f\xFCr 5 \x80")
            << 0;
        QTest::newRow("German in Latin-1")
            << TTextEncoding::Latin1 << QStringLiteral("Grüße\nÄrger")
            << QByteArray("Gr\xFC\xDF"
                          "e\r\n\xC4rger")
            << 0;
        QTest::newRow("euro refused in Latin-1")
            << TTextEncoding::Latin1 << QStringLiteral("5 €") << QByteArray("5 ") << 1;
        QTest::newRow("block refused in 1252")
            << TTextEncoding::Windows1252 << QStringLiteral("█é") << QByteArray("\xE9") << 1;
        QTest::newRow("French in code page 437")
            << TTextEncoding::Cp437 << QStringLiteral("déjà ¤") << QByteArray("d\x82j\x85 ") << 1;
        for (const TTextEncoding table : TEncodingText::kTables) {
            const QByteArray name = TEncodingText::name(table).toLatin1();
            QTest::addRow("line breaks in %s", name.constData())
                << table << QStringLiteral("a\nb\r\nc\rd\r\n\ne\r")
                << QByteArray("a\r\nb\r\nc\r\nd\r\n\r\ne\r\n") << 0;
            QTest::addRow("surrogates in %s", name.constData())
                << table << QStringView(u"x\U0001F600y\xD800").toString() << QByteArray("xy") << 2;
            QTest::addRow("NUL and tab in %s", name.constData())
                << table << QString(QChar(0)) + QStringLiteral("\t.") << QByteArray("\0\t.", 3)
                << 0;
        }
    }
    void textThroughTheTable()
    {
        QFETCH(TTextEncoding, table);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(int, skipped);
        qsizetype lost = -1;
        QCOMPARE(TEncodingText::fromUnicode(table, text, &lost), bytes);
        QCOMPARE(lost, skipped);
        if (skipped == 0) // a lone CR comes back as "\n"
            QCOMPARE(TEncodingText::toUnicode(table, bytes),
                     QString(text)
                         .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                         .replace(u'\r', u'\n'));

        // Long text goes many characters at a time: the same characters give the same bytes
        // wherever they stand in it, also with a line break or a pair of surrogates across
        // the bound of such a group.
        for (int before = 0; before < 20; ++before) {
            const QString padding = QStringLiteral("a\u00E9").repeated(12).left(before);
            const QByteArray paddingBytes = QByteArray("a\x82").repeated(12).left(before);
            const QByteArray expected = table == TTextEncoding::Cp437
                ? paddingBytes
                : QByteArray(paddingBytes).replace('\x82', '\xE9');
            const QString tail = QStringLiteral("\u00E9a").repeated(10);
            const QByteArray tailBytes = table == TTextEncoding::Cp437 ? QByteArray("\x82"
                                                                                    "a")
                                                                             .repeated(10)
                                                                       : QByteArray("\xE9"
                                                                                    "a")
                                                                             .repeated(10);
            QCOMPARE(TEncodingText::fromUnicode(table, padding + text + tail, &lost),
                     expected + bytes + tailBytes);
            QCOMPARE(lost, skipped);
        }
    }

    void namesOnTheCommandLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("choice"); // -1: unknown
        QTest::newRow("cp437") << "cp437" << int(TEncodingChoice::Cp437);
        QTest::newRow("IBM437") << "IBM437" << int(TEncodingChoice::Cp437);
        QTest::newRow("cp1252") << "cp1252" << int(TEncodingChoice::Windows1252);
        QTest::newRow("Windows-1252") << "Windows-1252" << int(TEncodingChoice::Windows1252);
        QTest::newRow("iso-8859-1") << "iso-8859-1" << int(TEncodingChoice::Latin1);
        QTest::newRow("latin1") << "latin1" << int(TEncodingChoice::Latin1);
        QTest::newRow("UTF-8") << "UTF-8" << int(TEncodingChoice::Utf8);
        QTest::newRow("utf8") << "utf8" << int(TEncodingChoice::Utf8);
        QTest::newRow("koi8-r") << "koi8-r" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("cp4370") << "cp4370" << -1;
    }
    void namesOnTheCommandLine()
    {
        QFETCH(QString, name);
        QFETCH(int, choice);
        const std::optional<TEncodingChoice> found = TEncodingText::choiceFromName(name);
        QCOMPARE(found ? int(*found) : -1, choice);
    }
};

QTEST_GUILESS_MAIN(TestTextEncoding)
#include "tst_textencoding.moc"
