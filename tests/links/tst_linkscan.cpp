// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/linkscan.h"

#include <QTest>

using TLinks = QList<QByteArray>;

// Checks scanHyperlinks, scanHyperlinkViews and hyperlinkAt against exact results. The slots
// ending in _data fill a table, and Qt Test runs the slot of the same name once for each row. The
// first tables hold texts with their addresses written out, and later slots build long texts to
// move an address about or to pass the limit of nine. For hyperlinkAt, the views returned by the
// scan serve as the model it has to agree with. The slots share no state, so they may run in any
// order or alone.
class TestLinkScan : public QObject
{
    Q_OBJECT

private slots:
    void links_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<TLinks>("links");
        QTest::newRow("empty text") << QByteArray() << TLinks {};
        QTest::newRow("no address") << QByteArray("hello world\r\nwhich way\r\n") << TLinks {};
        QTest::newRow("http and www") << QByteArray("see http://host/a and www.b\r\nbye")
                                      << TLinks {"http://host/a", "www.b"};
        QTest::newRow("letter case kept")
            << QByteArray("HTTP://HOST/X\r\n") << TLinks {"HTTP://HOST/X"};
        QTest::newRow("letter case mixed")
            << QByteArray("HtTp://x WwW.y") << TLinks {"HtTp://x", "WwW.y"};
        QTest::newRow("www right after http:// counts once")
            << QByteArray("http://www.host") << TLinks {"http://www.host"};
        QTest::newRow("www right after HTTP:// counts once")
            << QByteArray("HTTP://WWW.HOST") << TLinks {"HTTP://WWW.HOST"};
        QTest::newRow("https") << QByteArray("see https://host/p now") << TLinks {"https://host/p"};
        QTest::newRow("https letter case kept")
            << QByteArray("HTTPS://H/X hTtPs://y") << TLinks {"HTTPS://H/X", "hTtPs://y"};
        QTest::newRow("www right after https:// counts once")
            << QByteArray("https://www.host/p") << TLinks {"https://www.host/p"};
        QTest::newRow("www right after HTTPS:// counts once")
            << QByteArray("HTTPS://WWW.HOST") << TLinks {"HTTPS://WWW.HOST"};
        QTest::newRow("no boundary before http") << QByteArray("xhttp://a") << TLinks {"http://a"};
        QTest::newRow("no boundary before https")
            << QByteArray("xhttps://a") << TLinks {"https://a"};
        QTest::newRow("not a scheme")
            << QByteArray("httpss://a https:/b https//c hxttps://d") << TLinks {};
        QTest::newRow("no boundary before www") << QByteArray("awww.x") << TLinks {"www.x"};
        QTest::newRow("www with fewer than seven bytes before it")
            << QByteArray("ttp://www.x") << TLinks {"www.x"};
        QTest::newRow("www with fewer than eight bytes before it")
            << QByteArray("ttps://www.x") << TLinks {"www.x"};
        QTest::newRow("www after another scheme") << QByteArray("ftp://www.x") << TLinks {"www.x"};
        // The outer address does not stop where the inner one starts. Both run to the same end,
        // and both are listed.
        QTest::newRow("http inside http")
            << QByteArray("http://a/http://b") << TLinks {"http://a/http://b", "http://b"};
        QTest::newRow("www inside http")
            << QByteArray("http://a/www.b") << TLinks {"http://a/www.b", "www.b"};
        QTest::newRow("https inside http")
            << QByteArray("http://https://b") << TLinks {"http://https://b", "https://b"};
        QTest::newRow("http inside https") << QByteArray("https://a/http://www.b")
                                           << TLinks {"https://a/http://www.b", "http://www.b"};
        QTest::newRow("www inside https")
            << QByteArray("https://a/www.b") << TLinks {"https://a/www.b", "www.b"};
        QTest::newRow("nested and separate")
            << QByteArray("www.a http://b/www.c d") << TLinks {"www.a", "http://b/www.c", "www.c"};
        // Nothing is trimmed from the end. The opening bracket stays out because it stands before
        // the start, while ")," stays in because the space comes after it.
        QTest::newRow("punctuation belongs to the address")
            << QByteArray("(http://a/b), more") << TLinks {"http://a/b),"};
        QTest::newRow("bare http://") << QByteArray("http://") << TLinks {"http://"};
        QTest::newRow("bare https://") << QByteArray("https://") << TLinks {"https://"};
        QTest::newRow("bare www.") << QByteArray("www.") << TLinks {"www."};
        QTest::newRow("cut patterns") << QByteArray("http:/ www http:// ww.") << TLinks {"http://"};
        QTest::newRow("address at the very end")
            << QByteArray("visit\r\nwww.end.example/x") << TLinks {"www.end.example/x"};
        QTest::newRow("address at the very start")
            << QByteArray("http://start more") << TLinks {"http://start"};
        // The list goes by position, not by distinct text, so duplicates are kept.
        QTest::newRow("same address twice") << QByteArray("www.a.example www.a.example")
                                            << TLinks {"www.a.example", "www.a.example"};
        QTest::newRow("CR ends an address") << QByteArray("http://a\rb") << TLinks {"http://a"};
        QTest::newRow("CR LF ends an address")
            << QByteArray("http://a\r\nnext") << TLinks {"http://a"};
        QTest::newRow("a lone LF does not end it")
            << QByteArray("http://a\nb c") << TLinks {"http://a\nb"};
        QTest::newRow("TAB does not end it")
            << QByteArray("http://a\tb c") << TLinks {"http://a\tb"};
        QTest::newRow("https: CR ends it") << QByteArray("https://a\rb") << TLinks {"https://a"};
        QTest::newRow("https: CR LF ends it")
            << QByteArray("https://a\r\nnext") << TLinks {"https://a"};
        QTest::newRow("https: a space ends it")
            << QByteArray("(https://a/b), more") << TLinks {"https://a/b),"};
        QTest::newRow("https: a lone LF does not end it")
            << QByteArray("https://a\nb c") << TLinks {"https://a\nb"};
        QTest::newRow("https: TAB does not end it")
            << QByteArray("https://a\tb c") << TLinks {"https://a\tb"};
        QTest::newRow("https at the very end")
            << QByteArray("visit\r\nhttps://end.example/x") << TLinks {"https://end.example/x"};
        QTest::newRow("code page 437 bytes belong to it")
            << QByteArray("\xB3 www.a\xB3\xDB \xB3") << TLinks {"www.a\xB3\xDB"};
        // Bytes whose low seven bits are the letters must not pass for them.
        QTest::newRow("high bytes are not letters")
            << QByteArray("\xC8TTP://a \xE8ttp://b \xD7WW.c w\xF7w.d http\xF3://e") << TLinks {};
        QTest::newRow("control bytes are not punctuation") << QByteArray("http\x1a\x0f\x0f"
                                                                         "a www\x0e"
                                                                         "b")
                                                           << TLinks {};
        // The length 9 is given because the text holds NUL bytes, at which a plain C string would
        // end. A NUL does not end an address: the expected one has six bytes, its last a NUL, and
        // stops at the space.
        QTest::newRow("NUL bytes around")
            << QByteArray("\0www.a\0 \0", 9) << TLinks {QByteArray("www.a\0", 6)};
    }

    // The lists are compared whole, so a wrong order, a lost duplicate or an extra nested address
    // fails the row.
    void links()
    {
        QFETCH(QByteArray, text);
        QFETCH(TLinks, links);
        QCOMPARE(scanHyperlinks(text), links);
    }

    // More than nine addresses: the last nine of the text, in text order.
    void lastNine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<TLinks>("links");
        QByteArray twelve;
        TLinks lastNine;
        for (int i = 1; i <= 12; ++i) {
            const QByteArray link = (i % 2 ? "http://host/" : "www.host") + QByteArray::number(i);
            twelve += link + (i % 4 ? " " : "\r\n");
            if (i > 3)
                lastNine << link;
        }
        QTest::newRow("twelve addresses") << twelve << lastNine;

        // The three kinds in turn, https among them.
        QByteArray mixed;
        TLinks mixedLastNine;
        const QByteArray starts[] = {"https://host/", "www.host", "HTTPS://www.host", "http://h/"};
        for (int i = 1; i <= 12; ++i) {
            const QByteArray link = starts[i % 4] + QByteArray::number(i);
            // Each third address ends in CR LF. As the kinds repeat after four, numbers 3, 6, 9
            // and 12 give each kind that ending once.
            mixed += link + (i % 3 ? " " : "\r\n");
            if (i > 3)
                mixedLastNine << link;
        }
        QTest::newRow("twelve of three kinds") << mixed << mixedLastNine;

        QByteArray nine;
        TLinks all;
        for (int i = 1; i <= 9; ++i) {
            nine += "www." + QByteArray::number(i) + " ";
            all << "www." + QByteArray::number(i);
        }
        QTest::newRow("exactly nine") << nine << all;
        // The nested address at the start is the tenth.
        QTest::newRow("nested tenth") << "http://0/www.x " + nine << all;
        QTest::newRow("nested ninth")
            << "http://0/www.x " + nine.mid(nine.indexOf(' ') + 1) << TLinks {"www.x"} + all.mid(1);
        QTest::newRow("nested tenth behind https") << "https://0/www.x " + nine << all;
        QTest::newRow("nested ninth behind https") << "https://0/www.x "
                + nine.mid(nine.indexOf(' ') + 1) << TLinks {"www.x"} + all.mid(1);
        // "www." right behind https:// is not an address of its own, so it does not use up
        // one of the nine.
        TLinks withHttpsFirst = TLinks {"https://www.0"} + all.mid(1);
        QTest::newRow("https://www. counts once among nine")
            << "https://www.0 " + nine.mid(nine.indexOf(' ') + 1) << withHttpsFirst;
    }

    void lastNine()
    {
        QFETCH(QByteArray, text);
        QFETCH(TLinks, links);
        QCOMPARE(scanHyperlinks(text), links);
    }

    // Long texts are read in blocks: an address must be found wherever it stands relative
    // to them, among bytes that look like a start (h, H, w, W) but are none.
    void everyOffset_data()
    {
        QTest::addColumn<int>("length");
        // The lengths lie just below, at and just above 16 and 64, where reading in blocks of such
        // a size changes over to a remainder. The others cover a single byte and texts of several
        // blocks.
        for (const int length : {1, 15, 16, 17, 63, 64, 65, 130, 1000})
            QTest::addRow("text of %d bytes", length) << length;
    }

    void everyOffset()
    {
        QFETCH(int, length);
        // There are 15 decoy bytes, and 7 has no common factor with 15, so steps of 7 visit each
        // of them before the pattern repeats. The resulting order begins with h, space, colon and
        // never forms a start of its own.
        const QByteArray decoys = "hwHW\xDB\xE8\xF7 .a/\r\ns:";
        QByteArray filler(length, 'x');
        for (int i = 0; i < length; ++i)
            filler[i] = decoys.at((i * 7) % decoys.size());
        for (const QByteArray &address :
             {QByteArray("http://q"), QByteArray("WWW.q"), QByteArray("hTtPs://q")}) {
            // The bound includes length itself, which puts the address behind the last filler
            // byte.
            for (int at = 0; at <= length; ++at) {
                QByteArray text = filler;
                // The added space closes the address. Without it the filler behind would become
                // part of it.
                text.insert(at, address + ' ');
                QCOMPARE(scanHyperlinks(text), TLinks {address});
                // With nothing after it, it runs to the end of the text.
                text = filler.left(at) + address;
                QCOMPARE(scanHyperlinks(text), TLinks {address});
            }
        }
    }

    // A long address found after a shorter one within it keeps its own end.
    // The address under a position of a line is the one the scan finds there (of nested
    // ones, the outer), at every position; a long line is read only near the position.
    void addressAtEveryPosition_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("none") << QByteArray("no address here, hhh www");
        QTest::newRow("separate") << QByteArray("see http://a/b and WWW.c, https://d)");
        QTest::newRow("nested") << QByteArray("xhttp://a/www.b/https://c d\twww.e\t");
        QTest::newRow("www after a scheme") << QByteArray("http://www.a ttps://www.b");
        QTest::newRow("at both ends") << QByteArray("www.a  http://");
        QByteArray twelve;
        // Twelve addresses exceed what the scan returns, so this row takes the second branch of
        // the test.
        for (int i = 0; i < 12; ++i)
            twelve += "http://h" + QByteArray::number(i) + ".example/ ";
        QTest::newRow("more than nine") << twelve;
    }
    void addressAtEveryPosition()
    {
        QFETCH(QByteArray, line);
        QList<TLinkSpan> found;
        // The views point into line itself, so subtracting its data pointer turns them into
        // offsets.
        for (const QByteArrayView view : scanHyperlinkViews(line))
            found.append(
                {view.data() - line.constData(), view.data() - line.constData() + view.size()});
        // With fewer addresses than the limit, none can have been dropped, and the scan's list is
        // complete enough to say where no address is expected.
        if (found.size() < kMaxHyperlinks) {
            // Runs from one before the line to one past its last byte. Both ends must give no
            // address.
            for (qsizetype pos = -1; pos <= line.size(); ++pos) {
                std::optional<TLinkSpan> expected;
                for (const TLinkSpan &span : found) {
                    if (span.start <= pos && pos < span.end) {
                        expected = span;
                        // The spans are in order of their starts, so the first that covers the
                        // position is the outer one.
                        break;
                    }
                }
                QCOMPARE(hyperlinkAt(line, pos), expected);
            }
        }
        // More addresses than the scan keeps: each is found all the same.
        if (found.size() == kMaxHyperlinks) {
            // The starts are searched in the text because found lacks the first three. Adding 3
            // probes the p of http, which is inside the address and not at its start.
            for (qsizetype at = line.indexOf("http"); at >= 0; at = line.indexOf("http", at + 1))
                QCOMPARE(hyperlinkAt(line, at + 3)->start, at);
        }
    }

    void addressInALongLine()
    {
        // Longer than the reach of 2048 used below, so neither address ends within it.
        const QByteArray far = QByteArray(3000, 'x');
        const QByteArray line = "www.a" + far + " https://b" + far;
        // An address longer than the reach is cut behind it, so that it is never opened.
        QCOMPARE(hyperlinkAt(line, 100, 2048), (TLinkSpan {0, 2049}));
        // From further than the reach behind its start, it is not found.
        QCOMPARE(hyperlinkAt(line, 2049, 2048), std::nullopt);
        const qsizetype second = line.indexOf("https");
        // The cut is counted from the address's own start: second is 3006, which gives the span
        // 3006 to 5055.
        QCOMPARE(hyperlinkAt(line, second + 1, 2048), (TLinkSpan {second, second + 2049}));
        // The last byte is 3008 behind the start of the second address, again beyond the reach.
        QCOMPARE(hyperlinkAt(line, line.size() - 1, 2048), std::nullopt);
    }

    // The inner address starts at offset 210 of the outer one, and both end at the CR at 323. The
    // 300 dots put the last address well away from them, so an end found for one address and
    // wrongly used for another would show.
    void endsOfNestedAddresses()
    {
        const QByteArray inner = "http://inner/" + QByteArray(100, 'i');
        const QByteArray outer = "www.outer/" + QByteArray(200, 'o') + inner;
        const QByteArray text = outer + "\r\n" + QByteArray(300, '.') + " www.last";
        QCOMPARE(scanHyperlinks(text), (TLinks {outer, inner, "www.last"}));
    }
};

QTEST_GUILESS_MAIN(TestLinkScan)
#include "tst_linkscan.moc"
