// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/errors.h"
#include "common/scratch.h"
#include "common/throws.h"
#include "font/glyphsource.h"

#include <QTest>

#include <functional>

namespace {

// A complete source of our own for the parser: every code's rows come from its number, so
// each glyph differs; "a.glyphs" holds 0x01-0x7F, "b.glyphs" 0x80-0xFE, with a comment and
// an empty line after each glyph.
std::uint8_t patternRow(int code, int row)
{
    // The sum outgrows a byte and the cast keeps its low eight bits: row 0 of glyph 0x41 is 65 *
    // 37 = 2405, which becomes 0x65. As 37 is odd, row 0 alone already differs for every code
    // below 256.
    return std::uint8_t((code * 37 + row * 11) ^ (row << 4));
}

// One glyph takes 15 lines: the header, 12 rows, the comment and the empty line. headerLine relies
// on that number, and removeGlyph on getting the very same bytes again.
QByteArray glyphText(int code)
{
    QByteArray text = "glyph 0x" + QByteArray::number(code, 16).rightJustified(2, '0').toUpper()
        + " test pattern\n";
    for (int row = 0; row < 12; ++row) {
        // Bit 7 is the leftmost pixel, so 0x65 is written as ".##..#.#".
        for (int column = 0; column < 8; ++column)
            text += (patternRow(code, row) >> (7 - column)) & 1 ? '#' : '.';
        text += '\n';
    }
    return text + "// ---\n\n";
}

// The line of a's or b's text on which the glyph of this code starts.
int headerLine(int code)
{
    return 1 + 15 * (code < 0x80 ? code - 0x01 : code - 0x80);
}

QList<TGlyphSource> validSource()
{
    QByteArray a;
    QByteArray b;
    for (int code = 0x01; code <= 0xFE; ++code)
        (code < 0x80 ? a : b) += glyphText(code);
    return {{QStringLiteral("a.glyphs"), a}, {QStringLiteral("b.glyphs"), b}};
}

void replaceLine(QByteArray &text, int line, const QByteArray &with)
{
    // Lines count from 1. One line is swapped for one line, so the others keep their numbers and
    // headerLine still holds.
    QList<QByteArray> lines = text.split('\n');
    lines[line - 1] = with;
    text = lines.join('\n');
}

// Finds the glyph by its whole text, so it must still be undamaged, or nothing is removed. Later
// glyphs move up by 15 lines.
void removeGlyph(QByteArray &text, int code)
{
    text.replace(glyphText(code), QByteArray());
}

using TDamage = std::function<void(QList<TGlyphSource> &)>;

} // namespace

// Lets a test column carry the function to QFETCH; the macro has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(TDamage)

