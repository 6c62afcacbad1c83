// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/linkscan.h"

#include <QTest>

using TLinks = QList<QByteArray>;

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
        QTest::newRow("https is found by its www")
            << QByteArray("https://www.host/p") << TLinks {"www.host/p"};
        QTest::newRow("https without www") << QByteArray("https://host/p") << TLinks {};
        QTest::newRow("no boundary before http") << QByteArray("xhttp://a") << TLinks {"http://a"};
        QTest::newRow("no boundary before www") << QByteArray("awww.x") << TLinks {"www.x"};
        QTest::newRow("www with fewer than seven bytes before it")
            << QByteArray("ttp://www.x") << TLinks {"www.x"};
        QTest::newRow("http inside http")
            << QByteArray("http://a/http://b") << TLinks {"http://a/http://b", "http://b"};
        QTest::newRow("www inside http")
            << QByteArray("http://a/www.b") << TLinks {"http://a/www.b", "www.b"};
        QTest::newRow("nested and separate")
            << QByteArray("www.a http://b/www.c d") << TLinks {"www.a", "http://b/www.c", "www.c"};
        QTest::newRow("punctuation belongs to the address")
            << QByteArray("(http://a/b), more") << TLinks {"http://a/b),"};
        QTest::newRow("bare http://") << QByteArray("http://") << TLinks {"http://"};
        QTest::newRow("bare www.") << QByteArray("www.") << TLinks {"www."};
        QTest::newRow("cut patterns") << QByteArray("http:/ www http:// ww.") << TLinks {"http://"};
        QTest::newRow("address at the very end")
            << QByteArray("visit\r\nwww.end.example/x") << TLinks {"www.end.example/x"};
        QTest::newRow("address at the very start")
            << QByteArray("http://start more") << TLinks {"http://start"};
        QTest::newRow("same address twice") << QByteArray("www.a.example www.a.example")
                                            << TLinks {"www.a.example", "www.a.example"};
        QTest::newRow("CR ends an address") << QByteArray("http://a\rb") << TLinks {"http://a"};
        QTest::newRow("CR LF ends an address")
            << QByteArray("http://a\r\nnext") << TLinks {"http://a"};
        QTest::newRow("a lone LF does not end it")
            << QByteArray("http://a\nb c") << TLinks {"http://a\nb"};
        QTest::newRow("TAB does not end it")
            << QByteArray("http://a\tb c") << TLinks {"http://a\tb"};
        QTest::newRow("code page 437 bytes belong to it")
            << QByteArray("\xB3 www.a\xB3\xDB \xB3") << TLinks {"www.a\xB3\xDB"};
        // Bytes whose low seven bits are the letters must not pass for them.
        QTest::newRow("high bytes are not letters")
            << QByteArray("\xC8TTP://a \xE8ttp://b \xD7WW.c w\xF7w.d") << TLinks {};
        QTest::newRow("control bytes are not punctuation") << QByteArray("http\x1a\x0f\x0f"
                                                                         "a www\x0e"
                                                                         "b")
                                                           << TLinks {};
        QTest::newRow("NUL bytes around")
            << QByteArray("\0www.a\0 \0", 9) << TLinks {QByteArray("www.a\0", 6)};
    }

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
        for (const int length : {1, 15, 16, 17, 63, 64, 65, 130, 1000})
            QTest::addRow("text of %d bytes", length) << length;
    }

    void everyOffset()
    {
        QFETCH(int, length);
        const QByteArray decoys = "hwHW\xDB\xE8\xF7 .a/\r\n";
        QByteArray filler(length, 'x');
        for (int i = 0; i < length; ++i)
            filler[i] = decoys.at((i * 7) % decoys.size());
        for (const QByteArray &address : {QByteArray("http://q"), QByteArray("WWW.q")}) {
            for (int at = 0; at <= length; ++at) {
                QByteArray text = filler;
                text.insert(at, address + ' ');
                QCOMPARE(scanHyperlinks(text), TLinks {address});
                // With nothing after it, it runs to the end of the text.
                text = filler.left(at) + address;
                QCOMPARE(scanHyperlinks(text), TLinks {address});
            }
        }
    }

    // A long address found after a shorter one within it keeps its own end.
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
