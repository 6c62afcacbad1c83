// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/linkurl.h"

#include <QTest>

// Checks linkUrl, which turns the bytes of a link into a QUrl or into nothing. The table pairs
// each link with the fully encoded address expected, an empty text standing for a refusal. It goes
// from accepted forms through characters, schemes and hosts that are refused to control bytes and
// the length limit. The slot url() runs each row and tells the two outcomes apart by whether the
// expected text is empty.
class TestLinkUrl : public QObject
{
    Q_OBJECT

private slots:
    // Each link of a document and what opening it hands to the desktop: an empty text when
    // nothing may be opened.
    void url_data()
    {
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<QString>("url");
        const QString none;

        QTest::newRow("http") << QByteArray("http://host.example/a")
                              << QStringLiteral("http://host.example/a");
        QTest::newRow("https") << QByteArray("https://host.example/")
                               << QStringLiteral("https://host.example/");
        // Scheme and host come back in lower case, while the path keeps its letters, since case
        // may matter there.
        QTest::newRow("HTTPS upper case") << QByteArray("HTTPS://HOST.EXAMPLE/Path")
                                          << QStringLiteral("https://host.example/Path");
        QTest::newRow("www gets http")
            << QByteArray("www.host.example/x") << QStringLiteral("http://www.host.example/x");
        QTest::newRow("WWW upper case")
            << QByteArray("WWW.Host.Example") << QStringLiteral("http://www.host.example");
        QTest::newRow("http www") << QByteArray("http://www.host.example")
                                  << QStringLiteral("http://www.host.example");
        QTest::newRow("https www stays https") << QByteArray("https://www.host.example/p")
                                               << QStringLiteral("https://www.host.example/p");
        QTest::newRow("HTTPS WWW stays https") << QByteArray("HTTPS://WWW.Host.Example/P")
                                               << QStringLiteral("https://www.host.example/P");
        QTest::newRow("https with port, query and fragment")
            << QByteArray("https://host.example:8443/x?y=1#top")
            << QStringLiteral("https://host.example:8443/x?y=1#top");
        QTest::newRow("bare www.") << QByteArray("www.") << QStringLiteral("http://www.");
        QTest::newRow("port, query and fragment")
            << QByteArray("http://host.example:8080/x?y=1&z=2#top")
            << QStringLiteral("http://host.example:8080/x?y=1&z=2#top");
        // The link scan leaves such bytes on an address, and they are legal in a path, so they are
        // passed on unchanged.
        QTest::newRow("trailing punctuation kept")
            << QByteArray("http://host.example/b),") << QStringLiteral("http://host.example/b),");
        QTest::newRow("IPv4 host")
            << QByteArray("http://127.0.0.1/") << QStringLiteral("http://127.0.0.1/");
        QTest::newRow("percent escape kept") << QByteArray("http://host.example/a%20b")
                                             << QStringLiteral("http://host.example/a%20b");
        // The hex digits change to upper case, but the escape is not decoded, so no real line
        // break gets into the address.
        QTest::newRow("escaped line break stays escaped")
            << QByteArray("http://host.example/%0d%0a")
            << QStringLiteral("http://host.example/%0D%0A");
        // Handed over as an address, never through a command line: these are path bytes.
        QTest::newRow("shell characters in the path")
            << QByteArray("http://host.example/$(reboot);ls&x='y'")
            << QStringLiteral("http://host.example/$(reboot);ls&x='y'");
        // From here to the braces stand characters that a URL may not hold unescaped. The link is
        // refused as a whole; it is not repaired by turning a backquote into %60.
        QTest::newRow("backquotes") << QByteArray("http://host.example/`id`") << none;
        QTest::newRow("pipe") << QByteArray("http://host.example/a|sh") << none;
        QTest::newRow("double quotes") << QByteArray("http://host.example/\"x\"") << none;
        QTest::newRow("angle brackets") << QByteArray("http://host.example/<script>") << none;
        QTest::newRow("braces") << QByteArray("http://host.example/{a}") << none;
        // Some programs read a backslash as a slash and others do not, so they would disagree on
        // which of the two names is the host.
        QTest::newRow("backslash in the host")
            << QByteArray("http://evil.example\\@good.example/") << none;
        // What stands before the @ is a user name, so the real host is the second name, not the
        // one the link seems to start with.
        QTest::newRow("user name") << QByteArray("http://good.example@evil.example/") << none;
        QTest::newRow("user name and password") << QByteArray("http://a:b@host.example/") << none;
        // A percent sign needs two hex digits behind it, and here the text ends.
        QTest::newRow("stray percent") << QByteArray("http://host.example/100%") << none;
        // Ports end at 65535.
        QTest::newRow("bad port") << QByteArray("http://host.example:99999/") << none;

        QTest::newRow("file") << QByteArray("file:///etc/passwd") << none;
        QTest::newRow("javascript") << QByteArray("javascript:alert(1)") << none;
        QTest::newRow("data") << QByteArray("data:text/html,<b>x</b>") << none;
        QTest::newRow("ftp") << QByteArray("ftp://host.example/") << none;
        // The scan would find the address inside this text, but linkUrl gets the link whole, and
        // it has to begin with the scheme.
        QTest::newRow("other scheme ending in http") << QByteArray("xhttp://host.example/") << none;
        QTest::newRow("www. naming a scheme") << QByteArray("www.javascript:alert(1)") << none;
        // Without both slashes there is no host part, so the scheme's name alone is not enough.
        QTest::newRow("one slash") << QByteArray("http:/host.example") << none;
        QTest::newRow("no slash") << QByteArray("http:host.example") << none;
        QTest::newRow("bare http://") << QByteArray("http://") << none;
        QTest::newRow("bare https://") << QByteArray("https://") << none;
        QTest::newRow("https user name")
            << QByteArray("https://good.example@evil.example/") << none;
        QTest::newRow("https backquotes") << QByteArray("https://host.example/`id`") << none;
        QTest::newRow("other scheme ending in https")
            << QByteArray("xhttps://host.example/") << none;
        // The third slash already begins the path, which leaves the host empty.
        QTest::newRow("empty host with a path") << QByteArray("http:///etc/passwd") << none;
        QTest::newRow("empty host with a port") << QByteArray("http://:80/") << none;
        QTest::newRow("empty") << QByteArray() << none;

        // The scan does not end an address at TAB, a lone LF or NUL, so links with such bytes can
        // arrive here and must be refused, wherever the byte stands.
        QTest::newRow("control byte at the end") << QByteArray("http://a\x01") << none;
        QTest::newRow("escape in front") << QByteArray("\x1bhttp://host.example/") << none;
        QTest::newRow("tab") << QByteArray("http://a\tb") << none;
        QTest::newRow("line feed") << QByteArray("http://host.example/\nx") << none;
        // The address has 20 bytes, and NUL and x make 22. Without the length the literal would
        // end at the NUL and the row would test a valid address.
        QTest::newRow("NUL") << QByteArray("http://host.example/\0x", 22) << none;
        QTest::newRow("DEL") << QByteArray("http://host.example/\x7f") << none;
        QTest::newRow("space") << QByteArray("http://a b") << none;
        // The scan counts bytes above 0x7F as part of an address, so a box-drawing byte right
        // behind one comes along with it.
        QTest::newRow("frame byte after the address") << QByteArray("www.host.example\xB3") << none;
        QTest::newRow("accented host") << QByteArray("http://h\x82te.example/") << none;

        const QByteArray host = "http://host.example/";
        // The filler makes up exactly the rest, so link and result are kMaxLinkUrlLength long. The
        // next row adds one byte and is refused.
        QTest::newRow("as long as may be")
            << host + QByteArray(kMaxLinkUrlLength - host.size(), 'a')
            << QString::fromLatin1(host + QByteArray(kMaxLinkUrlLength - host.size(), 'a'));
        QTest::newRow("one byte too long")
            << host + QByteArray(kMaxLinkUrlLength - host.size() + 1, 'a') << none;
        QTest::newRow("too long once http:// is added")
            << "www.host.example/" + QByteArray(kMaxLinkUrlLength - 20, 'a') << none;
        // 4 << 20 is 4194304 bytes.
        QTest::newRow("megabytes") << host + QByteArray(4 << 20, 'a') << none;
    }

    void url()
    {
        QFETCH(QByteArray, link);
        QFETCH(QString, url);
        const std::optional<QUrl> opened = linkUrl(link);
        if (url.isEmpty()) {
            // On failure the message shows the address that was wrongly accepted. It is evaluated
            // in the good case too, hence the test before the optional is read.
            QVERIFY2(!opened, qPrintable(opened ? opened->toString() : QString()));
            // A refused link ends here, as the checks below read the optional's value.
            return;
        }
        // A failed QVERIFY returns from the slot, so the next lines run only with a value present.
        QVERIFY(opened);
        QVERIFY(opened->isValid());
        // FullyEncoded keeps the escapes as they are handed over. The default form may decode some
        // of them and hide a difference.
        QCOMPARE(opened->toString(QUrl::FullyEncoded), url);
    }
};

QTEST_GUILESS_MAIN(TestLinkUrl)
#include "tst_linkurl.moc"
