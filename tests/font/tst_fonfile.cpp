// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/errors.h"
#include "common/throws.h"
#include "font/fonfile.h"
#include "glyphdata.h"

#include <QFile>
#include <QTest>

#include <vector>

namespace {

const QByteArray kFace("ZIR Ariz Udez-Ivadade...");
// Equals the resource table's entry for the font: 27 units of 16 bytes. Its length there, 264
// units or 4224 bytes, ends exactly at the file's 4656 bytes.
constexpr int kFont = 432; // the font resource inside the file

// Low byte first, as the file stores numbers: 400 (0x0190) becomes 90 01. The explicit length
// keeps zero bytes from ending the array early.
QByteArray le16(int value)
{
    const char bytes[] = {char(value & 0xFF), char((value >> 8) & 0xFF)};
    return QByteArray(bytes, 2);
}

// Takes 64 bits so that 0xFFFFFFFF passes through as a positive number; the low word is written
// first.
QByteArray le32(qint64 value)
{
    return le16(int(value & 0xFFFF)) + le16(int((value >> 16) & 0xFFFF));
}

QByteArray u8(int value)
{
    return QByteArray(1, char(value));
}

QByteArray zeros(int count)
{
    return QByteArray(count, '\0');
}

// A missing resource gives an empty array, which the size check in initTestCase turns into a
// failure before the other tests run.
QByteArray embeddedFont()
{
    QFile file(QStringLiteral(":/FONTS/NFOFONT"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Reads from a buffer of exactly the given bytes, so that the sanitizer sees any read past
// its end.
TGlyphSet readExact(const QByteArray &bytes)
{
    const std::vector<char> exact(bytes.begin(), bytes.end());
    return readFonFile(QByteArrayView(exact.data(), qsizetype(exact.size())));
}

// Works on its own copy, so the shared font stays whole. As many bytes go out as come in, which
// keeps the offsets behind the patch valid.
QByteArray patched(QByteArray bytes, int offset, const QByteArray &with)
{
    bytes.replace(offset, with.size(), with);
    return bytes;
}

} // namespace

class TestFonFile : public QObject
{
    Q_OBJECT

private:
    // Both are filled once in initTestCase and then only read; tests that need damage change a
    // copy.
    QByteArray FFont;
    TGlyphSet FGlyphs;

private slots:
    void initTestCase()
    {
        FFont = embeddedFont();
        QCOMPARE(FFont.size(), 4656);
        FGlyphs = TGlyphData::sourceGlyphs();
    }

    // Compares every byte, so a glyph source changed without renewing the embedded font fails
    // here.
    void embeddedFontIsBuiltFromTheCurrentGlyphSource() { QVERIFY(buildFonFile(FGlyphs) == FFont); }

    void fields_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("expected");
        const int ne = 128;
        // The resource table starts 64 bytes after the module header, as the offset field at ne +
        // 36 says.
        const int rt = 192;
        const int f = kFont;
        auto row = [](const char *name, int offset, const QByteArray &expected) {
            QTest::newRow(name) << offset << expected;
        };
        row("DOS: signature", 0, "MZ");
        row("DOS: NE header offset", 60, le32(128));

        row("NE: signature", ne + 0, "NE");
        row("NE: linker version and revision", ne + 2, u8(5) + u8(60));
        // Table offsets in the module header count from the header itself: 128 + 125 = 253, where
        // the entry table is checked below.
        row("NE: entry table offset and length", ne + 4, le16(125) + le16(1));
        row("NE: checksum", ne + 8, le32(0));
        row("NE: module flags", ne + 12, le16(0x8300));
        row("NE: data segment, heap, stack", ne + 14, le16(0) + le16(0) + le16(0));
        row("NE: start and stack addresses", ne + 20, zeros(8));
        row("NE: segments and module references", ne + 28, le16(0) + le16(0));
        row("NE: non-resident name table length", ne + 32, le16(28));
        row("NE: segment and resource table offsets", ne + 34, le16(64) + le16(64));
        row("NE: resident name table offset", ne + 38, le16(116));
        row("NE: module reference and imported name tables", ne + 40, le16(125) + le16(125));
        // Unlike its neighbours, this offset counts from the start of the file.
        row("NE: non-resident name table file offset", ne + 44, le32(254));
        row("NE: movable entries", ne + 48, le16(0));
        row("NE: alignment shift", ne + 50, le16(4));
        row("NE: resource segments", ne + 52, le16(0));
        row("NE: target system", ne + 54, u8(2));
        row("NE: expected Windows version", ne + 62, u8(0) + u8(3));

        // Resource offsets and lengths are in units of 1 << 4 = 16 bytes. The font directory's 18
        // and 9 thus mean offset 288 and 144 bytes, ending at 432, where the font begins.
        row("resources: alignment shift", rt + 0, le16(4));
        row("resources: font directory type and count", rt + 2, le16(0x8007) + le16(1) + zeros(4));
        row("resources: font directory entry", rt + 10,
            le16(18) + le16(9) + le16(0x0C50) + le16(44) + zeros(4));
        row("resources: font type and count", rt + 22, le16(0x8008) + le16(1) + zeros(4));
        row("resources: font entry", rt + 30,
            le16(27) + le16(264) + le16(0x1C30) + le16(0x8001) + zeros(4));
        row("resources: end of types", rt + 42, le16(0));
        // The literal is split because a hex escape takes every hex digit after it: joined, the
        // "F" of the name would become part of the number.
        row("resources: name FONTDIR", rt + 44,
            "\x07"
            "FONTDIR");

        row("resident names", 244, QByteArray("\x05     ") + zeros(3));
        row("entry table", 253, zeros(1));
        // One length byte, 24 characters and 3 zeros make the 28 bytes given in the header. They
        // end at 282, and 6 bytes of fill reach the next 16-byte boundary, 288.
        row("non-resident names", 254, u8(24) + kFace + zeros(3));
        row("fill before the font directory", 282, zeros(6));

        row("font directory: count and ID", 288, le16(1) + le16(1));
        row("font directory: device and face names", 288 + 117,
            zeros(1) + kFace + zeros(1) + zeros(1));

        row("font: version", f + 0, le16(0x0200));
        row("font: size", f + 2, le32(4222));
        row("font: type", f + 66, le16(0));
        row("font: points", f + 68, le16(9));
        row("font: resolutions", f + 70, le16(96) + le16(96));
        row("font: ascent", f + 74, le16(10));
        row("font: leading", f + 76, le16(0) + le16(0));
        row("font: italic, underline, strike-out", f + 80, zeros(3));
        row("font: weight", f + 83, le16(400));
        row("font: character set", f + 85, u8(255));
        row("font: pixel width and height", f + 86, le16(8) + le16(12));
        row("font: pitch and family", f + 90, u8(0x30));
        row("font: average and maximum width", f + 91, le16(8) + le16(8));
        row("font: first and last character", f + 95, u8(1) + u8(254));
        // Both count from the first character: 1 + 31 = 32, the blank.
        row("font: default and break character", f + 97, u8(31) + u8(31));
        // One row of all the bitmaps side by side: 254 characters of 8 pixels each take 254 bytes.
        row("font: width bytes", f + 99, le16(254));
        row("font: device name offset", f + 101, le32(0));
        row("font: face name offset", f + 105, le32(4198));
        row("font: bits pointer", f + 109, le32(0));
        // The bitmaps follow the 118-byte header and 255 table entries of 4 bytes, one per
        // character and a closing one: 118 + 1020 = 1138.
        row("font: bits offset", f + 113, le32(1138));
        row("font: reserved", f + 117, u8(0));
        row("font: first character entry", f + 118, le16(8) + le16(1138));
        // The closing entry points behind the 254 bitmaps of 12 bytes: 1138 + 3048 = 4186. Its own
        // blank bitmap then ends at 4198, where the face name starts.
        row("font: closing character entry", f + 118 + 254 * 4, le16(8) + le16(4186));
        row("font: closing bitmap is blank", f + 4186, zeros(12));
        row("font: face name, NUL and fill to the end", f + 4198, kFace + zeros(2));
    }
    void fields()
    {
        QFETCH(int, offset);
        QFETCH(QByteArray, expected);
        // Compared as hex so that a failure shows the bytes readably. A file that is too short
        // yields fewer bytes and fails as well.
        QCOMPARE(FFont.mid(offset, expected.size()).toHex(' '), expected.toHex(' '));
    }

    void dosStubPrintsTheMessage()
    {
        // The stub (offsets 64-127) loads DX with the message's offset in the stub and calls
        // the DOS print function on the "$"-terminated text.
        const QByteArray stub = FFont.mid(64, 64);
        const QByteArray message("This program requires Microsoft Windows.\r\n$");
        const qsizetype at = stub.indexOf(message);
        QVERIFY(at > 0);
        // 0xBA is the instruction that loads DX with the 16-bit number after it. It must come
        // before the text, which is data and not code.
        const qsizetype movDx = stub.indexOf(QByteArray("\xBA") + le16(int(at)));
        QVERIFY(movDx >= 0 && movDx < at);
        // These bytes set AH to 9 and raise interrupt 21h. They must follow the load of DX, since
        // the call reads the text's address from there.
        QVERIFY(stub.indexOf(QByteArray("\xB4\x09\xCD\x21", 4)) > movDx);
    }

    void fontDirectoryCopiesTheFontHeader()
    {
        // The copy starts after the directory's 4 bytes of count and ID. Its 113 bytes run through
        // the bits pointer and stop before the bits offset.
        QCOMPARE(FFont.mid(292, 113).toHex(' '), FFont.mid(kFont, 113).toHex(' '));
    }

    void noticeIsPlainTextFilledWithBlanks()
    {
        const QByteArray notice = FFont.mid(kFont + 6, 60);
        QVERIFY(!notice.startsWith(' '));
        QVERIFY(notice.endsWith(' '));
        for (char c : notice)
            QVERIFY2(c >= 0x20 && c < 0x7F, notice.constData());
    }

    void faceNameStandsInItsThreePlacesOnly()
    {
        QList<qsizetype> places;
        // The search goes on one byte after each find, so overlapping matches would be counted
        // too.
        for (qsizetype at = FFont.indexOf(kFace); at >= 0; at = FFont.indexOf(kFace, at + 1))
            places.append(at);
        // The parentheses keep the macro from taking the commas in the braces as separators of its
        // arguments.
        QCOMPARE(places, (QList<qsizetype> {255, 406, kFont + 4198}));
    }

    void characterTableAndBitmapsHoldTheGlyphSource()
    {
        for (int code = 1; code <= 254; ++code) {
            // The table starts at code 1, hence the code - 1. For code 65 the entry is at 432 +
            // 118 + 256 = 806 in the file, and its bitmap at 1138 + 768 = 1906 in the font.
            const int entry = kFont + 118 + 4 * (code - 1);
            const int bitmap = 1138 + 12 * (code - 1);
            QCOMPARE(FFont.mid(entry, 4).toHex(), (le16(8) + le16(bitmap)).toHex());
            const QByteArray rows(reinterpret_cast<const char *>(FGlyphs.glyphs[code].data()), 12);
            QVERIFY2(FFont.mid(kFont + bitmap, 12) == rows,
                     qPrintable(QStringLiteral("bitmap of code %1").arg(code)));
        }
    }

    void readerGivesBackTheGlyphs()
    {
        const TGlyphSet read = readExact(FFont);
        for (int code = 0; code < 256; ++code) {
            QCOMPARE(read.present.test(code), code >= 1 && code <= 254);
            // Compared for all 256 codes, so the two absent ones, 0 and 255, must also come back
            // with the rows the source set has for them.
            QVERIFY(read.glyphs[code] == FGlyphs.glyphs[code]);
        }
    }

    void writerRefusesAnIncompleteSet()
    {
        TGlyphSet set = FGlyphs;
        // Only the mark of presence is cleared; the rows stay. The writer must go by the mark and
        // name the code in decimal, 0xB3 being 179.
        set.present.reset(0xB3);
        KELVANE_VERIFY_THROWS_NAMING(buildFonFile(set), QStringLiteral("179"));
    }

    // Each row damages one field of the good font, and the reason is a piece of the message
    // expected for it. Several values lie just past a limit, so that a check that is off by a
    // little fails.
    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("with");
        QTest::addColumn<QString>("reason");
        const int f = kFont;
        auto row = [](const char *name, int offset, const QByteArray &with, const char *reason) {
            QTest::newRow(name) << offset << with << QString::fromLatin1(reason);
        };
        row("no MZ signature", 0, "XY", "executable header");
        // Six bytes remain after 4650: enough for the signature, too few for the header.
        row("NE header past the end", 60, le32(4650), "module header");
        row("NE header offset huge", 60, le32(0xFFFFFFFF), "module header");
        row("no NE signature", 128, "PE", "\"NE\"");
        row("resource table past the end", 128 + 36, le16(0xFFFF), "resource table");
        row("alignment out of range", 192, le16(40), "alignment");
        row("resource count past the end", 196, le16(0x7FFF), "resource table");
        row("no font resource", 214, le16(0x8009), "no font resource");
        row("font offset past the end", 222, le16(0xFFFF), "font resource");
        // One unit more than the true 264: 432 + 265 * 16 = 4672, past the file's 4656 bytes.
        row("font longer than the file", 224, le16(265), "font resource");
        // 7 units are 112 bytes, less than the 118 of the font header.
        row("font shorter than its header", 224, le16(7), "too short");
        row("other font version", f, le16(0x0300), "version");
        row("vector font", f + 66, le16(1), "vector");
        row("other cell height", f + 88, le16(16), "8 x 12");
        row("other cell width", f + 86, le16(6), "8 x 12");
        row("first character after the last", f + 95, u8(255), "first character");
        // 70 units are 1120 bytes: the header fits, but the character table ends at 1138.
        row("character table past the font", 224, le16(70), "character table");
        row("glyph of another width", f + 118 + 4 * 0x40, le16(9), "wide");
        // Moves the first character's bitmap to 4213. Its 12 rows would end at 4225, one byte past
        // the font's 4224.
        row("bitmap past the font", f + 120, le16(4224 - 11), "outside the font");
    }
    void damagedFilesAreRefused()
    {
        QFETCH(int, offset);
        QFETCH(QByteArray, with);
        QFETCH(QString, reason);
        // The message is empty when nothing was thrown, so it is tested before it is used.
        const auto message = TThrows::messageOf([&] { readExact(patched(FFont, offset, with)); });
        QVERIFY2(message, "a damaged font file was read");
        QVERIFY2(message->startsWith(QLatin1String("The font file is damaged: ")),
                 qPrintable(*message));
        QVERIFY2(message->contains(reason), qPrintable(*message));
    }

    void errorsNameTheFile()
    {
        KELVANE_VERIFY_THROWS_NAMING(
            readFonFile(FFont.left(100), QStringLiteral("/tmp/x/nfofont.tmp")),
            QStringLiteral("\"/tmp/x/nfofont.tmp\""));
    }

    void everyTruncationIsRefused()
    {
        // Goes up to the file less its last byte. Even that one counts, because the font resource
        // reaches exactly to the end of the file.
        for (int size = 0; size < FFont.size(); ++size) {
            QVERIFY2(TThrows::messageOf([&] { readExact(FFont.left(size)); }),
                     qPrintable(QStringLiteral("%1 bytes were read as a font").arg(size)));
        }
    }

    void anyDamagedByteGivesGlyphsOrAnError()
    {
        // Each structure byte in turn set to two bad values: either the reader still finds
        // its glyphs or it says what is wrong, but it never reads outside the bytes.
        for (int offset = 0; offset < kFont + 1138; ++offset) {
            // The result is dropped on purpose, since glyphs and an error are both allowed; a read
            // outside the bytes shows through the sanitizer, thanks to readExact.
            for (char value : {'\xFF', '\x80'}) {
                TThrows::messageOf(
                    [&] { readExact(patched(FFont, offset, QByteArray(1, value))); });
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestFonFile)
#include "tst_fonfile.moc"