class TestGlyphSource : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryGlyphOverTwoFiles()
    {
        QList<TGlyphSource> source = validSource();
        source[1].text.replace('\n', "\r\n"); // line ends of another system do no harm
        const TGlyphSet set = parseGlyphSource(source);
        QVERIFY(!set.present.test(0x00));
        QVERIFY(!set.present.test(0xFF));
        for (int code = 0x01; code <= 0xFE; ++code) {
            QVERIFY(set.present.test(code));
            for (int row = 0; row < 12; ++row)
                QCOMPARE(set.glyphs[code][row], patternRow(code, row));
        }
        // Column 0 is bit 7. Row 0 of 0x41 is 0x65, where that bit is clear, so a blank pixel is
        // expected.
        QVERIFY(set.pixel(0x41, 0, 0) == bool(patternRow(0x41, 0) & 0x80));
    }

    void faultsNameFileLineAndReason_data()
    {
        QTest::addColumn<TDamage>("damage");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("reason");
        auto row = [](const char *name, TDamage damage, const QString &place, const char *reason) {
            QTest::newRow(name) << damage << place << QString::fromLatin1(reason);
        };
        const int a3 = headerLine(0x03);
        const QString a3Row2 = QStringLiteral("a.glyphs:%1:").arg(a3 + 2);
        row(
            "short row", [a3](auto &s) { replaceLine(s[0].text, a3 + 2, "#######"); }, a3Row2,
            "row 2 of glyph 0x03 must be 8 characters");
        row(
            "long row", [a3](auto &s) { replaceLine(s[0].text, a3 + 2, "#########"); }, a3Row2,
            "row 2 of glyph 0x03");
        row(
            "foreign pixel", [a3](auto &s) { replaceLine(s[0].text, a3 + 2, "###o####"); }, a3Row2,
            "\"###o####\"");
        row(
            "blank line inside a glyph", [a3](auto &s) { replaceLine(s[0].text, a3 + 2, ""); },
            a3Row2, "row 2 of glyph 0x03");
        row(
            "trailing blank", [a3](auto &s) { replaceLine(s[0].text, a3 + 2, "######## "); },
            a3Row2, "row 2 of glyph 0x03");
        row(
            "stray text between glyphs",
            [](auto &s) { replaceLine(s[1].text, headerLine(0x81) - 1, "oops"); },
            QStringLiteral("b.glyphs:%1:").arg(headerLine(0x81) - 1), "expected a glyph header");
        row(
            "code not a number",
            [](auto &s) { replaceLine(s[1].text, headerLine(0x90), "glyph 0xZZ"); },
            QStringLiteral("b.glyphs:%1:").arg(headerLine(0x90)), "expected a code");
        row(
            "code 0x00", [](auto &s) { replaceLine(s[0].text, 1, "glyph 0x00"); },
            QStringLiteral("a.glyphs:1:"), "outside 0x01-0xFE");
        row(
            "code 0xFF", [](auto &s) { replaceLine(s[1].text, 1, "glyph 0xFF"); },
            QStringLiteral("b.glyphs:1:"), "outside 0x01-0xFE");
        // Three digits are refused as a code at all, a different reason from 0x00 and 0xFF, which
        // are read and then found out of range.
        row(
            "code 0x100", [](auto &s) { replaceLine(s[1].text, 1, "glyph 0x100"); },
            QStringLiteral("b.glyphs:1:"), "expected a code");
        // The first 0x41 is in a.glyphs, so the check has to span both files. The place is that of
        // the second drawing.
        row(
            "code drawn twice",
            [](auto &s) { replaceLine(s[1].text, headerLine(0x99), "glyph 0x41 again"); },
            QStringLiteral("b.glyphs:%1:").arg(headerLine(0x99)),
            "glyph 0x41 is drawn a second time");
        // The comment and the empty line are 8 bytes and a row with its line end is 9, so 9 rows
        // remain. The fault is placed at the glyph's header.
        row(
            "glyph cut off by the end of the file", [](auto &s) { s[1].text.chop(8 + 3 * 9); },
            QStringLiteral("b.glyphs:%1:").arg(headerLine(0xFE)),
            "glyph 0xFE ends with the file after 9 of its 12 rows");
        row(
            "one code missing", [](auto &s) { removeGlyph(s[0].text, 0x41); },
            QStringLiteral("a.glyphs, b.glyphs:"), "no glyph drawn for code 0x41");
        row(
            "codes missing",
            [](auto &s) {
                // With 0x7F and the whole second file gone, the missing codes run on from 0x7F to
                // 0xFE and are named as one range, while 0x01 stands alone. The place lists just
                // the file that is left.
                removeGlyph(s[0].text, 0x01);
                removeGlyph(s[0].text, 0x7F);
                s.removeLast();
            },
            QStringLiteral("a.glyphs:"), "no glyph drawn for codes 0x01, 0x7F-0xFE");
    }
    void faultsNameFileLineAndReason()
    {
        QFETCH(TDamage, damage);
        QFETCH(QString, place);
        QFETCH(QString, reason);
        QList<TGlyphSource> source = validSource();
        damage(source);
        // The message tests false when nothing was thrown, so it is checked before it is
        // dereferenced.
        const auto message = TThrows::messageOf([&] { parseGlyphSource(source); });
        QVERIFY2(message, "a damaged source was accepted");
        QVERIFY2(message->startsWith(place), qPrintable(*message));
        QVERIFY2(message->contains(reason), qPrintable(*message));
    }

    void unreadableFileNamesThePath()
    {
        const QString dir = TScratch::folder(QStringLiteral("unreadable"));
        // The second path is the folder itself: it exists, but cannot be read as a file.
        for (const QString &path : {dir + QStringLiteral("missing.glyphs"), dir}) {
            KELVANE_VERIFY_THROWS_NAMING(parseGlyphSourceFiles({path}),
                                         QLatin1Char('"') + path + QLatin1Char('"'));
        }
    }
};

QTEST_GUILESS_MAIN(TestGlyphSource)
#include "tst_glyphsource.moc"
