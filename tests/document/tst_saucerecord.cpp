// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/saucerecord.h"
#include "export/documentcells.h"

#include "common/saucefixture.h"

#include <QTest>

using namespace TSauceFixture;

namespace {

// Sets the date and leaves the fixture's other fields at their defaults, so a row that passes the
// result to record() tests the date alone.
TFields withDate(const QByteArray &date)
{
    TFields fields;
    fields.date = date;
    return fields;
}

// Both types are set together because the rows judge them as a pair: file type 9 is refused under
// data type 1, while data type 5 takes 255.
TFields withTypes(quint8 dataType, quint8 fileType)
{
    TFields fields;
    fields.dataType = dataType;
    fields.fileType = fileType;
    return fields;
}

// Sets the count byte only and writes no comment block. That lets a row claim more or fewer
// comments than the file holds.
TFields withComments(quint8 count)
{
    TFields fields;
    fields.comments = count;
    return fields;
}

// 19 bytes that end in a line break. They begin with bytes above ASCII, so text wrongly cut or
// converted shows up in a comparison.
const QByteArray kText = "\xDC\xDB\xDF art\r\nline two\r\n";

} // namespace

// Builds file ends from the fixture's record(), tail() and commentBlock(), has
// TSauceRecord::fromFileEnd read them, and compares what it finds. The cases cover which bytes
// count as the tail, the longest possible tail, the decoded fields and the width. The last test
// goes through documentCells, which has to leave out the same tail.
class TestSauceRecord : public QObject
{
    Q_OBJECT

private slots:
    // Which end of a file is a record's tail: its size, or -1 when the file has none and
    // keeps every byte as text.
    void fromFileEnd_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("tailSize");
        const QList<QByteArray> two = {"first comment", "second \xCD\xCD"};
        // 5 bytes of COMNT and two comments of 64 bytes each, 133 in all, without an end-of-file
        // byte or a record.
        const QByteArray block = commentBlock(two);

        QTest::newRow("record") << kText + record() << 128;
        QTest::newRow("end-of-file byte and record") << kText + tail() << 129;
        QTest::newRow("comments") << kText + tail(two) << 1 + 5 + 2 * 64 + 128;
        QTest::newRow("comments, no end-of-file byte")
            << kText + block + record(withComments(2)) << 5 + 2 * 64 + 128;
        QTest::newRow("only a record") << record() << 128;
        QTest::newRow("only a whole tail") << tail(two) << 1 + 5 + 2 * 64 + 128;
        // The first 0x1A stays with the text: 1 + 128 bytes are the tail, not 2 + 128.
        QTest::newRow("two end-of-file bytes, one is the tail's") << kText + '\x1A' + tail() << 129;
        // The record counts no comments, so the block in front of it is not taken into the tail.
        QTest::newRow("uncounted comment block stays text") << kText + block + record() << 128;
        QTest::newRow("blank date of spaces") << kText + record(withDate("        ")) << 128;
        QTest::newRow("blank date of NULs") << kText + record(withDate(QByteArray(8, '\0'))) << 128;
        QTest::newRow("binary text of any width") << kText + record(withTypes(5, 255)) << 128;
        QTest::newRow("largest data and file type") << kText + record(withTypes(8, 0)) << 128;

