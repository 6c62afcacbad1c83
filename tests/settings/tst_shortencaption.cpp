// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/shortencaption.h"

#include <QTest>

namespace {

// A fixed-pitch stand-in for the menu font: every character, "&" included, 6 pixels wide.
constexpr int CharWidth = 6;

// This counts UTF-16 units, so the width follows from the length alone and a row can set its limit
// to the pixel: the 21 units of "&3 C:/.../release.nfo" give 126.
int widthOf(const QString &text)
{
    return int(text.size()) * CharWidth;
}

// The steps of the caption "&0 " + "d/" x count + "f.txt": step j keeps count - j of its
// components before the "...".
QStringList manyComponentSteps(int count, int steps)
{
    // The result holds steps + 1 captions, the uncut one first, so result[j] is the caption after
    // step j. For count 300, result[50] has 3 + 500 + 9 = 512 characters.
    QStringList result {QStringLiteral("&0 ") + QStringLiteral("d/").repeated(count)
                        + QStringLiteral("f.txt")};
    for (int j = 1; j <= steps; ++j)
        result.append(QStringLiteral("&0 ") + QStringLiteral("d/").repeated(count - j)
                      + QStringLiteral(".../f.txt"));
    return result;
}

} // namespace

// One table feeds one runner: a row's list of captions is the input, the expected order of
// measuring and the result at once.
class TestShortenCaption : public QObject
{
    Q_OBJECT

private slots:
    void shorten_data()
    {
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<int>("limit");
        // The caption as given, then the caption after each step, in the order the widths
        // must be asked for; the last one is the result.
        QTest::addColumn<QStringList>("steps");

        const QChar slash = QLatin1Char('/');
        const QStringList recent {
            QStringLiteral("&3 C:/Texts/Scene/2004/Group/release.nfo"),
            QStringLiteral("&3 C:/Texts/Scene/2004/.../release.nfo"),
            QStringLiteral("&3 C:/Texts/Scene/.../release.nfo"),
            QStringLiteral("&3 C:/Texts/.../release.nfo"),
            QStringLiteral("&3 C:/.../release.nfo"),
        };
        QTest::newRow("recent path, too wide to the end: stops at the first component")
            << slash << 0 << recent;
        // The three widths are 240, 228 and 198 pixels. With the limit at 198 the second caption
        // is still too wide and the third just fits, so two steps are taken.
        QTest::newRow("recent path that fits after two steps")
            << slash << widthOf(recent[2]) << recent.mid(0, 3);
        QTest::newRow("exactly as wide as the limit: unchanged")
            << slash << widthOf(recent[0]) << recent.mid(0, 1);
        QTest::newRow("one pixel too wide: one step")
            << slash << widthOf(recent[0]) - 1 << recent.mid(0, 2);

        QTest::newRow("address: adjacent slashes count one by one")
            << slash << 0
            << QStringList {"&0 http://host/dir/page.html", "&0 http://host/.../page.html",
                            "&0 http://.../page.html", "&0 http:/.../page.html"};
        QTest::newRow("address ending in a slash: the tail is that slash")
            << slash << 0 << QStringList {"&0 http://host/", "&0 http://.../", "&0 http:/.../"};

        // A cut needs a component between two separators, so this caption is measured once and
        // stays as it is even at limit 0.
        QTest::newRow("one separator: never changed")
            << slash << 0 << QStringList {"&0 /release-of-the-year-2004.nfo"};
        QTest::newRow("no separator: never changed")
            << slash << 0 << QStringList {"&1 a-very-long-file-name-without-any-folder.txt"};
        QTest::newRow("other separators do not count")
            << slash << 0 << QStringList {"&2 C:\\Texts\\Scene\\release.nfo"};
        QTest::newRow("backslash as the separator")
            << QChar(u'\\') << 0
            << QStringList {"&2 C:\\Texts\\Scene\\release.nfo", "&2 C:\\Texts\\...\\release.nfo",
                            "&2 C:\\...\\release.nfo"};

        // Cutting "a" for "..." widens the caption; it still does not fit, so the next step
        // follows and the result fits.
        const QStringList shortComponent {"&0 /art/a/x.nfo", "&0 /art/.../x.nfo", "&0 /.../x.nfo"};
        // The widths are 90, 102 and 78 pixels against a limit of 89. Giving up at the wider 102
        // would miss the last caption, which fits.
        QTest::newRow("a component shorter than the dots: wider, then on")
            << slash << widthOf(shortComponent[0]) - 1 << shortComponent;
        QTest::newRow("every step only wider: the last step is used all the same")
            << slash << 0
            << QStringList {"&0 /a/b/c/x.nfo", "&0 /a/b/.../x.nfo", "&0 /a/.../x.nfo",
                            "&0 /.../x.nfo"};

        const QStringList many = manyComponentSteps(300, 299);
        QTest::newRow("300 separators, too wide to the end") << slash << 0 << many;
        // Step 49 is 514 characters long and step 50 is 512, so the limit of 3072 pixels is first
        // met at step 50.
        QTest::newRow("300 separators, fits after 50 steps")
            << slash << widthOf(many[50]) << many.mid(0, 51);
    }
    void shorten()
    {
        QFETCH(QChar, separator);
        QFETCH(int, limit);
        QFETCH(QStringList, steps);

        QStringList measured;
        QString caption = steps.first();
        // The callback records each text it measures, which lets the test see the order of the
        // calls and not just the final caption.
        ShortenCaption(separator, limit, caption, [&measured](const QString &text) {
            measured.append(text);
            return widthOf(text);
        });
        QCOMPARE(caption, steps.last());
        // Equal lists mean that no text was skipped or measured twice, and that the last caption
        // was measured too, even where it is still too wide.
        QCOMPARE(measured, steps);
    }
};

QTEST_GUILESS_MAIN(TestShortenCaption)
#include "tst_shortencaption.moc"
