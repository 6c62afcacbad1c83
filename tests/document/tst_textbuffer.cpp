// SPDX-License-Identifier: GPL-3.0-or-later
// The document's parts in the core library, which know no window: line-break normalization,
// the text buffer and its line index, the undo history and the file loader.
#include "base/errors.h"
#include "document/linebreaks.h"
#include "document/textbuffer.h"
#include "document/textloader.h"
#include "document/undohistory.h"
#include "platform/bytetext.h"
#include "platform/filename.h"

#include "common/scratch.h"
#include "common/throws.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

namespace {

// The rule written the plain way, byte by byte: the reference for the fast code.
QByteArray referenceNormalized(const QByteArray &in)
{
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        // A CR writes a whole pair and swallows an LF right after it, so CR LF counts as one
        // break. In "a\r\r\nb" the first CR sees another CR and stands alone, the second takes the
        // LF, giving "a\r\n\r\nb".
        if (in[i] == '\r') {
            out += "\r\n";
            if (i + 1 < in.size() && in[i + 1] == '\n')
                ++i;
        } else if (in[i] == '\n') {
            out += "\r\n";
        } else {
            out += in[i];
        }
    }
    return out;
}

// Runs one normalizer over all pieces, so what it remembers at the end of one piece reaches the
// next. The cuts are offsets into the input in rising order, none beyond its end, as sliced()
// requires; a cut at 0 or at the size gives an empty piece.
QByteArray feedInPieces(const QByteArray &in, const QList<qsizetype> &cuts)
{
    QByteArray out;
    TLineBreakNormalizer normalizer;
    qsizetype from = 0;
    for (qsizetype cut : cuts) {
        normalizer.feed(QByteArrayView(in).sliced(from, cut - from), out);
        from = cut;
    }
    // The rest after the last cut, or the whole input when there are no cuts.
    normalizer.feed(QByteArrayView(in).sliced(from), out);
    // Must follow the last feed(): no further piece can settle a CR at the very end, so it is
    // completed here.
    normalizer.finish(out);
    return out;
}

// Random bytes; line breaks come with the given odds (1 in n), the rest from the alphabet.
QByteArray randomText(QRandomGenerator &random, qsizetype size, int breakOdds,
                      const QByteArray &alphabet = QByteArray("ab\t\xDB\xC4 "))
{
    // The size counts picks, not bytes: a picked CR LF adds two, so the text can come out longer.
    // A lone CR picked just before a lone LF also forms a pair.
    QByteArray text;
    for (qsizetype i = 0; i < size; ++i) {
        if (random.bounded(breakOdds) == 0) {
            // CR LF is listed twice so that half of the picked breaks are pairs and a quarter each
            // are lone LFs and lone CRs.
            static const char *const breaks[] = {"\r\n", "\r\n", "\n", "\r"};
            text += breaks[random.bounded(4)];
        } else {
            text += alphabet[random.bounded(int(alphabet.size()))];
        }
    }
    return text;
}

// A tab moves to the next multiple of 8 and every other byte takes one column: from column 3 a tab
// leads to 8, from column 8 to 16.
qsizetype referenceColumns(const QByteArray &line)
{
    qsizetype column = 0;
    for (char c : line)
        column = c == '\t' ? (column / 8 + 1) * 8 : column + 1;
    return column;
}

// Compares every answer of the line index with the lines counted the plain way.
void verifyIndex(const TTextBuffer &buffer, const QByteArray &expected)
{
    // A failing QCOMPARE returns from this helper alone. The test is marked as failed, but the
    // calling function goes on after the call.
    QCOMPARE(buffer.bytes(), expected);
    // The text must be normalized already, as splitting at LF leaves the CR at the end of every
    // part but the last. "abc\r\n" gives "abc\r" and an empty last line, and an empty text still
    // counts as one line.
    const QList<QByteArray> lines = expected.split('\n');
    QCOMPARE(buffer.lineCount(), lines.size());
    qsizetype start = 0;
    qsizetype widest = 0;
    for (qsizetype line = 0; line < lines.size(); ++line) {
        const QByteArray text = line + 1 < lines.size() ? lines[line].chopped(1) : lines[line];
        QCOMPARE(buffer.lineStart(line), start);
        QCOMPARE(buffer.lineEnd(line), start + text.size());
        // The first, middle and last position of the line, all the same one when it is empty. None
        // lies between CR and LF, so the conversion to a character offset and back must return
        // exactly the same position.
        for (qsizetype pos : {start, start + text.size() / 2, start + text.size()}) {
            QCOMPARE(buffer.lineOf(pos), line);
            // Each line break before pos is one character for two bytes.
            QCOMPARE(buffer.characterOffset(pos), pos - line);
            QCOMPARE(buffer.positionOfCharacter(pos - line), pos);
        }
        widest = std::max(widest, referenceColumns(text));
        // The part still holds its CR, and the 1 stands for the LF that split() took out. In
        // "ab\r\ncd" the first part has 3 bytes, so the second line starts at 4.
        start += lines[line].size() + 1;
    }
    QCOMPARE(buffer.widestLine(), widest);
    // Each LF marks a pair that counts as one character: "ab\r\ncd" has 6 bytes and 5 characters.
    QCOMPARE(buffer.characterCount(), expected.size() - expected.count('\n'));
}

