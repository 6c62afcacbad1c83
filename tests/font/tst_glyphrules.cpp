// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing rules that make text art join, checked on the glyph source itself.
#include "glyphdata.h"

#include <QTest>

#include <bit>

namespace {

// Reduces glyphs to edge masks, pixel counts and repeat steps, and compares these numbers with
// what neighbouring cells need in order to join. The glyph source is loaded once before the tests
// and only read afterwards, so the tests do not depend on each other. TArm says what a line glyph
// sends towards one side of its cell: nothing, a single line or a double one. The line table is
// written in these values, and two helpers turn them into the masks expected at the edges.
enum TArm { None, Single, Double };

// Set rows of a column, as a mask with bit r for row r.
int columnMask(const TGlyphSet &set, int code, int column)
{
    // Each pixel is shifted to the bit of its row, so a column set on rows 4 and 7 alone gives 16
    // + 128 = 144.
    int mask = 0;
    for (int row = 0; row < TGlyphSet::kHeight; ++row)
        mask |= set.pixel(code, row, column) << row;
    return mask;
}

// Set columns of a row, as a mask with bit c for column c.
int rowMask(const TGlyphSet &set, int code, int row)
{
    // Bits count from the left here, the reverse of the stored row bytes, where the leftmost pixel
    // is bit 7. A row with only columns 0 to 3 set is stored as 0xF0 but gives 0x0F.
    int mask = 0;
    for (int column = 0; column < TGlyphSet::kWidth; ++column)
        mask |= set.pixel(code, row, column) << column;
    return mask;
}

// Where an arm meets the cell's edge: a horizontal arm on rows 5 or 4 and 7, a vertical one
// on columns 3-4 or 1-2 and 5-6.
int horizontalArmRows(int arm)
{
    // Single gives 32 and Double 16 + 128 = 144. None gives 0, which demands an empty edge.
    return arm == Single ? 1 << 5 : arm == Double ? (1 << 4 | 1 << 7) : 0;
}
int verticalArmColumns(int arm)
{
    // Single gives 8 + 16 = 24 and Double 2 + 4 + 32 + 64 = 102. Both lie evenly about the middle
    // of the cell, so they read the same from either side.
    return arm == Single ? (1 << 3 | 1 << 4)
        : arm == Double  ? (1 << 1 | 1 << 2 | 1 << 5 | 1 << 6)
                         : 0;
}

int setPixels(const TGlyphSet &set, int code)
{
    int count = 0;
    for (std::uint8_t row : set.glyphs[code])
        count += std::popcount(row);
    return count;
}

// The smallest shift by which the pattern repeats inside the cell, across or down.
int periodAcross(const TGlyphSet &set, int code)
{
    // Tries the shifts from the smallest up and returns the first one where each pixel equals the
    // one p columns to its right; pairs that would leave the cell are not compared. Rows of
    // 10101010 fail at 1 and pass at 2. A result of 8, the full width, means that no repeat was
    // found.
    for (int p = 1; p < TGlyphSet::kWidth; ++p) {
        bool repeats = true;
        for (int row = 0; row < TGlyphSet::kHeight && repeats; ++row) {
            for (int column = 0; column + p < TGlyphSet::kWidth && repeats; ++column)
                repeats = set.pixel(code, row, column) == set.pixel(code, row, column + p);
        }
        if (repeats)
            return p;
    }
    return TGlyphSet::kWidth;
}
// A shift down leaves the columns alone, so whole row bytes can be compared. Rows alternating
// between 0xAA and 0x55 give 2; a result of 12 means that no repeat was found.
int periodDown(const TGlyphSet &set, int code)
{
    for (int p = 1; p < TGlyphSet::kHeight; ++p) {
        bool repeats = true;
        for (int row = 0; row + p < TGlyphSet::kHeight && repeats; ++row)
            repeats = set.glyphs[code][row] == set.glyphs[code][row + p];
        if (repeats)
            return p;
    }
    return TGlyphSet::kHeight;
}

QString hex(int code)
{
    return QStringLiteral("0x%1").arg(code, 2, 16, QLatin1Char('0'));
}

} // namespace

