// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/bytetext.h"

#include <QTest>

#include <iconv.h>

namespace {

// The character that the C library's own code page 437 table gives the byte, or -1 when it
// has none. The library is an independent source of the table; it maps 0x01-0x1F and 0x7F to
// the control codes, where the program shows pictures.
int libraryCharacter(iconv_t cp437, uchar byte)
{
    // The byte goes in a one-element array because iconv works through pointers to pointers and
    // advances them as it converts.
    char in[1] = {char(byte)};
    // Room for two characters, though one is expected: a second one would then show in outLeft
    // instead of stopping the conversion for lack of space.
    char32_t out[2] = {};
    char *inPointer = in;
    char *outPointer = reinterpret_cast<char *>(out);
    size_t inLeft = sizeof in;
    size_t outLeft = sizeof out;
    // One character must use exactly 4 of the 8 output bytes, so outLeft has to drop from 8 to 4.
    // An error, no output or two characters all end in -1.
    if (::iconv(cp437, &inPointer, &inLeft, &outPointer, &outLeft) == size_t(-1)
        || outLeft != sizeof out - sizeof(char32_t))
        return -1;
    return int(out[0]);
}

} // namespace

// Checks the code page 437 table in both directions, first byte by byte and then through whole
// texts, where line breaks and characters without a byte come into play.
class TestByteText : public QObject
{
    Q_OBJECT

private slots:
    void everyByteHasItsOwnCharacter()
    {
        // A set drops duplicates, so 256 entries mean that no two bytes share a character. Without
        // that, the way back from character to byte would be ambiguous.
        QSet<char16_t> seen;
        for (int b = 0; b < 256; ++b)
            seen.insert(TByteText::toChar(uchar(b)));
        QCOMPARE(seen.size(), 256);
    }

