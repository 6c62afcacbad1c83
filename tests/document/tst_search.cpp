// SPDX-License-Identifier: GPL-3.0-or-later
// Finding bytes: the case rules, the directions and bounds of findBytes, and a search done a
// slice at a time with its wrap around the end.
#include "document/search.h"

#include <QTest>

namespace {

// A column of this type lets each row name its case rule, where a bare true or false would say
// little.
enum class TCase { Exact, Folded };

// Turns the named rule into the bool that findBytes takes, where true means that letters match in
// either case.
bool folded(TCase c)
{
    return c == TCase::Folded;
}

} // namespace

// Lets the data tables hold these types as cells. The macro specializes a Qt template, so it has
// to stand at global scope, outside the unnamed namespace, and before the tests that use the
// types.
Q_DECLARE_METATYPE(TDirection)
Q_DECLARE_METATYPE(TCase)

class TestSearch : public QObject
{
    Q_OBJECT

private slots:
    // Forward, the expected place is the first match that starts at or after "from"; backward, it
    // is the last match that starts before "from". -1 stands for no match. The numbers are wrapped
    // in qsizetype because a cell must have the type of its column, and a plain int would not.
    void findBytes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("needle");
        QTest::addColumn<qsizetype>("from");
        QTest::addColumn<TDirection>("direction");
        QTest::addColumn<TCase>("letterCase");
        QTest::addColumn<qsizetype>("expected");
        const auto F = TDirection::Forward;
        const auto B = TDirection::Backward;

