// SPDX-License-Identifier: GPL-3.0-or-later
// The character glyphs: the glyphs of the characters that Windows-1252 and ISO-8859-1 have
// and code page 437 lacks, drawn in a source of their own and carried by the program beside
// the display font.
#include "base/errors.h"
#include "displayfont/nfofont.h"
#include "font/characterglyphs.h"
#include "platform/textencoding.h"

#include <QFile>
#include <QTest>

namespace {

// Parses the glyph source straight from disk, independently of the glyphs the program carries, so
// that the tests can hold one against the other. The file name goes along for the parser's
// messages.
TCharacterGlyphs sourceGlyphs()
{
    QFile file(QStringLiteral(KELVANE_CHARACTER_GLYPHS));
    // An unreadable source ends the whole test program here, before an empty set of glyphs can
    // reach a comparison.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the character glyph source");
    return parseCharacterGlyphSource(file.readAll(), file.fileName());
}

} // namespace

class TestCharacterGlyphs : public QObject
{
    Q_OBJECT

private slots:
    // Exactly the characters that need one have a glyph: none is missing, none is drawn for
    // a character that the display font has already, and every glyph has ink.
    void everyCharacterBeyondCodePage437HasAGlyph()
    {
        const TCharacterGlyphs glyphs = sourceGlyphs();
        QList<char16_t> drawn;
        for (const auto &[ch, rows] : glyphs) {
            drawn.append(ch);
            QVERIFY2(std::any_of(rows.begin(), rows.end(), [](std::uint8_t r) { return r != 0; }),
                     qPrintable(QStringLiteral("U+%1 is blank").arg(uint(ch), 4, 16)));
        }
        // Lists compare by length and order too, so a gap, an extra character or a different order
        // fails here.
        QCOMPARE(drawn, TEncodingText::charactersBeyondCp437());
    }

    // The program carries the source's glyphs, through the build's file.
    void theProgramCarriesTheSource()
    {
        const TCharacterGlyphs glyphs = sourceGlyphs();
        // The first comparison finds a program whose glyphs differ from the source; the second
        // shows that writing the file and reading it back loses nothing.
        QCOMPARE(characterGlyphs(), glyphs);
        QCOMPARE(readCharacterGlyphFile(buildCharacterGlyphFile(glyphs), QString()), glyphs);
    }

    void faultsAreNamed_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("message");
        const QByteArray rows = QByteArray("........\n").repeated(12);
        QTest::newRow("byte code") << QByteArray("glyph 0x41 A\n") + rows
                                   << QStringLiteral("x.glyphs:1: expected a character such as "
                                                     "U+00A4 after \"glyph\", found \"0x41\"");
        QTest::newRow("twice") << QByteArray("glyph U+00A4\n") + rows + "glyph U+00A4\n" + rows
                               << QStringLiteral("x.glyphs:14: glyph U+00A4 is drawn a second "
                                                 "time");
        QTest::newRow("bad row") << QByteArray("glyph U+00A4\n........\n...#x...\n")
                                 << QStringLiteral("x.glyphs:3: row 2 of glyph U+00A4 must be 8 "
                                                   "characters of '#' and '.', found \"...#x...\"");
        QTest::newRow("cut short") << QByteArray("glyph U+00A4\n........\n")
                                   << QStringLiteral("x.glyphs:1: glyph U+00A4 ends with the file "
                                                     "after 1 of its 12 rows");
    }
    void faultsAreNamed()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, message);
        try {
            parseCharacterGlyphSource(source, QStringLiteral("x.glyphs"));
            QFAIL("no fault found");
        } catch (const TKelvaneError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), message);
        }
    }

    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("other magic") << QByteArray("KVCX");
        // The length is given because the text holds zero bytes. After the four magic bytes come
        // the code 0x00A4, high byte first, and 1 of its 12 rows.
        QTest::newRow("cut entry") << QByteArray("KVCG\x00\xA4\x00", 7);
        // Both entries have their full 2 code bytes and 12 rows, but U+00A5 comes before U+00A4.
        QTest::newRow("out of order") << QByteArray("KVCG")
                                             .append(QByteArray("\x00\xA5", 2))
                                             .append(QByteArray(12, '\0'))
                                             .append(QByteArray("\x00\xA4", 2))
                                             .append(QByteArray(12, '\0'));
    }
    void damagedFilesAreRefused()
    {
        QFETCH(QByteArray, file);
        QVERIFY_THROWS_EXCEPTION(TKelvaneError, readCharacterGlyphFile(file, QStringLiteral("f")));
    }
};

QTEST_GUILESS_MAIN(TestCharacterGlyphs)
#include "tst_characterglyphs.moc"