// One edit for the undo history table; caretMoved: the caret went elsewhere before it.
struct TEdit
{
    // A byte offset into the text as the edits before this one left it, not into the starting
    // text.
    qsizetype position;
    // The bytes that stand at the position before the edit; the test checks this against its own
    // text before it applies the edit.
    QByteArray removed;
    QByteArray inserted;
    TUndoHistory::TKind kind;
    bool caretMoved;
};

// Why a file cannot be loaded.
enum class TLoadError { Missing, Folder, BelowAFile, TooLarge };

} // namespace

// Lets a QVariant carry the type, which is how the test table stores its cells. The macro
// specializes a template of Qt's and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<TEdit>)
Q_DECLARE_METATYPE(TLoadError)

class TestTextBuffer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the function ending in _data first and then runs the test of the same name
    // once for each row. Column names and types must agree with the QFETCH lines there.
    void normalize_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("no line break") << QByteArray("abc") << QByteArray("abc");
        QTest::newRow("CR LF stays") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("lone LF") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("lone CR") << QByteArray("a\rb\r") << QByteArray("a\r\nb\r\n");
        QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QByteArray("a\r\n\r\nb");
        // LF CR is no pair, so it makes two breaks, while CR LF makes one.
        QTest::newRow("LF CR") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb");
        // Read from the left this is LF, CR, CR LF, LF: four breaks out of five bytes.
        QTest::newRow("only breaks") << QByteArray("\n\r\r\n\n") << QByteArray("\r\n\r\n\r\n\r\n");
        QTest::newRow("no final break") << QByteArray("a\r\nlast") << QByteArray("a\r\nlast");
        // The lengths are given because a QByteArray built from a plain C string would end at the
        // NUL.
        QTest::newRow("NUL and high bytes")
            << QByteArray("\0\xFF\n\x80", 4) << QByteArray("\0\xFF\r\n\x80", 5);
        // Lone breaks on both sides of the 8- and 64-byte blocks the fast scan works in.
        for (qsizetype at : {7, 8, 62, 63, 64, 65, 127, 128}) {
            for (const char *lone : {"\n", "\r"}) {
                QByteArray input(200, 'x');
                input[at] = lone[0];
                QByteArray expected = input;
                expected.replace(at, 1, "\r\n");
                QTest::addRow("lone %s at %lld", lone[0] == '\n' ? "LF" : "CR", at)
                    << input << expected;
            }
            // The pair must come through unchanged even when a block bound cuts it: at 7 the CR is
            // the last byte of an 8-byte block and the LF the first of the next, and at 63 the
            // same happens with a 64-byte block.
            QByteArray pair(200, 'x');
            pair.replace(at, 2, "\r\n");
            QTest::addRow("pair at %lld", at) << pair << pair;
        }
    }
    void normalize()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        QCOMPARE(TLineBreakNormalizer::normalized(input), expected);
        // A text counts as normalized exactly when normalizing it would change nothing, so the
        // table needs no column for this answer.
        QCOMPARE(TLineBreakNormalizer::isNormalized(input), input == expected);
        // Any cut into two pieces, and one byte at a time, gives the same bytes: a CR at the
        // end of a piece waits for the next one.
        for (qsizetype cut = 0; cut <= input.size(); ++cut)
            QCOMPARE(feedInPieces(input, {cut}), expected);
        // Holds the cuts 1 to size - 1, so each piece is one byte. Inputs of no or one byte get no
        // cut and are fed whole.
        QList<qsizetype> everyByte;
        for (qsizetype cut = 1; cut < input.size(); ++cut)
            everyByte << cut;
        QCOMPARE(feedInPieces(input, everyByte), expected);
    }

    void normalizeRandomText()
    {
        // The fixed seed gives the same texts and cuts on every run, so a failing round can be
        // repeated.
        QRandomGenerator random(437);
        for (int round = 0; round < 300; ++round) {
            // Every third round makes about one pick in four a break, which brings many adjacent
            // breaks; the other rounds make it one in 40, which leaves longer stretches without
            // any.
            const QByteArray input = randomText(random, random.bounded(1, 600), round % 3 ? 40 : 4);
            const QByteArray expected = referenceNormalized(input);
            QList<qsizetype> cuts;
            for (qsizetype at = random.bounded(1, 100); at < input.size();
                 at += random.bounded(1, 100))
                cuts << at;
            QCOMPARE(feedInPieces(input, cuts), expected);
            QCOMPARE(TLineBreakNormalizer::isNormalized(input), input == expected);
        }
    }

    // Long texts in long pieces, so that the block scan meets every kind of block: lines
    // longer and shorter than a block, runs of lines without a break to fix, and a change
    // from one kind of break to another within a piece.
    void normalizeLongText_data()
    {
        QTest::addColumn<QByteArray>("input");
        QRandomGenerator random(1437);
        // The generator is captured by reference, so each call goes on in its sequence: adding or
        // moving a row changes the texts of the rows after it. The 1 added to the longest length
        // is needed because bounded() excludes its upper limit.
        const auto lines = [&random](int count, int shortest, int longest, const char *lineBreak) {
            QByteArray text;
            for (int i = 0; i < count; ++i)
                text += QByteArray(random.bounded(shortest, longest + 1), '\xDB') + lineBreak;
            return text;
        };
        QTest::newRow("lone LF, art lines") << lines(120, 60, 90, "\n");
        // Lengths of 0 to 40 put several breaks into one 64-byte block and also produce empty
        // lines.
        QTest::newRow("lone LF, short lines") << lines(300, 0, 40, "\n");
        QTest::newRow("lone CR, art lines") << lines(120, 60, 90, "\r");
        QTest::newRow("CR LF then lone LF") << lines(80, 70, 80, "\r\n") + lines(80, 70, 80, "\n");
        QTest::newRow("lone LF then CR LF") << lines(80, 70, 80, "\n") + lines(80, 70, 80, "\r\n");
        // The scan passes 78 whole 64-byte blocks with nothing to fix before it meets the lone LF
        // at offset 5000, the ninth byte of the next block.
        QTest::newRow("no break in 5000 bytes")
            << QByteArray(5000, 'x') + "\n" + QByteArray(300, 'y');
        QTest::newRow("every kind, long lines") << randomText(random, 20000, 70);
        QTest::newRow("every kind, short lines") << randomText(random, 20000, 6);
    }
    void normalizeLongText()
    {
        QFETCH(QByteArray, input);
        const QByteArray expected = referenceNormalized(input);
        QCOMPARE(TLineBreakNormalizer::normalized(input), expected);
        // The cuts have a seed of their own, so they don't depend on how the rows were made.
        // Pieces are up to 2999 bytes long and thus span many blocks.
        QRandomGenerator random(7);
        for (int round = 0; round < 20; ++round) {
            QList<qsizetype> cuts;
            for (qsizetype at = random.bounded(1, 3000); at < input.size();
                 at += random.bounded(1, 3000))
                cuts << at;
            QCOMPARE(feedInPieces(input, cuts), expected);
        }
    }

    // A whole file at once: its lone breaks found and expanded in place, and its lines indexed,
    // in parts of whole lines, one a thread, give the bytes and the index the normalizer and a
    // plain index give, and the kinds of break the normalizer sees. Breaks stand at every
    // place of a 64-byte block, and across the blocks' bounds; the block has room for the
    // pairs or must grow.
    void wholeFileBytes_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one CR") << QByteArray("\r");
        QTest::newRow("one LF") << QByteArray("\n");
        QTest::newRow("CR at the end") << QByteArray("abc\r\nx\r");
        // Every byte doubles, the largest growth there can be: 3000 bytes become 6000.
        QTest::newRow("only lone LFs") << QByteArray(3000, '\n');
        QTest::newRow("only lone CRs") << QByteArray(3000, '\r');
        // The 3000 repeats don't give 6000 breaks: each CR but the last is followed by the LF of
        // the next repeat and pairs with it. That leaves one LF, 2999 pairs and one CR, 3001
        // breaks in all.
        QTest::newRow("LF CR pairs the wrong way") << QByteArray(3000, 'x').replace("x", "\n\r");
        QTest::newRow("no break") << QByteArray(300, '\xDB');
        for (const char *lineBreak : {"\r\n", "\n", "\r"}) {
            // A break at each place of the bytes around a block's bound, and a CR LF cut by it.
            QByteArray around;
            for (int at = 56; at < 72; ++at)
                around += QByteArray(at, '\xB1') + lineBreak + QByteArray(128 - at, '\t');
            // Comparing with a QByteArray goes by content; two plain char pointers would be
            // compared by address.
            QTest::addRow("around block bounds, %s",
                          lineBreak == QByteArray("\r\n")     ? "CR LF"
                              : lineBreak == QByteArray("\n") ? "LF"
                                                              : "CR")
                << around;
        }
        QRandomGenerator random(2437);
        QTest::newRow("every kind, long lines") << randomText(random, 40000, 70);
        QTest::newRow("every kind, short lines") << randomText(random, 40000, 5);
        // The first 120000 bytes are in order already and the one break to expand stands at offset
        // 120001, so with several threads the work is all near the end.
        QTest::newRow("CR LF, one lone LF near the end")
            << QByteArray(30000, 'x').replace("x", "ab\r\n") + "c\nd";
    }
    void wholeFileBytes()
    {
        QFETCH(QByteArray, input);
        const QByteArray expected = referenceNormalized(input);
        // This run supplies the expected kinds of break, read through breaksSeen() after finish().
        // Its output isn't compared here, as the expected bytes come from the plain reference.
        TLineBreakNormalizer normalizer;
        QByteArray normalized;
        normalizer.feed(input, normalized);
        normalizer.finish(normalized);
        // The short rows have fewer lines than the larger thread counts, so the split must also
        // cope with more threads than lines.
        for (const int threads : {1, 2, 3, 8}) {
            for (const bool room : {false, true}) {
                QByteArray bytes;
                // Twice the size holds even a text made of lone breaks alone; the other case asks
                // for no more than the input needs.
                bytes.reserve(room ? 2 * input.size() + 2 : input.size());
                // append() copies into the block just reserved. An assignment would share the
                // input's block instead and lose the reserved room.
                bytes.append(input);
                // Starts at a value other than zero, so that a result left unwritten can't pass
                // for zero.
                quint8 breaks = 0xFF;
                // The bytes are moved away here, which is why each pass of the loops builds them
                // anew.
                const TTextBuffer buffer
                    = TTextBuffer::fromFileBytes(std::move(bytes), threads, &breaks);
                verifyIndex(buffer, expected);
                QCOMPARE(breaks, normalizer.breaksSeen());
            }
        }
    }

    void index_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one line") << QByteArray("abc");
        QTest::newRow("final break") << QByteArray("abc\r\n");
        QTest::newRow("empty lines") << QByteArray("\r\n\r\n\r\n");
        // The lines are 9, 9, 17 and 16 columns wide. In the second the tab at column 7 fills one
        // column; in the third it starts at column 8 and fills eight, which makes that line the
        // widest.
        QTest::newRow("tabs") << QByteArray("\tx\r\nabcdefg\tx\r\nabcdefgh\tx\r\n\t\t");
        QByteArray manyLines;
        for (int i = 0; i < 700; ++i)
            manyLines += QByteArray(i % 97, 'a' + i % 26) + (i % 5 ? "" : "\t") + "\r\n";
        QTest::newRow("many runs of lines") << manyLines;
        // The longest line in bytes isn't the widest: the first has 20000 columns, while "short"
        // and its 9000 tabs reach 72000.
        QTest::newRow("one line longer than a run")
            << QByteArray(20000, '\xB1') + "\r\nshort" + QByteArray(9000, '\t');
        QTest::newRow("short lines") << QByteArray(6000, 'x').replace("x", "\r\n");
    }
    void index()
    {
        QFETCH(QByteArray, text);
        verifyIndex(TTextBuffer(text), text);

        // The same text appended in pieces while loading gives the same index.
        TTextBuffer appended;
        TLineBreakNormalizer normalizer;
        // The odd step lets pieces end anywhere in a line. In the row of bare breaks the first
        // cut, at 997, falls between a CR and its LF, which the shared normalizer has to join
        // again.
        for (qsizetype at = 0; at < text.size(); at += 997)
            appended.append(
                QByteArrayView(text).sliced(at, std::min<qsizetype>(997, text.size() - at)),
                normalizer);
        // Belongs after the last append() and takes the same normalizer, as that one knows whether
        // a CR is still open.
        appended.finishAppend(normalizer);
        verifyIndex(appended, text);
    }

    // Character offsets are offsets in the Unicode text that the bytes show as.
    void characterOffsets_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("box drawing and CR LF") << QByteArray("\xC9\xCD\xBB\r\n\xBA \xBA\r\n");
        QTest::newRow("empty lines") << QByteArray("\r\n\r\n\r\nx");
        QByteArray runs;
        for (int i = 0; i < 300; ++i)
            runs += QByteArray(i % 7, char(0xB0 + i % 3)) + "\r\n";
        QTest::newRow("several runs of lines") << runs;
        QTest::newRow("a line longer than a run")
            << QByteArray("a\r\n") + QByteArray(9000, '\xDB') + "\r\nz";
    }
    void characterOffsets()
    {
        QFETCH(QByteArray, text);
        const TTextBuffer buffer(text);
        const QString unicode = TByteText::toUnicode(text);
        QCOMPARE(buffer.characterCount(), unicode.size());
        for (qsizetype pos = 0; pos <= text.size(); ++pos) {
            // Between CR and LF the break counts as passed, as the lone CR converts to one
            // character.
            const qsizetype offset = buffer.characterOffset(pos);
            // Converting each prefix anew is the plain way to count its characters. The cost grows
            // with the square of the length, so texts for this table should stay at some thousand
            // bytes.
            if (offset != TByteText::toUnicode(text.left(pos)).size())
                QFAIL(
                    qPrintable(QStringLiteral("position %1 gives offset %2").arg(pos).arg(offset)));
        }
        for (qsizetype offset = 0; offset <= unicode.size(); ++offset) {
            const qsizetype pos = buffer.positionOfCharacter(offset);
            // The prefix alone doesn't settle the position: "a\r" and "a\r\n" both convert to two
            // characters, so offset 2 would fit 2 and 3. Only 3, outside the break, is accepted.
            if (buffer.isInsideLineBreak(pos)
                || TByteText::toUnicode(text.left(pos)) != unicode.left(offset))
                QFAIL(
                    qPrintable(QStringLiteral("offset %1 gives position %2").arg(offset).arg(pos)));
        }
        // Offsets outside the text are brought to its nearest end.
        QCOMPARE(buffer.positionOfCharacter(-5), 0);
        QCOMPARE(buffer.positionOfCharacter(unicode.size() + 5), text.size());
    }

    void columns_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<qsizetype>("column");
        QTest::addColumn<qsizetype>("position");
        // The letter a takes column 0, the tab columns 1 to 7 and b column 8. A column inside the
        // tab goes to the nearer edge: 4 is three from 1 and four from 8 and gives position 1, 5
        // gives position 2.
        const QByteArray tab("a\tb");
        QTest::newRow("start") << tab << qsizetype(0) << qsizetype(0);
        QTest::newRow("before tab") << tab << qsizetype(1) << qsizetype(1);
        QTest::newRow("first half of tab") << tab << qsizetype(4) << qsizetype(1);
        QTest::newRow("second half of tab") << tab << qsizetype(5) << qsizetype(2);
        QTest::newRow("after tab") << tab << qsizetype(8) << qsizetype(2);
        QTest::newRow("end") << tab << qsizetype(9) << qsizetype(3);
        // A column past the line's end stops at that end and doesn't run on into the line break or
        // the next line.
        QTest::newRow("beyond the end") << tab << qsizetype(100) << qsizetype(3);
        QTest::newRow("no tab") << QByteArray("abcdef") << qsizetype(4) << qsizetype(4);
        QTest::newRow("tab at a multiple of 8")
            << QByteArray("abcdefgh\tz") << qsizetype(16) << qsizetype(9);
    }
    void columns()
    {
        QFETCH(QByteArray, line);
        QFETCH(qsizetype, column);
        QFETCH(qsizetype, position);
        // On the second line, so line starts count.
        const TTextBuffer buffer("first\r\n" + line + "\r\nthird");
        // "first" and its break take 7 bytes, so the second line starts at 7 and subtracting that
        // gives the position within the line.
        QCOMPARE(buffer.positionAtColumn(1, column) - 7, position);
        // The way back yields the column of the position, not the one asked for: column 4 of
        // "a\tb" leads to position 1, whose column is 1.
        QCOMPARE(buffer.columnOf(7, 7 + position), referenceColumns(line.left(position)));
    }

    void replaceKeepsLineBreaksWhole_data()
    {
        QTest::addColumn<qsizetype>("start");
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QByteArray>("removed");
        // "ab\r\ncd": 2 is before CR, 3 between CR and LF, 4 after LF.
        QTest::newRow("insert between CR and LF") << qsizetype(3) << qsizetype(0) << QByteArray("x")
                                                  << QByteArray("abx\r\ncd") << QByteArray();
        QTest::newRow("delete the CR") << qsizetype(2) << qsizetype(1) << QByteArray()
                                       << QByteArray("abcd") << QByteArray("\r\n");
        // The start moves back over the CR and the range grows from one byte to two, so both bytes
        // of the break go and both are reported as removed.
        QTest::newRow("delete the LF") << qsizetype(3) << qsizetype(1) << QByteArray()
                                       << QByteArray("abcd") << QByteArray("\r\n");
        QTest::newRow("lone LF inserted") << qsizetype(1) << qsizetype(0) << QByteArray("\n")
                                          << QByteArray("a\r\nb\r\ncd") << QByteArray();
        QTest::newRow("lone CR replacing") << qsizetype(0) << qsizetype(2) << QByteArray("\r")
                                           << QByteArray("\r\n\r\ncd") << QByteArray("ab");
        // The length is cut to what is left: from 5 that is the one byte "d", and it alone is
        // reported.
        QTest::newRow("beyond the end") << qsizetype(5) << qsizetype(99) << QByteArray("!")
                                        << QByteArray("ab\r\nc!") << QByteArray("d");
    }
    void replaceKeepsLineBreaksWhole()
    {
        QFETCH(qsizetype, start);
        QFETCH(qsizetype, length);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        QFETCH(QByteArray, removed);
        TTextBuffer buffer(QByteArray("ab\r\ncd"));
        const TTextBuffer::TReplaced done = buffer.replace(start, length, bytes);
        verifyIndex(buffer, expected);
        QCOMPARE(done.removed, removed);
        // What replace() reports undoes it.
        buffer.replace(done.start, done.inserted.size(), done.removed);
        QCOMPARE(buffer.bytes(), QByteArray("ab\r\ncd"));
    }

    // Random edits of a text of several hundred lines keep the index equal to a recount:
    // edits inside a run, across runs, joining and splitting lines, removing the widest line.
    void randomEditsKeepTheIndex()
    {
        QRandomGenerator random(1981);
        QByteArray text;
        for (int i = 0; i < 600; ++i)
            text += randomText(random, random.bounded(0, 90), 1000) + "\r\n";
        // The random lines can hold lone breaks. Normalized, the text serves both as the buffer's
        // content and as the plain copy that each edit below is repeated on.
        text = referenceNormalized(text);
        TTextBuffer buffer(text);
        for (int round = 0; round < 400; ++round) {
            qsizetype start = random.bounded(int(text.size() + 1));
            // Three edits in four span fewer than 12 bytes and stay within a few lines; the rest
            // reach up to 2999 bytes and can take out many lines at once.
            qsizetype length = random.bounded(4) ? random.bounded(12) : random.bounded(3000);
            length = std::min(length, text.size() - start);
            const QByteArray bytes = randomText(
                random, random.bounded(4) ? random.bounded(6) : random.bounded(2000), 8);
            buffer.replace(start, length, bytes);
            // The same edit on the plain bytes, with bounds moved out of line breaks.
            if (start > 0 && start < text.size() && text[start - 1] == '\r'
                && text[start] == '\n') {
                --start;
                // The range grows by the byte the start moved back, so its end stays put. An empty
                // range stays empty, as an insertion must not delete the CR.
                length += length > 0 ? 1 : 0;
            }
            const qsizetype end = start + length;
            // A range that ends between CR and LF takes the LF too. An empty range is left out
            // because it removes nothing.
            if (length > 0 && end < text.size() && text[end - 1] == '\r' && text[end] == '\n')
                ++length;
            // The new bytes can be normalized by themselves: with both bounds outside pairs, no CR
            // at their end meets an LF in the text, and no LF at their start follows a CR.
            text.replace(start, length, referenceNormalized(bytes));
            // The full comparison walks every line, so it runs in every twentieth round and the
            // last nine; the other rounds compare the line count alone.
            if (round % 20 == 0 || round > 390)
                verifyIndex(buffer, text);
            else
                QCOMPARE(buffer.lineCount(), text.count('\n') + 1);
        }
        // Removing the widest line makes the next widest count.
        TTextBuffer widest(QByteArray("abc\r\n") + QByteArray(500, 'w') + "\r\nabcdef");
        QCOMPARE(widest.widestLine(), 500);
        // Position 5 is the start of the second line, and 502 bytes are its 500 letters with the
        // break. "abc" and "abcdef" remain.
        widest.replace(5, 502, QByteArray());
        QCOMPARE(widest.widestLine(), 6);
    }

    void undoJoinsTypingAndDeleting_data()
    {
        using TKind = TUndoHistory::TKind;
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QList<TEdit>>("edits");
        QTest::addColumn<int>("steps");
        QTest::newRow("typing is one step") << QByteArray("x")
                                            << QList<TEdit> {{1, "", "a", TKind::Typing, false},
                                                             {2, "", "b", TKind::Typing, false},
                                                             {3, "", "\r\n", TKind::Typing, false}}
                                            << 1;
        // The second edit goes on at 1, the end of the inserted "a", not at 2, where the replaced
        // selection ended.
        QTest::newRow("typing over a selection, then on")
            << QByteArray("xyz")
            << QList<TEdit> {{0, "xy", "a", TKind::Typing, false},
                             {1, "", "b", TKind::Typing, false}}
            << 1;
        QTest::newRow("caret moved between")
            << QByteArray("x")
            << QList<TEdit> {{1, "", "a", TKind::Typing, false}, {0, "", "b", TKind::Typing, true}}
            << 2;
        // Nothing tells the history that the caret moved; position 4 not being 2, where the first
        // edit ended, has to be enough to start a new step.
        QTest::newRow("typing elsewhere")
            << QByteArray("xyz")
            << QList<TEdit> {{1, "", "a", TKind::Typing, false}, {4, "", "b", TKind::Typing, false}}
            << 2;
        // Each backspace ends where the one before began, so positions fall from 3 to 2. The
        // joined step has to put back "cd" at 2, with the later byte in front.
        QTest::newRow("backspace run") << QByteArray("abcd")
                                       << QList<TEdit> {{3, "d", "", TKind::Backspace, false},
                                                        {2, "c", "", TKind::Backspace, false}}
                                       << 1;
        // Deleting forward keeps the position at 1 while the text moves up, and the removed bytes
        // join in the order they went: "bc".
        QTest::newRow("delete run")
            << QByteArray("abcd")
            << QList<TEdit> {{1, "b", "", TKind::Delete, false}, {1, "c", "", TKind::Delete, false}}
            << 1;
        QTest::newRow("typing then backspace")
            << QByteArray("")
            << QList<TEdit> {{0, "", "a", TKind::Typing, false},
                             {0, "a", "", TKind::Backspace, false}}
            << 2;
        // The second paste starts exactly where the first ended, so the kind alone keeps them
        // apart.
        QTest::newRow("pastes never join")
            << QByteArray("")
            << QList<TEdit> {{0, "", "ab", TKind::Other, false}, {2, "", "cd", TKind::Other, false}}
            << 2;
    }
    void undoJoinsTypingAndDeleting()
    {
        QFETCH(QByteArray, start);
        QFETCH(QList<TEdit>, edits);
        QFETCH(int, steps);
        TUndoHistory history;
        QByteArray text = start;
        for (const TEdit &edit : edits) {
            if (edit.caretMoved)
                history.breakJoining();
            // Checks the table row itself: an edit whose removed bytes aren't in the text would
            // make the undo below meaningless.
            QCOMPARE(text.mid(edit.position, edit.removed.size()), edit.removed);
            text.replace(edit.position, edit.removed.size(), edit.inserted);
            history.record(edit.position, edit.removed, edit.inserted, edit.kind);
        }
        const QByteArray end = text;
        int undone = 0;
        while (history.canUndo()) {
            // The history returns the step and leaves the text to the caller: the inserted bytes
            // are replaced by the removed ones, and for redo the other way round.
            const TUndoHistory::TStep step = history.undo();
            text.replace(step.position, step.inserted.size(), step.removed);
            ++undone;
        }
        QCOMPARE(undone, steps);
        QCOMPARE(text, start);
        while (history.canRedo()) {
            const TUndoHistory::TStep step = history.redo();
            text.replace(step.position, step.removed.size(), step.inserted);
        }
        QCOMPARE(text, end);
        // A new edit after an undo drops what could have been done again.
        history.undo();
        // The text isn't changed along with this, as just the history's answer counts from here
        // on.
        history.record(0, QByteArray(), "z", TUndoHistory::TKind::Typing);
        QVERIFY(!history.canRedo());
    }

    void loadInPieces_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<qsizetype>("pieceSize");
        QTest::addColumn<QByteArray>("name"); // the file's name, by its bytes
        QByteArray allBytes;
        // The counter is an int because a char can't reach 256 and the loop would not end.
        for (int b = 0; b < 256; ++b)
            allBytes += char(b);
        const QByteArray doc = "doc.nfo";
        QTest::newRow("empty file") << QByteArray() << qsizetype(4) << doc;
        // LF and CR each stand alone among the byte values, twice in the doubled text, so 512
        // bytes load as 516.
        QTest::newRow("all 256 byte values, small pieces")
            << allBytes + allBytes << qsizetype(3) << doc;
        QTest::newRow("CR at every piece end")
            << QByteArray("ab\r\ncd\r\nef\r") << qsizetype(4) << doc;
        // Every nine letters become a line of five bytes: 555 lines and a last one of five letters
        // without a break, 2780 bytes read in three pieces.
        QTest::newRow("LF-only lines")
            << QByteArray(5000, 'x').replace("xxxxxxxxx", "line\n") << qsizetype(1000) << doc;
        // The byte E9 followed by a dot is no valid UTF-8, so the name has to reach the file
        // system by its bytes.
        QTest::newRow("name that is not UTF-8")
            << QByteArray("caf\x82\r\n") << qsizetype(4) << QByteArray("caf\xE9.nfo");
    }
    void loadInPieces()
    {
        QFETCH(QByteArray, file);
        QFETCH(qsizetype, pieceSize);
        QFETCH(QByteArray, name);
        // The name is joined as bytes, straight after the folder, whose path therefore has to end
        // in a separator.
        const QByteArray path = QFile::encodeName(TScratch::folder(QStringLiteral("load"))) + name;
        TScratch::writeRawFile(path, file);
        TTextLoader loader(fileNameFromBytes(path));
        QCOMPARE(loader.fileSize(), file.size());
        TTextBuffer buffer;
        // No closing call follows the loop: once atEnd() holds, the buffer must be complete, with
        // a CR at the end of the file already expanded.
        while (!loader.atEnd())
            loader.readPiece(buffer, pieceSize);
        // Counts the bytes of the file, not of the buffer: "ab\r\ncd\r\nef\r" has 11 bytes and
        // becomes 12 in the buffer.
        QCOMPARE(loader.bytesRead(), file.size());
        verifyIndex(buffer, referenceNormalized(file));
    }

    void loadErrors_data()
    {
        QTest::addColumn<TLoadError>("error");
        QTest::newRow("missing file") << TLoadError::Missing;
        QTest::newRow("folder") << TLoadError::Folder;
        QTest::newRow("below a file") << TLoadError::BelowAFile;
        QTest::newRow("larger than the limit") << TLoadError::TooLarge;
    }
    void loadErrors()
    {
        QFETCH(TLoadError, error);
        const QString folder = TScratch::folder(QStringLiteral("errors"));
        QString path;
        QString reason;
        switch (error) {
        case TLoadError::Missing:
            path = folder + QStringLiteral("missing.nfo");
            reason = QStringLiteral("No such file");
            break;
        case TLoadError::Folder:
            path = folder;
            reason = QStringLiteral("Is a directory");
            break;
        // A plain file stands where the path needs a folder, which the system reports differently
        // from a missing file.
        case TLoadError::BelowAFile:
            TScratch::writeFile(folder + QStringLiteral("file"), "x");
            path = folder + QStringLiteral("file/doc.nfo");
            reason = QStringLiteral("Not a directory");
            break;
        // The braces end the life of the QFile before the loader runs, so the file is closed by
        // then.
        case TLoadError::TooLarge: {
            path = folder + QStringLiteral("huge.nfo");
            QFile huge(path);
            QVERIFY(huge.open(QIODevice::WriteOnly));
            // One byte over the limit is the smallest size to be refused. The expected text below
            // spells the limit out, so it must change along with the constant.
            QVERIFY(huge.resize(TTextLoader::kMaxFileSize + 1)); // sparse: takes no disk space
            reason = QStringLiteral("512 MiB");
            break;
        }
        }
        // The error has to come from the constructor, before any piece is read.
        KELVANE_VERIFY_THROWS_NAMING(TTextLoader loader(path),
                                     QLatin1Char('"') + path + QLatin1Char('"'), reason);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The include after it brings in
// what moc generates for a Q_OBJECT class declared in a source file.
QTEST_GUILESS_MAIN(TestTextBuffer)
#include "tst_textbuffer.moc"