    void textAndGraphicsMatchTheLibraryTable_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("unicode");
        // UTF-32LE names its byte order, so iconv puts no byte order mark before the character; a
        // mark would take up one of the two places in the output.
        const iconv_t cp437 = ::iconv_open("UTF-32LE", "CP437");
        QVERIFY2(cp437 != iconv_t(-1), "the C library has no CP437 table");
        for (int byte = 0x20; byte <= 0xFF; ++byte) {
            if (byte == 0x7F)
                continue;
            // A byte without a library character gets -1 here. A 16-bit character widened to int
            // is never negative, so such a row fails instead of passing unnoticed.
            QTest::addRow("0x%02X", byte) << byte << libraryCharacter(cp437, uchar(byte));
        }
        ::iconv_close(cp437);
    }
    void textAndGraphicsMatchTheLibraryTable()
    {
        QFETCH(int, byte);
        QFETCH(int, unicode);
        QCOMPARE(int(TByteText::toChar(uchar(byte))), unicode);
        // The way back starts from the library's character, so both directions are held against
        // the same outside source.
        QCOMPARE(TByteText::toByte(char32_t(unicode)), byte);
    }

    // Spot checks, among them the pictures of the control codes, which the library table
    // does not have.
    void characters_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("unicode");
        QTest::newRow("NUL") << 0x00 << 0x0000;
        QTest::newRow("smiling face") << 0x01 << 0x263A;
        // Tab stays U+0009 and NUL stays U+0000, while 0x01 becomes a picture: not all low bytes
        // are drawn.
        QTest::newRow("tab") << 0x09 << 0x0009;
        QTest::newRow("house") << 0x7F << 0x2302;
        QTest::newRow("a acute") << 0xA0 << 0x00E1;
        QTest::newRow("light shade") << 0xB0 << 0x2591;
        QTest::newRow("vertical line") << 0xB3 << 0x2502;
        QTest::newRow("horizontal line") << 0xC4 << 0x2500;
        QTest::newRow("double corner") << 0xC9 << 0x2554;
        QTest::newRow("full block") << 0xDB << 0x2588;
        QTest::newRow("square") << 0xFE << 0x25A0;
        QTest::newRow("no-break space") << 0xFF << 0x00A0;
    }
    void characters()
    {
        QFETCH(int, byte);
        QFETCH(int, unicode);
        QCOMPARE(int(TByteText::toChar(uchar(byte))), unicode);
        QCOMPARE(TByteText::toByte(char32_t(unicode)), byte);
    }

    void allBytesSurviveTheRoundTrip()
    {
        QByteArray bytes;
        // CR and LF are left out as single bytes because fromUnicode writes either one, alone, as
        // CR LF and the result would be longer. They are added below as pairs, which toUnicode
        // turns into "\n" and fromUnicode turns back.
        for (int b = 0; b < 256; ++b)
            if (b != '\r' && b != '\n')
                bytes.append(char(b));
        bytes += "\r\nsecond line\r\n";
        // Starting at -1 shows that fromUnicode sets the count even when nothing was skipped.
        qsizetype skipped = -1;
        QCOMPARE(TByteText::fromUnicode(TByteText::toUnicode(bytes), &skipped), bytes);
        QCOMPARE(skipped, 0);
    }

    void lineBreaksAndUnmappableCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("skipped");
        QTest::newRow("LF") << QStringLiteral("a\nb") << QByteArray("a\r\nb") << 0;
        QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << QByteArray("a\r\nb") << 0;
        QTest::newRow("lone CR") << QStringLiteral("a\rb") << QByteArray("a\r\nb") << 0;
        // No substitute such as "?" is written: the character just disappears from the bytes and
        // is counted.
        QTest::newRow("euro sign") << QStringLiteral("1\u20AC") << QByteArray("1") << 1;
        // Code page 437 draws this note for 0x0D. It must give no byte, so that typing the picture
        // cannot put a CR into the bytes.
        QTest::newRow("note picture") << QStringLiteral("\u266A") << QByteArray() << 1;
        // Both characters are surrogate pairs, so the text has six UTF-16 units, yet the count
        // must be 2 and not 4.
        QTest::newRow("a character beyond U+FFFF counts once")
            << QStringLiteral("a\U0001F600b\U00020000") << QByteArray("ab") << 2;
        // The "b" after the unpaired high surrogate must survive, not be swallowed as its second
        // half. The literal is split because "b" would otherwise be read as another hex digit of
        // the escape.
        QTest::newRow("a lone surrogate") << QStringView(u"a\xD83D"
                                                         u"b")
                                                 .toString()
                                          << QByteArray("ab") << 1;
        QTest::newRow("box drawing")
            << QStringLiteral("\u2554\u2550\u2557") << QByteArray("\xC9\xCD\xBB") << 0;
        // More bytes than characters: the bytes outgrow the room made for them at first.
        QTest::newRow("lines of one character")
            << QString(QStringLiteral("a\n").repeated(300) + QStringLiteral("\u2554bcdefghijklmno"))
            << QByteArray(QByteArray("a\r\n").repeated(300)
                          + "\xC9"
                            "bcdefghijklmno")
            << 0;
        // The last CR and the first LF meet and form one break, so 300 characters give 149 + 1 +
        // 149 = 299 line breaks.
        QTest::newRow("lone CRs, a CR LF, lone LFs")
            << QString(QStringLiteral("\r").repeated(150) + QStringLiteral("\n").repeated(150))
            << QByteArray("\r\n").repeated(299) << 0;
    }
    void lineBreaksAndUnmappableCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(int, skipped);
        qsizetype lost = -1;
        QCOMPARE(TByteText::fromUnicode(text, &lost), bytes);
        QCOMPARE(int(lost), skipped);
    }

    void copyGivesUnicodeBoxDrawing()
    {
        // The CR LF between the two rows of the box must arrive as a single "\n".
        QCOMPARE(TByteText::toUnicode("\xDA\xC4\xBF\r\n\xB3 \xB3"),
                 QStringLiteral("\u250C\u2500\u2510\n\u2502 \u2502"));
    }
};

QTEST_GUILESS_MAIN(TestByteText)
#include "tst_bytetext.moc"