class TestGlyphRules : public QObject
{
    Q_OBJECT

private:
    TGlyphSet FGlyphs;

private slots:
    void initTestCase() { FGlyphs = TGlyphData::sourceGlyphs(); }

    void lineGlyphsMeetTheEdgesWithTheirArms_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("up");
        QTest::addColumn<int>("down");
        struct TLine
        {
            int code, left, right, up, down;
        };
        // The values follow the order of the members. 0xB5, for example, has a double arm to the
        // left, none to the right and single arms up and down.
        const TLine lines[] = {
            {0xB3, None, None, Single, Single},     {0xB4, Single, None, Single, Single},
            {0xB5, Double, None, Single, Single},   {0xB6, Single, None, Double, Double},
            {0xB7, Single, None, None, Double},     {0xB8, Double, None, None, Single},
            {0xB9, Double, None, Double, Double},   {0xBA, None, None, Double, Double},
            {0xBB, Double, None, None, Double},     {0xBC, Double, None, Double, None},
            {0xBD, Single, None, Double, None},     {0xBE, Double, None, Single, None},
            {0xBF, Single, None, None, Single},     {0xC0, None, Single, Single, None},
            {0xC1, Single, Single, Single, None},   {0xC2, Single, Single, None, Single},
            {0xC3, None, Single, Single, Single},   {0xC4, Single, Single, None, None},
            {0xC5, Single, Single, Single, Single}, {0xC6, None, Double, Single, Single},
            {0xC7, None, Single, Double, Double},   {0xC8, None, Double, Double, None},
            {0xC9, None, Double, None, Double},     {0xCA, Double, Double, Double, None},
            {0xCB, Double, Double, None, Double},   {0xCC, None, Double, Double, Double},
            {0xCD, Double, Double, None, None},     {0xCE, Double, Double, Double, Double},
            {0xCF, Double, Double, Single, None},   {0xD0, Single, Single, Double, None},
            {0xD1, Double, Double, None, Single},   {0xD2, Single, Single, None, Double},
            {0xD3, None, Single, Double, None},     {0xD4, None, Double, Single, None},
            {0xD5, None, Double, None, Single},     {0xD6, None, Single, None, Double},
            {0xD7, Single, Single, Double, Double}, {0xD8, Double, Double, Single, Single},
            {0xD9, Single, None, Single, None},     {0xDA, None, Single, None, Single},
        };
        for (const TLine &line : lines) {
            QTest::newRow(qPrintable(hex(line.code)))
                << line.code << line.left << line.right << line.up << line.down;
        }
    }
    void lineGlyphsMeetTheEdgesWithTheirArms()
    {
        QFETCH(int, code);
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(int, up);
        QFETCH(int, down);
        // The masks must match exactly, so a stray pixel on an edge fails as well as a missing
        // one. For 0xB5 column 0 must give 144, column 7 must give 0, and rows 0 and 11 must give
        // 24 each. Two glyphs join when the edges that touch carry the same mask.
        QCOMPARE(columnMask(FGlyphs, code, 0), horizontalArmRows(left));
        QCOMPARE(columnMask(FGlyphs, code, 7), horizontalArmRows(right));
        QCOMPARE(rowMask(FGlyphs, code, 0), verticalArmColumns(up));
        QCOMPARE(rowMask(FGlyphs, code, 11), verticalArmColumns(down));
    }

    void blocks_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("rows");
        // One byte for each of the 12 rows, from the top down, with the leftmost pixel in bit 7;
        // this is why the left half below is 0xF0.
        const QByteArray full(12, '\xFF');
        QTest::newRow("full block") << 0xDB << full;
        QTest::newRow("lower half") << 0xDC << QByteArray(6, '\0') + QByteArray(6, '\xFF');
        QTest::newRow("upper half") << 0xDF << QByteArray(6, '\xFF') + QByteArray(6, '\0');
        QTest::newRow("left half") << 0xDD << QByteArray(12, '\xF0');
        QTest::newRow("right half") << 0xDE << QByteArray(12, '\x0F');
    }
    void blocks()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, rows);
        // The length is given outright because blank rows are zero bytes, which would end a C
        // string. The comparison uses hex text so that a failure shows readable rows.
        const QByteArray drawn(reinterpret_cast<const char *>(FGlyphs.glyphs[code].data()), 12);
        QCOMPARE(drawn.toHex(' '), rows.toHex(' '));
    }

    void onlyTheFullBlockFillsTheCellAndOnlyTheSpaceIsBlank()
    {
        for (int code = 1; code <= 254; ++code) {
            const int pixels = setPixels(FGlyphs, code);
            // Comparing two conditions checks both directions: 0xDB must have all 12 * 8 = 96
            // pixels, and no other code in the range may. The next line does the same for the
            // space and 0 pixels.
            QVERIFY2((pixels == 96) == (code == 0xDB), qPrintable(hex(code)));
            QVERIFY2((pixels == 0) == (code == 0x20), qPrintable(hex(code)));
        }
    }

    void shadesTileWithoutSeams_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("pixels");
        // Of the 96 pixels in a cell the three shades set a third, a half and two thirds.
        QTest::newRow("light") << 0xB0 << 32;
        QTest::newRow("medium") << 0xB1 << 48;
        QTest::newRow("dark") << 0xB2 << 64;
    }
    void shadesTileWithoutSeams()
    {
        QFETCH(int, code);
        QFETCH(int, pixels);
        QCOMPARE(setPixels(FGlyphs, code), pixels);
        // A pattern that repeats within the cell by a step dividing the cell's size goes on
        // unbroken into the neighbouring cells.
        const int across = periodAcross(FGlyphs, code);
        const int down = periodDown(FGlyphs, code);
        // The first half rejects 8, which stands for no repeat and would pass the division. A step
        // of 3 fails because 8 % 3 = 2, so the pattern would break at the cell's edge; 1, 2 and 4
        // pass.
        QVERIFY2(across < 8 && 8 % across == 0, qPrintable(QString::number(across)));
        QVERIFY2(down < 12 && 12 % down == 0, qPrintable(QString::number(down)));
    }

    void capitalsAndDigitsStandOnRowsOneToNine_data()
    {
        QTest::addColumn<int>("code");
        for (char c = 'A'; c <= 'Z'; ++c)
            QTest::newRow(QByteArray(1, c).constData()) << int(c);
        for (char c = '0'; c <= '9'; ++c)
            QTest::newRow(QByteArray(1, c).constData()) << int(c);
    }
    void capitalsAndDigitsStandOnRowsOneToNine()
    {
        QFETCH(int, code);
        const TGlyphSet::TRows &rows = FGlyphs.glyphs[code];
        // The OR is 0 only when all three rows are blank. Row 0 keeps a gap to the line above, and
        // rows 10 and 11 lie below the baseline.
        QCOMPARE(rows[0] | rows[10] | rows[11], 0);
        QVERIFY(rows[1] != 0); // as tall as the cell allows
        QVERIFY(rows[9] != 0); // standing on the baseline
    }

    void descendersReachTheBottomRows_data()
    {
        QTest::addColumn<int>("code");
        for (char c : {'g', 'j', 'p', 'q', 'y'})
            QTest::newRow(QByteArray(1, c).constData()) << int(c);
    }
    void descendersReachTheBottomRows()
    {
        QFETCH(int, code);
        // Both rows under the baseline must carry pixels, so a tail that stops at row 10 fails.
        QVERIFY(FGlyphs.glyphs[code][10] != 0);
        QVERIFY(FGlyphs.glyphs[code][11] != 0);
    }
};

// Only glyph data is examined here, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestGlyphRules)
#include "tst_glyphrules.moc"
