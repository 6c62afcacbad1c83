// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/errors.h"
#include "common/scratch.h"
#include "common/throws.h"
#include "settings/windowoptions.h"

#include <QFileInfo>
#include <QTest>

#include <optional>

// The macro specializes a Qt template, so it stands at global scope, outside the unnamed
// namespace. Both types are columns of the table below.
Q_DECLARE_METATYPE(TWindowOptions)
Q_DECLARE_METATYPE(std::optional<TWindowOptions>)

namespace {

// A marker for "there is no file", which keeps that case apart from an empty file in the columns
// "before" and "after".
const QByteArray NoFile = "<no file>";

// An "Options" section with these lines.
QByteArray optionsSection(const QList<QByteArray> &lines)
{
    // The line ends are CR LF throughout, because the tests compare the settings file byte for
    // byte.
    QByteArray bytes = "[Options]\r\n";
    for (const QByteArray &line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// The fields not passed here keep the defaults of TWindowOptions: fitOnOpen in each call, and zoom
// is 1 unless given.
TWindowOptions make(int width, int height, bool maximized, int lastStyle, bool invert,
                    bool readOnly, int zoom = 1)
{
    TWindowOptions o;
    o.width = width;
    o.height = height;
    o.maximized = maximized;
    o.lastStyle = lastStyle;
    o.invert = invert;
    o.readOnly = readOnly;
    o.zoom = zoom;
    return o;
}

// The defaults with one field changed.
template <typename T>
TWindowOptions with(T TWindowOptions::*field, T value)
{
    // T is deduced from the field and from the value, so the two types must agree exactly: an int
    // given for a bool field does not compile.
    TWindowOptions o;
    o.*field = value;
    return o;
}

QString describe(const TWindowOptions &o)
{
    // The records are compared through this text, so a failure prints both in full. A field added
    // to TWindowOptions goes unchecked until it is added here. The order of the arg calls must
    // follow the numbers of the markers.
    return QStringLiteral(
               "width %1, height %2, maximized %3, style %4, invert %5, read-only %6, zoom %7, "
               "fit on open %8")
        .arg(o.width)
        .arg(o.height)
        .arg(o.maximized)
        .arg(o.lastStyle)
        .arg(o.invert)
        .arg(o.readOnly)
        .arg(o.zoom)
        .arg(o.fitOnOpen);
}

} // namespace

// The table covers reading alone and writing followed by reading; the runner sets up the file,
// writes if asked to, and checks both the values read and the bytes left behind.
class TestWindowOptions : public QObject
{
    Q_OBJECT

private slots:
    void options_data()
    {
        QTest::addColumn<QByteArray>("before"); // the settings file, or NoFile
        QTest::addColumn<std::optional<TWindowOptions>>("written"); // written first, if any
        QTest::addColumn<TWindowOptions>("read"); // what a read gives afterwards
        QTest::addColumn<QByteArray>("after"); // the settings file afterwards, or NoFile

        const std::optional<TWindowOptions> none;
        const TWindowOptions defaults;

        QTest::newRow("no file: defaults, and no file made")
            << NoFile << none << defaults << NoFile;
        // Rows that only read expect the same bytes before and after, so a read that tidied or
        // completed the file would fail.
        const QByteArray full = optionsSection(
            {"LastStyle=2", "Invert=1", "ReadOnly=0", "Maximized=1", "Width=800", "Height=600"});
        QTest::newRow("every key") << full << none << make(800, 600, true, 2, true, false) << full;
        // The keys missing here fall back to the defaults: not maximized, style 0, not inverted,
        // read-only.
        const QByteArray shuffled = "[RecentFiles]\r\nCount=0\r\n[options]\r\nheight=300\r\n"
                                    "WIDTH=700\r\n";
        QTest::newRow("any order, any letter case, other sections")
            << shuffled << none << make(700, 300, false, 0, false, true) << shuffled;

        // Makes a row for a file with a single key. The rest of the expected record is the
        // defaults, so a bad value that spilled into another field would show.
        const auto row = [&](const char *name, const QByteArray &line, const TWindowOptions &read) {
            QTest::newRow(name) << optionsSection({line}) << none << read << optionsSection({line});
        };
        using O = TWindowOptions;
        // 0x320 is 3 * 256 + 2 * 16 = 800; the prefix $ means hexadecimal as well.
        row("Width=0x320 is 800", "Width=0x320", with(&O::width, 800));
        row("Width=$320 is 800", "Width=$320", with(&O::width, 800));
        // The value is dropped as a whole: the leading 800 is not taken, and the default width
        // stands.
        row("Width=800px is not a number", "Width=800px", defaults);
        row("Width below the window's minimum is kept", "Width=100", with(&O::width, 100));
        row("LastStyle=-1: no style", "LastStyle=-1", with(&O::lastStyle, -1));
        // All 32 bits set wrap to -1 in a signed int, the same as a written -1.
        row("LastStyle=0xFFFFFFFF is -1", "LastStyle=0xFFFFFFFF", with(&O::lastStyle, -1));
        row("Invert=true is not a number", "Invert=true", defaults);
        row("Invert=yes is not a number", "Invert=yes", defaults);
        row("Invert=2 is true", "Invert=2", with(&O::invert, true));
        row("Invert=0x1 is true", "Invert=0x1", with(&O::invert, true));
        row("Invert=-1 is true", "Invert=-1", with(&O::invert, true));
        row("empty ReadOnly is true", "ReadOnly=", defaults);
        row("ReadOnly=0 is false", "ReadOnly=0", with(&O::readOnly, false));
        row("ReadOnly=00 is false", "ReadOnly=00", with(&O::readOnly, false));
        row("Maximized=1", "Maximized=1", with(&O::maximized, true));
        row("Maximized=false is not a number", "Maximized=false", defaults);
        row("Zoom=3", "Zoom=3", with(&O::zoom, 3));
        row("Zoom=4", "Zoom=4", with(&O::zoom, 4));
        // Numbers out of range are moved to the nearer end of 1 to 4, while text that is no number
        // gives the default.
        row("Zoom=5 is past the largest: 4", "Zoom=5", with(&O::zoom, 4));
        row("Zoom=2147483647 is 4", "Zoom=2147483647", with(&O::zoom, 4));
        row("Zoom=0 is 1", "Zoom=0", defaults);
        row("Zoom=-2 is 1", "Zoom=-2", defaults);
        row("Zoom=big is not a number", "Zoom=big", defaults);
        row("FitOnOpen=1", "FitOnOpen=1", with(&O::fitOnOpen, true));
        row("FitOnOpen=yes is not a number", "FitOnOpen=yes", defaults);

        const TWindowOptions normal = make(800, 600, false, 2, true, false);
        QTest::newRow("written in order into no file")
            << NoFile << std::optional(normal) << normal
            << optionsSection({"LastStyle=2", "Invert=1", "ReadOnly=0", "Maximized=0", "Width=800",
                               "Height=600"});
        // The size of a maximized window is not written. Without an earlier size in the file the
        // read therefore gives the default 640 x 460, not 1920 x 1080.
        const TWindowOptions maximized = make(1920, 1080, true, -1, false, true);
        QTest::newRow("maximized into no file: no size written")
            << NoFile << std::optional(maximized) << make(640, 460, true, -1, false, true)
            << optionsSection({"LastStyle=-1", "Invert=0", "ReadOnly=1", "Maximized=1"});
        QTest::newRow("maximized: the size of the earlier run stays")
            << full << std::optional(maximized) << make(800, 600, true, -1, false, true)
            << optionsSection({"LastStyle=-1", "Invert=0", "ReadOnly=1", "Maximized=1", "Width=800",
                               "Height=600"});
        // Height and Width keep their places although they stand in the reverse of the writing
        // order; the four missing keys are appended after them.
        QTest::newRow("values replaced where they stand, other lines kept")
            << QByteArray(
                   "; kelvane\r\n[RecentFiles]\r\nCount=0\r\n[Options]\r\nHeight=1\r\nWidth=2\r\n")
            << std::optional(normal) << normal
            << QByteArray("; kelvane\r\n[RecentFiles]\r\nCount=0\r\n[Options]\r\nHeight=600\r\n"
                          "Width=800\r\nLastStyle=2\r\nInvert=1\r\nReadOnly=0\r\nMaximized=0\r\n");

        // The zoom comes after the other keys, and not at all while it is 1 and never was
        // anything else.
        const TWindowOptions zoomed = make(800, 600, false, 2, true, false, 3);
        QTest::newRow("zoom written last")
            << NoFile << std::optional(zoomed) << zoomed
            << optionsSection({"LastStyle=2", "Invert=1", "ReadOnly=0", "Maximized=0", "Width=800",
                               "Height=600", "Zoom=3"});
        const TWindowOptions zoomedMaximized = make(1920, 1080, true, 0, false, true, 4);
        QTest::newRow("zoom written last when maximized")
            << NoFile << std::optional(zoomedMaximized) << make(640, 460, true, 0, false, true, 4)
            << optionsSection({"LastStyle=0", "Invert=0", "ReadOnly=1", "Maximized=1", "Zoom=4"});
        // The key must be rewritten here, since a leftover Zoom=3 would be read back at the next
        // start. FitOnOpen below follows the same rule.
        QTest::newRow("back at 1x: the stored zoom becomes 1 where it stands")
            << optionsSection({"Zoom=3", "LastStyle=2"}) << std::optional(normal) << normal
            << optionsSection({"Zoom=1", "LastStyle=2", "Invert=1", "ReadOnly=0", "Maximized=0",
                               "Width=800", "Height=600"});
        TWindowOptions fitting = zoomed;
        fitting.fitOnOpen = true;
        QTest::newRow("fit on open written after the zoom")
            << NoFile << std::optional(fitting) << fitting
            << optionsSection({"LastStyle=2", "Invert=1", "ReadOnly=0", "Maximized=0", "Width=800",
                               "Height=600", "Zoom=3", "FitOnOpen=1"});
        QTest::newRow("fit on open turned off where it stands")
            << optionsSection({"FitOnOpen=1"}) << std::optional(normal) << normal
            << optionsSection({"FitOnOpen=0", "LastStyle=2", "Invert=1", "ReadOnly=0",
                               "Maximized=0", "Width=800", "Height=600"});
        // Zoom=9 would be read as 4, so leaving it alone would undo the 1x just saved.
        QTest::newRow("a zoom out of range is written over")
            << optionsSection({"Zoom=9"}) << std::optional(normal) << normal
            << optionsSection({"Zoom=1", "LastStyle=2", "Invert=1", "ReadOnly=0", "Maximized=0",
                               "Width=800", "Height=600"});
    }
    void options()
    {
        QFETCH(QByteArray, before);
        QFETCH(std::optional<TWindowOptions>, written);
        QFETCH(TWindowOptions, read);
        QFETCH(QByteArray, after);

        const QString file = TScratch::folder(QStringLiteral("options")) + "kelvane.ini";
        if (before != NoFile)
            TScratch::writeFile(file, before);

        // The write comes before the read, and the read starts from the file again, so the values
        // must survive the trip through the text.
        if (written)
            writeWindowOptions(file, *written);
        QCOMPARE(describe(readWindowOptions(file)), describe(read));
        // A read of a missing file must give the defaults without creating the file.
        if (after == NoFile)
            QVERIFY(!QFileInfo::exists(file));
        else
            QCOMPARE(TScratch::readFile(file), after);
    }

    void failedWriteNamesTheFile()
    {
        // A folder that is not there cannot take the file, for root either.
        const QString file
            = TScratch::folder(QStringLiteral("failed")) + QStringLiteral("gone/kelvane.ini");
        // The default options will do here, as the missing folder "gone" alone makes the write
        // fail.
        KELVANE_VERIFY_THROWS_NAMING(writeWindowOptions(file, TWindowOptions()), file);
    }
};

QTEST_GUILESS_MAIN(TestWindowOptions)
#include "tst_windowoptions.moc"