        QTest::newRow("empty file") << QByteArray() << -1;
        QTest::newRow("text only") << kText << -1;
        // Three comments would need 5 + 3 * 64 = 197 bytes in front of the record, but the file
        // has only 19 + 1 + 133 = 153 there.
        QTest::newRow("more comments counted than written")
            << kText + '\x1A' + block + record(withComments(3)) << -1;
        // One comment puts COMNT 69 bytes before the record. That is 64 bytes into the block,
        // inside the first comment. A count that does not fit refuses the whole record, not just
        // its comments.
        QTest::newRow("fewer comments counted than written")
            << kText + '\x1A' + block + record(withComments(1)) << -1;
        QTest::newRow("counted comments without their block")
            << kText + '\x1A' + record(withComments(2)) << -1;
        QTest::newRow("counted comments, file too short for them") << record(withComments(1)) << -1;
        // Without the 5 bytes of COMNT, the place where it is looked for falls into the text, on
        // "two" and its line break.
        QTest::newRow("block without COMNT")
            << kText + block.mid(5) + record(withComments(2)) << -1;
        QTest::newRow("date of letters") << kText + record(withDate("2025MAR4")) << -1;
        // A date is either blank in all eight places or a full one; four digits and four spaces
        // are neither.
        QTest::newRow("date half blank") << kText + record(withDate("2025    ")) << -1;
        QTest::newRow("unknown data type") << kText + record(withTypes(9, 0)) << -1;
        QTest::newRow("unknown character file type") << kText + record(withTypes(1, 9)) << -1;
        // Replaces the first 7 bytes by 7 others, so the size is still 128 and only the version is
        // wrong.
        QTest::newRow("unknown version") << kText + "SAUCE01" + record().mid(7) << -1;
        // The file's last 128 bytes now begin with the line feed of the text, one byte ahead of
        // the record's own start.
        QTest::newRow("record cut short") << kText + record().chopped(1) << -1;
        QTest::newRow("record shorter than 128 alone") << record().left(100) << -1;
        QTest::newRow("line break behind the record") << kText + tail() + "\r\n" << -1;
        QTest::newRow("record in the middle") << tail() + kText << -1;
    }
    void fromFileEnd()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, tailSize);
        const std::optional<TSauceRecord> sauce = TSauceRecord::fromFileEnd(file);
        QCOMPARE(sauce ? int(sauce->tail().size()) : -1, tailSize);
        // The size alone could hide a shifted tail, so the bytes are compared with the file's end
        // too.
        if (sauce)
            QCOMPARE(sauce->tail(), file.right(tailSize));
    }

    // Only the file's last bytes are needed; the text before them makes no difference.
    void longestTailFromTheFileEnd()
    {
        // 255 is the most that the one-byte comment count can hold.
        QList<QByteArray> lines;
        for (int i = 0; i < 255; ++i)
            lines << QByteArray::number(i);
        const QByteArray whole = tail(lines);
        // 1 + 5 + 255 * 64 + 128 = 16454 bytes. A caller may read just this much from a file's end
        // and lose no part of a tail.
        QCOMPARE(whole.size(), TSauceRecord::kMaxTailSize);
        const QByteArray file = kText + whole;
        const std::optional<TSauceRecord> sauce
            = TSauceRecord::fromFileEnd(QByteArrayView(file).last(TSauceRecord::kMaxTailSize));
        QVERIFY(sauce);
        QCOMPARE(sauce->tail(), whole);
        QCOMPARE(sauce->comments().size(), 255);
        QCOMPARE(sauce->comments().last(), QStringLiteral("254"));
    }

    // The strings come through the code page 437 table, their padding of spaces and NULs cut.
    void fields()
    {
        TFields fields;
        // The leading spaces belong to the title and must survive; only the padding at the end is
        // cut.
        fields.title = "  \xDB title \xB2";
        fields.author = "An Author";
        // NULs followed by spaces: the cut has to take both kinds in one run, not just whichever
        // comes last.
        fields.group = padded("Group", 10, '\0') + "  ";
        // Four different bytes, so a wrong byte order gives another number.
        fields.fileSize = 0x01020304;
        fields.width = 132;
        fields.lines = 50;
        const std::optional<TSauceRecord> sauce = TSauceRecord::fromFileEnd(
            kText + tail({"a comment \xC9\xCD\xBB", padded("", 64, '\0')}, fields));
        QVERIFY(sauce);
        QCOMPARE(sauce->title(), QStringLiteral(u"  █ title ▓"));
        QCOMPARE(sauce->author(), QStringLiteral("An Author"));
        QCOMPARE(sauce->group(), QStringLiteral("Group"));
        QCOMPARE(sauce->dateText(), QStringLiteral("20250314"));
        QCOMPARE(sauce->date(), QDate(2025, 3, 14));
        // The comment of 64 NULs becomes an empty string and keeps its place, so the list agrees
        // with the count of 2.
        QCOMPARE(sauce->comments(), QStringList({QStringLiteral(u"a comment ╔═╗"), QString()}));
        QCOMPARE(sauce->commentCount(), quint8(2));
        QCOMPARE(sauce->fileSize(), quint32(0x01020304));
        QCOMPARE(sauce->dataType(), quint8(TSauceRecord::Character));
        QCOMPARE(sauce->fileType(), quint8(1));
        QCOMPARE(sauce->typeInfo(0), quint16(132));
        QCOMPARE(sauce->typeInfo(1), quint16(50));
        QCOMPARE(sauce->flags(), quint8(1));
        QCOMPARE(sauce->width(), 132);

        const std::optional<TSauceRecord> blank
            = TSauceRecord::fromFileEnd(record(withDate(QByteArray(8, ' '))));
        QVERIFY(blank);
        // Eight spaces are a valid record without a date: the text is empty and the QDate invalid.
        QCOMPARE(blank->dateText(), QString());
        QVERIFY(!blank->date().isValid());
        QVERIFY(blank->comments().isEmpty());
    }

    // The width in characters, for the kinds of data that have one.
    void width_data()
    {
        QTest::addColumn<int>("dataType");
        QTest::addColumn<int>("fileType");
        QTest::addColumn<int>("typeInfo1");
        QTest::addColumn<int>("width");
        QTest::newRow("plain text") << 1 << 0 << 80 << 80;
        QTest::newRow("ANSI") << 1 << 1 << 160 << 160;
        QTest::newRow("ANSI without width") << 1 << 1 << 0 << 0;
        // The 640 is in the same field as a text width, but it counts pixels, so the width in
        // characters is 0.
        QTest::newRow("vector picture: pixels") << 1 << 3 << 640 << 0;
        QTest::newRow("HTML") << 1 << 6 << 80 << 0;
        // Binary text keeps its width in the file type: 40 * 2 = 80. The type info field is 0 here
        // and plays no part.
        QTest::newRow("binary text: twice the file type") << 5 << 40 << 0 << 80;
        QTest::newRow("XBin") << 6 << 0 << 100 << 100;
        QTest::newRow("bitmap") << 2 << 0 << 320 << 0;
        QTest::newRow("none") << 0 << 0 << 80 << 0;
    }
    void width()
    {
        QFETCH(int, dataType);
        QFETCH(int, fileType);
        QFETCH(int, typeInfo1);
        QFETCH(int, width);
        TFields fields = withTypes(quint8(dataType), quint8(fileType));
        // The fixture's width is the first type info field, whatever the data type makes of it.
        fields.width = quint16(typeInfo1);
        const std::optional<TSauceRecord> sauce = TSauceRecord::fromFileEnd(record(fields));
        QVERIFY(sauce);
        QCOMPARE(sauce->width(), width);
    }

    // The pictures of the render tool draw what the text area shows: a whole file without its
    // record, a damaged record as text.
    void documentCellsLeaveTheRecordOut()
    {
        const QByteArray withRecord = kText + tail({"a comment"});
        QCOMPARE(documentCells(withRecord), kText);
        // With one byte missing there is no record, so the end-of-file byte and the 127 bytes left
        // are all kept as text.
        const QByteArray damaged = kText + '\x1A' + record().chopped(1);
        QCOMPARE(documentCells(damaged), damaged);
        // The UTF-8 forms of the lower half block and the full block, which become the single
        // bytes DC and DB. The record behind them must be left out here as well.
        const QByteArray utf8 = QByteArray("\xE2\x96\x84\xE2\x96\x88 art\r\n") + tail();
        QCOMPARE(documentCells(utf8), QByteArray("\xDC\xDB art\r\n"));
    }
};

// Runs without a GUI application. The moc file is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSauceRecord)
#include "tst_saucerecord.moc"