        QTest::newRow("letters fold") << QByteArray("say HeLLo") << QByteArray("hEllO")
                                      << qsizetype(0) << F << TCase::Folded << qsizetype(4);
        QTest::newRow("letters exact") << QByteArray("say HeLLo hello") << QByteArray("hello")
                                       << qsizetype(0) << F << TCase::Exact << qsizetype(10);
        // The text and needle of the first row, now with exact case: h is not H, so nothing is
        // found.
        QTest::newRow("a letter against no letter")
            << QByteArray("say HeLLo") << QByteArray("hEllO") << qsizetype(0) << F << TCase::Exact
            << qsizetype(-1);
        // Bytes that differ by 0x20 as the letters do, but are no letters.
        QTest::newRow("[ is not {") << QByteArray("a{b") << QByteArray("a[b") << qsizetype(0) << F
                                    << TCase::Folded << qsizetype(-1);
        // These two stand directly below A and a, as the brackets stand directly above Z and z.
        // Together the rows check both ends of the letter range.
        QTest::newRow("@ is not `") << QByteArray("`x") << QByteArray("@x") << qsizetype(0) << F
                                    << TCase::Folded << qsizetype(-1);
        // The 1 has no other case, but the letters behind it must still fold: 1Ab matches 1ab at
        // 3.
        QTest::newRow("a first byte that is no letter")
            << QByteArray("-- 1ab 1AB") << QByteArray("1Ab") << qsizetype(0) << F << TCase::Folded
            << qsizetype(3);
        // 80 and 87 are the two cases of one letter in code page 437. They stay different even in
        // a folded search, while the t beside them would match.
        QTest::newRow("C cedilla is not c cedilla")
            << QByteArray("\x87t \x87T") << QByteArray("\x80t") << qsizetype(0) << F
            << TCase::Folded << qsizetype(-1);
        // The two cases of E acute in Latin-1, 0x20 apart as letters are; in code page 437 a
        // box corner and Theta. Only ASCII letters fold.
        QTest::newRow("high bytes inside the needle do not fold")
            << QByteArray("x\xC9y") << QByteArray("x\xE9y") << qsizetype(0) << F << TCase::Folded
            << qsizetype(-1);
        // Searched folded: the x matches the X, but 84 does not match 8E, so the hit is at 2 and
        // not at 0.
        QTest::newRow("A umlaut exact") << QByteArray("\x84x\x8EX") << QByteArray("\x8Ex")
                                        << qsizetype(0) << F << TCase::Folded << qsizetype(2);
        // The CD at 1 fits the needle's first byte but is followed by another CD; the match starts
        // at the next one.
        QTest::newRow("box bytes")
            << QByteArray("\xC9\xCD\xCD\xBB\xC4\xC4") << QByteArray("\xCD\xBB") << qsizetype(0) << F
            << TCase::Folded << qsizetype(2);
        QTest::newRow("at the start") << QByteArray("abc abc") << QByteArray("abc") << qsizetype(0)
                                      << F << TCase::Folded << qsizetype(0);
        QTest::newRow("at the end") << QByteArray("xyz abc") << QByteArray("abc") << qsizetype(0)
                                    << F << TCase::Folded << qsizetype(4);
        QTest::newRow("the whole text") << QByteArray("abc") << QByteArray("ABC") << qsizetype(0)
                                        << F << TCase::Folded << qsizetype(0);
        // Line breaks are bytes like others, so a needle can reach over one: the e is at 2 and the
        // T folds to the t behind the break.
        QTest::newRow("across a line break") << QByteArray("one\r\ntwo") << QByteArray("e\r\nT")
                                             << qsizetype(0) << F << TCase::Folded << qsizetype(2);
        QTest::newRow("from a match") << QByteArray("ab ab ab") << QByteArray("ab") << qsizetype(3)
                                      << F << TCase::Folded << qsizetype(3);
        // One byte past the start of the match at 3 is enough to skip it; the next one starts at
        // 6.
        QTest::newRow("from behind a match") << QByteArray("ab ab ab") << QByteArray("ab")
                                             << qsizetype(4) << F << TCase::Folded << qsizetype(6);
        // Matches may overlap: the one at 1 counts although it shares a byte with the one at 0.
        QTest::newRow("overlapping") << QByteArray("aaaa") << QByteArray("aa") << qsizetype(1) << F
                                     << TCase::Folded << qsizetype(1);
        QTest::newRow("nothing after from") << QByteArray("ab ab") << QByteArray("ab")
                                            << qsizetype(4) << F << TCase::Folded << qsizetype(-1);
        QTest::newRow("from beyond the end") << QByteArray("ab") << QByteArray("ab") << qsizetype(9)
                                             << F << TCase::Folded << qsizetype(-1);
        // A negative start is treated as the start of the text and is no error.
        QTest::newRow("from before the start")
            << QByteArray("ab") << QByteArray("ab") << qsizetype(-5) << F << TCase::Folded
            << qsizetype(0);
        QTest::newRow("back: the last before from")
            << QByteArray("ab ab ab") << QByteArray("AB") << qsizetype(6) << B << TCase::Folded
            << qsizetype(3);
        // "Before" is strict, so a backward search from a match just found moves on to the one in
        // front of it and does not stay in place.
        QTest::newRow("back: one starting at from is not before it")
            << QByteArray("ab ab") << QByteArray("ab") << qsizetype(3) << B << TCase::Folded
            << qsizetype(0);
        // Only the start has to lie before "from". The match covers 3 to 5 and so includes
        // position 4 itself.
        QTest::newRow("back: a match may reach beyond from")
            << QByteArray("xx abc") << QByteArray("abc") << qsizetype(4) << B << TCase::Folded
            << qsizetype(3);
        // Matches start at 0, 1 and 2; the last of them wins, though it overlaps the others.
        QTest::newRow("back: overlapping") << QByteArray("aaaa") << QByteArray("aa") << qsizetype(4)
                                           << B << TCase::Folded << qsizetype(2);
        QTest::newRow("back: from the end") << QByteArray("ab ab") << QByteArray("ab")
                                            << qsizetype(5) << B << TCase::Folded << qsizetype(3);
        // A start past the end counts as the end when searching backward, whereas a forward search
        // from there finds nothing.
        QTest::newRow("back: from beyond the end")
            << QByteArray("ab ab") << QByteArray("ab") << qsizetype(99) << B << TCase::Folded
            << qsizetype(3);
        QTest::newRow("back: from the start")
            << QByteArray("ab ab") << QByteArray("ab") << qsizetype(0) << B << TCase::Folded
            << qsizetype(-1);
        // The AB at 6 is nearer to the end but differs in case, so the search goes on to 3.
        QTest::newRow("back: exact case") << QByteArray("Ab ab AB") << QByteArray("ab")
                                          << qsizetype(8) << B << TCase::Exact << qsizetype(3);
        // An empty needle is never found. QByteArray::indexOf differs here: it reports an empty
        // needle at the start position.
        QTest::newRow("empty needle") << QByteArray("abc") << QByteArray() << qsizetype(0) << F
                                      << TCase::Folded << qsizetype(-1);
        QTest::newRow("empty needle, back") << QByteArray("abc") << QByteArray() << qsizetype(3)
                                            << B << TCase::Folded << qsizetype(-1);
        QTest::newRow("needle longer than the text")
            << QByteArray("abc") << QByteArray("abcd") << qsizetype(0) << F << TCase::Folded
            << qsizetype(-1);
        QTest::newRow("empty text") << QByteArray() << QByteArray("a") << qsizetype(0) << B
                                    << TCase::Folded << qsizetype(-1);
        // First and last bytes agree in many places, the middle only in one.
        QTest::newRow("near misses") << QByteArray("axxb ayyb axyb azzb") << QByteArray("aXyB")
                                     << qsizetype(0) << F << TCase::Folded << qsizetype(10);
        // Three places pass on their first and last byte, at 15, 10 and 5, before the match at 0.
        QTest::newRow("near misses, back")
            << QByteArray("axyb axxb ayyb azzb") << QByteArray("axyb") << qsizetype(19) << B
            << TCase::Exact << qsizetype(0);
    }
    void findBytes()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, needle);
        QFETCH(qsizetype, from);
        QFETCH(TDirection, direction);
        QFETCH(TCase, letterCase);
        QFETCH(qsizetype, expected);
        // The leading :: is needed: inside the class the plain name means this test slot, which
        // hides the function under test.
        QCOMPARE(::findBytes(text, needle, from, direction, folded(letterCase)), expected);
    }

    // A needle at every place of texts longer than the blocks the scan takes at once, each
    // alone among bytes that resemble it: found from either end in both directions.
    void everyPlace_data()
    {
        QTest::addColumn<QByteArray>("needle");
        QTest::addColumn<char>("filler");
        QTest::addColumn<TCase>("letterCase");
        // P and Q are neighbours, so the filler is off by the smallest possible step.
        QTest::newRow("one letter") << QByteArray("Q") << 'p' << TCase::Folded;
        // Every filler byte is a possible start, which is dropped only at the second letter.
        QTest::newRow("letters among their first letter")
            << QByteArray("kit") << 'k' << TCase::Folded;
        // The needle's first letter is the filler in its other case, and with exact case it must
        // not match there.
        QTest::newRow("letters, exact") << QByteArray("Kit") << 'k' << TCase::Exact;
        QTest::newRow("shades among shades")
            << QByteArray("\xB0\xB1\xB2\xDB") << '\xB0' << TCase::Folded;
        // 38 bytes that differ from the filler only in the last one, so a false start can agree
        // for 37 bytes before it fails.
        QTest::newRow("a long needle") << QByteArray(37, 'z') + 'q' << 'z' << TCase::Folded;
    }
    void everyPlace()
    {
        QFETCH(QByteArray, needle);
        QFETCH(char, filler);
        QFETCH(TCase, letterCase);
        const bool fold = folded(letterCase);
        // Starts with a text that is just the needle and grows by 13, so the sizes fall unevenly
        // against block bounds: 1, 14, 27 up to 79 for the single letter.
        for (qsizetype size = needle.size(); size < 80; size += 13) {
            for (qsizetype at = 0; at + needle.size() <= size; ++at) {
                QByteArray text(size, filler);
                // Replaces as many bytes as it puts in, so the text keeps its size and "at" stays
                // the needle's place.
                text.replace(at, needle.size(), needle);
                // Folded: the text in capitals, the needle as it was typed.
                if (fold)
                    text = text.toUpper();
                // Names the failing case, as in "3 in 14", since one data row runs through many
                // places and sizes.
                const QByteArray where = QByteArray::number(at) + " in " + QByteArray::number(size);
                QVERIFY2(::findBytes(text, needle, 0, TDirection::Forward, fold) == at, where);
                QVERIFY2(::findBytes(text, needle, at, TDirection::Forward, fold) == at, where);
                // One byte further on, the only match is behind the start, so a hit here would be
                // a false one among the filler.
                QVERIFY2(::findBytes(text, needle, at + 1, TDirection::Forward, fold) == -1, where);
                QVERIFY2(::findBytes(text, needle, size, TDirection::Backward, fold) == at, where);
                QVERIFY2(::findBytes(text, needle, at + 1, TDirection::Backward, fold) == at,
                         where);
                // The match starts at "from" itself and so is not before it; with no other in the
                // text, the result is -1.
                QVERIFY2(::findBytes(text, needle, at, TDirection::Backward, fold) == -1, where);
            }
        }
    }

    // "wrapped" tells whether the search had to pass the end of the text, or its start when going
    // back, to reach the match. Where there is no match the column is not compared.
    void sliceSearch_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qsizetype>("from");
        QTest::addColumn<TDirection>("direction");
        QTest::addColumn<qsizetype>("match");
        QTest::addColumn<bool>("wrapped");
        // 23 bytes with matches at 0 and 16, the second in another case. The expected places below
        // are these two.
        const QByteArray text = "find me, not I; find ME";
        QTest::newRow("forward") << text << qsizetype(1) << TDirection::Forward << qsizetype(16)
                                 << false;
        QTest::newRow("forward from a match")
            << text << qsizetype(0) << TDirection::Forward << qsizetype(0) << false;
        // 17 is one past the start of the second match, so nothing is left before the end and the
        // round leads to 0.
        QTest::newRow("forward past the end")
            << text << qsizetype(17) << TDirection::Forward << qsizetype(0) << true;
        QTest::newRow("forward from the end")
            << text << qsizetype(text.size()) << TDirection::Forward << qsizetype(0) << true;
        QTest::newRow("back") << text << qsizetype(16) << TDirection::Backward << qsizetype(0)
                              << false;
        // Nothing starts before 0, so the search goes on from the end and meets the match at 16.
        QTest::newRow("back past the start")
            << text << qsizetype(0) << TDirection::Backward << qsizetype(16) << true;
        // The only match is where the search began: it is found again after the round.
        QTest::newRow("forward to itself") << QByteArray("xx find me xx") << qsizetype(4)
                                           << TDirection::Forward << qsizetype(3) << true;
        QTest::newRow("back to itself") << QByteArray("xx find me xx") << qsizetype(3)
                                        << TDirection::Backward << qsizetype(3) << true;
        // "fine me" shares its first three letters with the needle. The whole text is searched
        // once round, and then the search has to end.
        QTest::newRow("nowhere") << QByteArray("xx fine me xx") << qsizetype(4)
                                 << TDirection::Forward << qsizetype(-1) << true;
        QTest::newRow("nowhere, back") << QByteArray("xx fine me xx") << qsizetype(4)
                                       << TDirection::Backward << qsizetype(-1) << true;
        // 4 bytes against a needle of 7: no place can hold it, and the search must still finish.
        QTest::newRow("shorter than the needle")
            << QByteArray("find") << qsizetype(0) << TDirection::Forward << qsizetype(-1) << false;
    }
    void sliceSearch()
    {
        QFETCH(QByteArray, text);
        QFETCH(qsizetype, from);
        QFETCH(TDirection, direction);
        QFETCH(qsizetype, match);
        QFETCH(bool, wrapped);
        // Slices smaller than the needle, about its size and bigger than the text: a match
        // across two slices is still found.
        for (const qsizetype slice : {1, 2, 6, 7, 100}) {
            // A new search for each slice size, since a finished one keeps its position and
            // result. The needle's capitals differ from the text's, so each hit also depends on
            // folding.
            TSliceSearch search("FIND me", from, direction, true, text.size());
            int steps = 0;
            // step() returns true once the search is over, with or without a match. The limit
            // turns a search that never ends into a failure; slices of one byte over these short
            // texts stay far below 1000 steps.
            while (!search.step(text, slice))
                QVERIFY(++steps < 1000);
            QVERIFY(search.isDone());
            QCOMPARE(search.match(), match);
            // Every slice size has to give the same answer, so how the work is divided must not
            // show in the result.
            if (match >= 0)
                QCOMPARE(search.wrapped(), wrapped);
        }
    }

    // A text that grows while it is searched (a file still loading) is searched as it was
    // when the search began.
    void sliceSearchCoversTheTextItBeganWith()
    {
        QByteArray text = "aaaa";
        // The size given here, 4, fixes how far the search will look. The text itself is handed in
        // again with each step.
        TSliceSearch search("b", 0, TDirection::Forward, true, text.size());
        // Must not be done after the first 2 of 4 bytes, or the text would grow only after the
        // search had ended and the test would prove nothing.
        QVERIFY(!search.step(text, 2));
        // Puts the first b at 4, just past the size the search began with. A search that went by
        // the current size would report 4.
        text += "bbbb";
        while (!search.step(text, 2)) { }
        QCOMPARE(search.match(), -1);
    }
};

// The tests need no window system, so they run with the core application only.
QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
