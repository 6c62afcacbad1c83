// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/errors.h"
#include "common/asuser.h"
#include "common/scratch.h"
#include "common/throws.h"
#include "settings/profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A write replaces the file by renaming a new one into place, so an unchanged inode means
// nothing was written.
ino_t inodeOf(const QString &path)
{
    // The function stat hides the type of the same name, so the struct keyword is needed here.
    struct stat info
    {
    };
    // A path that cannot be looked up gives 0. Links are followed, so for a link this is the inode
    // of its target.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Stands for "not found" in the expected columns. It is not empty, so a key that is missing can be
// told from a key whose value is empty.
const QByteArray Default = "<default>";

// What keeps a write from reaching the file.
enum class TWriteObstacle { UnderFile, Folder, Relative, LongName, Huge };
// What stands where a file to read is looked for.
enum class TUnusable { Missing, Folder, UnderFile, Fifo, Loop, EmptyPath };

// Whether the operation threw the program's error with the full path, quoted, in its message.
template <typename F>
bool failureNames(const QString &fullPath, F &&operation)
{
    // QVERIFY would only report false, so the two ways to fail, no error at all and a message
    // without the quoted path, each print their own warning.
    const std::optional<QString> message = TThrows::messageOf(operation);
    if (!message)
        qWarning("no error was thrown");
    else if (!message->contains(QLatin1Char('"') + fullPath + QLatin1Char('"')))
        qWarning("unexpected message: %s", qPrintable(*message));
    else
        return true;
    return false;
}

} // namespace

// The enums travel through QTest columns, which need a metatype for them. The macro specializes a
// Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(TWriteObstacle)
Q_DECLARE_METATYPE(TUnusable)

class TestProfile : public QObject
{
    Q_OBJECT

private:
    // Ends in a slash, since the tests append bare file names to it.
    QString FDir;

private slots:
    // QTest calls this before every data row, not just once per test. Rows that expect no file
    // need an empty folder here, because earlier rows leave files of the same name behind.
    void init() { FDir = TScratch::folder(QStringLiteral("profile")); }

    // The accepted forms are a decimal number with an optional sign, or hexadecimal digits after
    // $, x or 0x without a sign. Blanks may come before the number but nothing may follow it, and
    // whatever does not fit 32 bits gives the default.
    void parseInteger_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("expected");
        // No row with a valid number expects 77, so a result of 77 can only be the default. The
        // call in parseInteger() passes the same number and has to change with it.
        const int d = 77; // the default
        QTest::newRow("zero") << QByteArray("0") << 0;
        QTest::newRow("decimal") << QByteArray("123") << 123;
        QTest::newRow("plus sign") << QByteArray("+42") << 42;
        QTest::newRow("minus sign") << QByteArray("-42") << -42;
        QTest::newRow("leading zeros") << QByteArray("0007") << 7;
        // The value decides about overflow, not the count of digits.
        QTest::newRow("many leading zeros") << QByteArray("0000000000000000000001") << 1;
        QTest::newRow("leading blanks") << QByteArray("  \t12") << 12;
        QTest::newRow("largest") << QByteArray("2147483647") << INT_MAX;
        QTest::newRow("largest + 1") << QByteArray("2147483648") << d;
        // The negative range reaches one further than the positive one: 2147483648 is refused
        // above, yet with a minus it is valid. Reading the digits into a positive int first and
        // negating later would lose this value.
        QTest::newRow("smallest") << QByteArray("-2147483648") << INT_MIN;
        QTest::newRow("smallest - 1") << QByteArray("-2147483649") << d;
        // This does not fit 64 bits either, so checking the range only after a wider sum has
        // wrapped would not do.
        QTest::newRow("far too many digits") << QByteArray("99999999999999999999") << d;
        QTest::newRow("trailing blank") << QByteArray("12 ") << d;
        QTest::newRow("trailing letters") << QByteArray("12abc") << d;
        // The length is given because a plain C string would end at the NUL and leave "1", a valid
        // number. The literal is split so that the 2 is not taken into the octal escape.
        QTest::newRow("NUL inside") << QByteArray("1\0"
                                                  "2",
                                                  3)
                                    << d;
        QTest::newRow("empty") << QByteArray() << d;
        QTest::newRow("only blanks") << QByteArray("   ") << d;
        QTest::newRow("lone sign") << QByteArray("-") << d;
        QTest::newRow("two signs") << QByteArray("+-1") << d;
        QTest::newRow("hex letters without prefix") << QByteArray("1F") << d;
        // 1 * 16 + 15 = 31.
        QTest::newRow("$") << QByteArray("$1F") << 31;
        QTest::newRow("x") << QByteArray("x1f") << 31;
        QTest::newRow("X") << QByteArray("X1F") << 31;
        QTest::newRow("0x") << QByteArray("0x320") << 800;
        QTest::newRow("0X mixed case digits") << QByteArray("0XaBc") << 0xABC;
        QTest::newRow("0x after blanks") << QByteArray(" 0x10") << 16;
        // Hexadecimal digits give the 32 bits as they are, with the top bit as the sign: $FFFFFFFF
        // is -1, and 0x80000000 is the smallest int.
        QTest::newRow("all 32 bits set") << QByteArray("$FFFFFFFF") << -1;
        QTest::newRow("sign bit only") << QByteArray("0x80000000") << INT_MIN;
        QTest::newRow("hex with leading zeros") << QByteArray("$000000001") << 1;
        // Nine digits alone are no reason to refuse, as the row before shows. Here the leading 1
        // would need a 33rd bit.
        QTest::newRow("33 bits") << QByteArray("$100000000") << d;
        QTest::newRow("$ without digits") << QByteArray("$") << d;
        QTest::newRow("0x without digits") << QByteArray("0x") << d;
        // Just one prefix is taken; a second one counts as a character that is no digit.
        QTest::newRow("0x then $") << QByteArray("0x$1") << d;
        QTest::newRow("0x then x") << QByteArray("0xx1") << d;
        // A sign belongs to decimal numbers alone. Negative values in hexadecimal are written by
        // their bits.
        QTest::newRow("minus before $") << QByteArray("-$10") << d;
        QTest::newRow("minus before 0x") << QByteArray("-0x10") << d;
        QTest::newRow("not a hex digit") << QByteArray("$1G") << d;
        QTest::newRow("word") << QByteArray("true") << d;
    }
    void parseInteger()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, expected);
        QCOMPARE(TProfile::parseInteger(text, 77), expected);
    }

    // Each row is a whole file; the value read for section and key, "<default>" when absent.
    void readString_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("expected");

        // One file for most rows below. It repeats the key Width, repeats the section in other
        // letter case and has lines that look like keys but are none, so that a wrong match gives
        // a different value and not the same one by luck.
        const QByteArray options = "; settings\r\n"
                                   "stray=before any section\r\n"
                                   "[Options]\r\n"
                                   "Width=800\r\n"
                                   "  Height  =  600  \r\n"
                                   "Padded=\"  two blanks  \"\r\n"
                                   "Single='x'\r\n"
                                   "Unbalanced=\"x'\r\n"
                                   "Lone=\"\r\n"
                                   "Empty=\r\n"
                                   "Formula=a=b\r\n"
                                   "no equals sign\r\n"
                                   ";Hidden=1\r\n"
                                   "=nameless\r\n"
                                   "Width=900\r\n"
                                   "[options]\r\n"
                                   "Extra=1\r\n";
        // Width stands twice in the section, as 800 and as 900. The first line counts.
        QTest::newRow("plain") << options << QByteArray("Options") << QByteArray("Width")
                               << QByteArray("800");
        QTest::newRow("names in other case")
            << options << QByteArray("OPTIONS") << QByteArray("wIDTH") << QByteArray("800");
        // A and Z are the ends of the letter range, where a comparison that ignores case would be
        // off by one first.
        QTest::newRow("names with A and Z in other case")
            << QByteArray("[Zaza]\r\nazAZ=1\r\n") << QByteArray("zAZA") << QByteArray("AZaz")
            << QByteArray("1");
        QTest::newRow("blanks around name and value")
            << options << QByteArray("Options") << QByteArray("Height") << QByteArray("600");
        QTest::newRow("blanks around the asked names")
            << options << QByteArray(" Options ") << QByteArray("\tHeight") << QByteArray("600");
        // The blanks around the value go first, then one pair of quotes. What was inside the
        // quotes is kept with its blanks, which is how a value can begin or end with one.
        QTest::newRow("double quotes taken off")
            << options << QByteArray("Options") << QByteArray("Padded")
            << QByteArray("  two blanks  ");
        QTest::newRow("single quotes taken off")
            << options << QByteArray("Options") << QByteArray("Single") << QByteArray("x");
        QTest::newRow("different quotes kept")
            << options << QByteArray("Options") << QByteArray("Unbalanced") << QByteArray("\"x'");
        // A single character is both the first and the last one. Taking quotes off needs at least
        // two characters, or this value would be cut wrongly.
        QTest::newRow("lone quote kept")
            << options << QByteArray("Options") << QByteArray("Lone") << QByteArray("\"");
        // Expects an empty text and not the default: the key is there.
        QTest::newRow("empty value is a value")
            << options << QByteArray("Options") << QByteArray("Empty") << QByteArray("");
        // The line is split at its first equals sign, so later ones belong to the value.
        QTest::newRow("= inside the value")
            << options << QByteArray("Options") << QByteArray("Formula") << QByteArray("a=b");
        QTest::newRow("line without =")
            << options << QByteArray("Options") << QByteArray("no equals sign") << Default;
        QTest::newRow("commented key")
            << options << QByteArray("Options") << QByteArray(";Hidden") << Default;
        // Lines above the first header belong to no section, and asking for the empty name does
        // not reach them.
        QTest::newRow("key before any section")
            << options << QByteArray("") << QByteArray("stray") << Default;
        // Extra stands only under the second header, [options]. The search ends with the first
        // section that matches, even when the key is not in it.
        QTest::newRow("later section of the same name not looked at")
            << options << QByteArray("Options") << QByteArray("Extra") << Default;
        QTest::newRow("missing key")
            << options << QByteArray("Options") << QByteArray("Depth") << Default;
        QTest::newRow("missing section")
            << options << QByteArray("Colors") << QByteArray("Width") << Default;

        // LF, CR and CR LF each end a line, mixed within one file. If a lone CR were not a line
        // end, the header [C] would become part of the value of y.
        QTest::newRow("LF and CR line ends")
            << QByteArray("[A]\nx=lf\n[B]\ry=cr\r[C]\r\nz=crlf") << QByteArray("B")
            << QByteArray("y") << QByteArray("cr");
        QTest::newRow("last line without a line break")
            << QByteArray("[A]\nx=lf\n[B]\ry=cr\r[C]\r\nz=crlf") << QByteArray("C")
            << QByteArray("z") << QByteArray("crlf");
        QTest::newRow("blanks inside brackets")
            << QByteArray("[ Dos Style ]\r\nFG=1\r\n") << QByteArray("dos style")
            << QByteArray("FG") << QByteArray("1");
        // The mark stands before the bracket, so unless it is skipped the line would not begin
        // with [ and the section would be missed.
        QTest::newRow("UTF-8 mark before the first section")
            << QByteArray("\xEF\xBB\xBF[A]\r\nx=1\r\n") << QByteArray("A") << QByteArray("x")
            << QByteArray("1");
        // A read returns at most 2047 bytes. WriteString keeps to the same limit and refuses 2048,
        // so nothing it writes is cut when read again.
        QTest::newRow("long value cut at 2047")
            << QByteArray("[A]\r\nx=" + QByteArray(3000, 'v') + "\r\n") << QByteArray("A")
            << QByteArray("x") << QByteArray(2047, 'v');

        QByteArray junk;
        // 7919 is odd, so i * 7919 modulo 256 passes through all 256 byte values before it
        // repeats. The 4096 steps give each value 16 times, with line ends, brackets, quotes and
        // NUL among them.
        for (int i = 0; i < 4096; ++i)
            junk += char((i * 7919) % 256);
        QTest::newRow("binary junk around good lines")
            << QByteArray(junk + "\r\n[A]\r\nx=1\r\n" + junk) << QByteArray("A") << QByteArray("x")
            << QByteArray("1");
        // The line of NUL bytes neither ends the file nor the section; x after it is still found.
        QTest::newRow("NUL bytes") << QByteArray("[A]\r\n" + QByteArray(3, '\0') + "\r\nx=1\r\n")
                                   << QByteArray("A") << QByteArray("x") << QByteArray("1");
        // What a read gives back, a write takes: a NUL byte, which a write refuses, ends it.
        QTest::newRow("NUL inside a value ends it")
            << QByteArray("[A]\r\nx=/art/a\0b.nfo\r\n", 21) << QByteArray("A") << QByteArray("x")
            << QByteArray("/art/a");
        // Without its closing bracket the line starts no section, so x still belongs to A.
        QTest::newRow("section line without ]")
            << QByteArray("[A]\r\n[B\r\nx=1\r\n") << QByteArray("A") << QByteArray("x")
            << QByteArray("1");
    }
    void readString()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, expected);
        const QString path = FDir + QStringLiteral("read.ini");
        TScratch::writeFile(path, file);
        QCOMPARE(TProfile(path).ReadString(section, key, Default), expected);
        // Read among other keys, in one walk, the same.
        const QList<std::optional<QByteArray>> several
            = TProfile(path).ReadStrings(section, {"Missing", key, "Width"});
        // The answers stand in the order of the names asked for, one for each: "Missing" at 0, the
        // row's key at 1, "Width" at 2. In rows whose key is Width too, the same name is asked for
        // twice and both places must be filled.
        QCOMPARE(several.size(), 3);
        QCOMPARE(several.at(1).value_or(Default), expected);
        QCOMPARE(several.at(0).value_or(Default),
                 TProfile(path).ReadString(section, "Missing", Default));
        QCOMPARE(several.at(2).value_or(Default),
                 TProfile(path).ReadString(section, "Width", Default));
        // Reading must not tidy up or rewrite the file.
        QCOMPARE(TScratch::readFile(path), file);
    }

    // A flag is read as an integer: 0 is false and other numbers are true. Text that is no number
    // gives the default, so the word "true" reads as false when the default is false.
    void readBool_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << QByteArray("Flag=1") << false << true;
        QTest::newRow("0") << QByteArray("Flag=0") << true << false;
        QTest::newRow("2") << QByteArray("Flag=2") << false << true;
        QTest::newRow("-1") << QByteArray("Flag=-1") << false << true;
        QTest::newRow("0x1") << QByteArray("Flag=0x1") << false << true;
        QTest::newRow("word true") << QByteArray("Flag=true") << false << false;
        QTest::newRow("word yes, default true") << QByteArray("Flag=yes") << true << true;
        QTest::newRow("empty, default true") << QByteArray("Flag=") << true << true;
        QTest::newRow("missing, default false") << QByteArray("Other=1") << false << false;
    }
    void readBool()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        const QString path = FDir + QStringLiteral("bool.ini");
        TScratch::writeFile(path, "[Options]\r\n" + line + "\r\n");
        QCOMPARE(TProfile(path).ReadBool("Options", "Flag", defaultValue), expected);
    }

    // The file before (absent when exists is false), one WriteString, the exact file after;
    // the value must then read back as given.
    void writeString_data()
    {
        // The expected text is the whole file, so a row also fails when a line that was not asked
        // about changes.
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("after");

        // With exists false the column before is not used; it only fills the row.
        QTest::newRow("new file") << false << QByteArray() << QByteArray("InstanceCount")
                                  << QByteArray("Instances") << QByteArray("1")
                                  << QByteArray("[InstanceCount]\r\nInstances=1\r\n");
        QTest::newRow("empty file") << true << QByteArray() << QByteArray("B") << QByteArray("k")
                                    << QByteArray("v") << QByteArray("[B]\r\nk=v\r\n");
        // The lines around the key end in LF, CR and CR LF, and the last one has no end. All of
        // that has to survive, as only the line of the key is written anew.
        QTest::newRow("replace in place, other lines kept byte for byte")
            << true << QByteArray("; top\n\n[Options]\r\nWidth=640\r\n\r\n; note\r[Other]\nA=1")
            << QByteArray("Options") << QByteArray("Width") << QByteArray("800")
            << QByteArray("; top\n\n[Options]\r\nWidth=800\r\n\r\n; note\r[Other]\nA=1");
        QTest::newRow("replace by names in other case keeps their spelling")
            << true << QByteArray("[Options]\r\nWidth=640\r\nHeight=460\r\n")
            << QByteArray("OPTIONS") << QByteArray("width") << QByteArray("800")
            << QByteArray("[Options]\r\nWidth=800\r\nHeight=460\r\n");
        // What stands up to the value is kept, with the indent and the spelling of the key. The
        // old value goes together with the blanks after it.
        QTest::newRow("replace keeps the blanks before the value")
            << true << QByteArray("[S]\r\n  Key = old  \r\n") << QByteArray("S")
            << QByteArray("key") << QByteArray("new") << QByteArray("[S]\r\n  Key = new\r\n");
        QTest::newRow("replace a quoted value")
            << true << QByteArray("[S]\r\nk=\" a \"\r\n") << QByteArray("S") << QByteArray("k")
            << QByteArray("b") << QByteArray("[S]\r\nk=b\r\n");
        // A written line ends in CR LF whatever the others use. The mixture is harmless because
        // reading takes each kind of line end.
        QTest::newRow("replace in an LF file")
            << true << QByteArray("[S]\nK=1\nL=2\n") << QByteArray("S") << QByteArray("K")
            << QByteArray("3") << QByteArray("[S]\nK=3\r\nL=2\n");
        QTest::newRow("replace on a last line without a break")
            << true << QByteArray("[S]\r\nK=1") << QByteArray("S") << QByteArray("K")
            << QByteArray("2") << QByteArray("[S]\r\nK=2\r\n");
        // Writing has to pick the same section as reading, the first of the name. A value put into
        // the second one would not be found again.
        QTest::newRow("replace in the first of two sections of a name")
            << true << QByteArray("[A]\r\nx=1\r\n[a]\r\nx=2\r\n") << QByteArray("A")
            << QByteArray("x") << QByteArray("3") << QByteArray("[A]\r\nx=3\r\n[a]\r\nx=2\r\n");
        QTest::newRow("UTF-8 mark kept")
            << true << QByteArray("\xEF\xBB\xBF[S]\r\nk=1\r\n") << QByteArray("S")
            << QByteArray("k") << QByteArray("2") << QByteArray("\xEF\xBB\xBF[S]\r\nk=2\r\n");
        // The key goes right after x=1, the last key, and not to the end of the section. The blank
        // line and the comment above [B] so stay next to [B].
        QTest::newRow("new key after the section's last key")
            << true << QByteArray("[A]\r\nx=1\r\n\r\n; about B\r\n[B]\r\ny=2\r\n")
            << QByteArray("a") << QByteArray("z") << QByteArray("3")
            << QByteArray("[A]\r\nx=1\r\nz=3\r\n\r\n; about B\r\n[B]\r\ny=2\r\n");
        // With no key to follow, the new line goes directly below the header, ahead of the
        // comment.
        QTest::newRow("new key in a section without keys")
            << true << QByteArray("[A]\r\n; none\r\n[B]\r\n") << QByteArray("A") << QByteArray("k")
            << QByteArray("v") << QByteArray("[A]\r\nk=v\r\n; none\r\n[B]\r\n");
        // The header has to get its line end first, or the file would read [A]k=v, a header with
        // text after it and no key.
        QTest::newRow("new key after a header without a break")
            << true << QByteArray("[A]") << QByteArray("A") << QByteArray("k") << QByteArray("v")
            << QByteArray("[A]\r\nk=v\r\n");
        // A commented line is not a key, so this section counts as one without keys and the new
        // line goes below the header.
        QTest::newRow("commented key is not replaced")
            << true << QByteArray("[A]\r\n;k=1\r\n") << QByteArray("A") << QByteArray("k")
            << QByteArray("2") << QByteArray("[A]\r\nk=2\r\n;k=1\r\n");
        // A new section is put at the very end of the file, after the trailing comment, so no
        // earlier line moves.
        QTest::newRow("new section after the last one")
            << true << QByteArray("[A]\r\nx=1\r\n; end\r\n") << QByteArray("B") << QByteArray("k")
            << QByteArray("v") << QByteArray("[A]\r\nx=1\r\n; end\r\n[B]\r\nk=v\r\n");
        QTest::newRow("new section when the file lacks a final break")
            << true << QByteArray("[A]\r\nx=1") << QByteArray("B") << QByteArray("k")
            << QByteArray("v") << QByteArray("[A]\r\nx=1\r\n[B]\r\nk=v\r\n");
        QTest::newRow("new section in an LF file")
            << true << QByteArray("[A]\nx=1\n") << QByteArray("B") << QByteArray("k")
            << QByteArray("v") << QByteArray("[A]\nx=1\n[B]\r\nk=v\r\n");
        // The k above the first header is in no section. It is neither changed nor taken for the k
        // of S.
        QTest::newRow("keys before any section stay apart")
            << true << QByteArray("k=stray\r\n") << QByteArray("S") << QByteArray("k")
            << QByteArray("v") << QByteArray("k=stray\r\n[S]\r\nk=v\r\n");
        // Reading takes off blanks at the ends, so the value is stored in quotes that reading
        // removes again.
        QTest::newRow("blanks at the ends are quoted")
            << false << QByteArray() << QByteArray("S") << QByteArray("k")
            << QByteArray(" padded\t") << QByteArray("[S]\r\nk=\" padded\t\"\r\n");
        // Reading takes off one pair of quotes. A second pair is put around the value so that its
        // own pair is left: \"\"q\"\" in the file gives \"q\".
        QTest::newRow("a value in quotes keeps them")
            << false << QByteArray() << QByteArray("S") << QByteArray("k") << QByteArray("\"q\"")
            << QByteArray("[S]\r\nk=\"\"q\"\"\r\n");
        QTest::newRow("a value in single quotes keeps them")
            << false << QByteArray() << QByteArray("S") << QByteArray("k") << QByteArray("'q'")
            << QByteArray("[S]\r\nk=\"'q'\"\r\n");
        // Reading leaves a lone quote as it is, so it needs no pair around it.
        QTest::newRow("lone quote stays bare")
            << false << QByteArray() << QByteArray("S") << QByteArray("k") << QByteArray("\"")
            << QByteArray("[S]\r\nk=\"\r\n");
        QTest::newRow("empty value") << false << QByteArray() << QByteArray("S") << QByteArray("k")
                                     << QByteArray() << QByteArray("[S]\r\nk=\r\n");
        // Names and values are bytes, not text in some encoding: these are not valid UTF-8 and
        // must come out unchanged. The tab is inside the value and not at an end, so no quotes are
        // added.
        QTest::newRow("bytes above 127 and control pictures")
            << false << QByteArray() << QByteArray("\xB0\xB1\xB2") << QByteArray("k")
            << QByteArray("\x01\t\x1A\xFF") << QByteArray("[\xB0\xB1\xB2]\r\nk=\x01\t\x1A\xFF\r\n");
        // 2047 bytes is the most a read returns, and so the most a write takes. One byte more is a
        // row of refusedWritesChangeNothing.
        QTest::newRow("longest value")
            << false << QByteArray() << QByteArray("S") << QByteArray("k") << QByteArray(2047, 'v')
            << QByteArray("[S]\r\nk=" + QByteArray(2047, 'v') + "\r\n");
    }
    void writeString()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, after);
        const QString path = FDir + QStringLiteral("write.ini");
        if (exists)
            TScratch::writeFile(path, before);
        TProfile(path).WriteString(section, key, value);
        QCOMPARE(TScratch::readFile(path), after);
        // The exact file is not enough: a new object has to get back the value that was given,
        // which is the reason for the quoting above.
        QCOMPARE(TProfile(path).ReadString(section, key, Default), value);
    }

    void integersAndBooleansAreWrittenAsText_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("zero") << 0 << QByteArray("0");
        QTest::newRow("silver") << 12632256 << QByteArray("12632256");
        QTest::newRow("-1") << -1 << QByteArray("-1");
        QTest::newRow("largest") << INT_MAX << QByteArray("2147483647");
        QTest::newRow("smallest") << INT_MIN << QByteArray("-2147483648");
    }
    void integersAndBooleansAreWrittenAsText()
    {
        QFETCH(int, value);
        QFETCH(QByteArray, text);
        const QString path = FDir + QStringLiteral("numbers.ini");
        TProfile profile(path);
        // Both calls go through one object. The first one creates the file, and the second has to
        // add its line below FG without losing it.
        profile.WriteInteger("Style", "FG", value);
        profile.WriteBool("Style", "On", value != 0);
        QCOMPARE(TScratch::readFile(path),
                 "[Style]\r\nFG=" + text + "\r\nOn=" + (value != 0 ? "1" : "0") + "\r\n");
        // The defaults differ from what is expected: no row has the value 5, and the flag's
        // default is the opposite of the one written. A read that fell back to its default would
        // fail here.
        QCOMPARE(profile.ReadInteger("Style", "FG", 5), value);
        QCOMPARE(profile.ReadBool("Style", "On", value == 0), value != 0);
    }

    void readSections_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArrayList>("expected");
        QTest::newRow("empty") << QByteArray() << QByteArrayList();
        // Every header with a name is listed, so Zeta and ZETA both appear although a read by name
        // reaches only the first. Blanks inside the brackets are taken off.
        QTest::newRow("file order, names as spelled")
            << QByteArray("k=1\r\n[Zeta]\r\nx=1\r\n[ alpha ]\n[Mid]\r[ZETA]\r\n")
            << QByteArrayList {"Zeta", "alpha", "Mid", "ZETA"};
        // An empty name, a missing bracket, a comment and a value in brackets give nothing. [E]
        // counts because blanks before the bracket and text after it are ignored.
        QTest::newRow("junk lines are no sections")
            << QByteArray("[A]\r\n[]\r\n[B\r\n; [C]\r\nx=[D]\r\n  [E] trailing\r\n")
            << QByteArrayList {"A", "E"};
    }
    void readSections()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArrayList, expected);
        const QString path = FDir + QStringLiteral("sections.ini");
        TScratch::writeFile(path, file);
        QCOMPARE(TProfile(path).ReadSections(), expected);
    }

    // There is no column of expected values: the test takes them from ReadSections and ReadString
    // on the same file.
    void readSectionValues_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("keys in sections, before them, twice, in other letter case")
            << QByteArray("fg=9\r\n[A]\r\nFG=1\r\nfg=2\r\nbg = \"3\"\r\n[B]\nBG=4\n[C]\r[ D ]\r\n"
                          "Fg=5\r\n");
        // Under [NIGHT] the file has FG=3 and BG=4, but reading by that name goes to the first
        // section. The entry for NIGHT must therefore show FG as 1 and BG as missing, not its own
        // lines.
        QTest::newRow("sections of one name in other letter case read as the first")
            << QByteArray("[Night]\r\nFG=1\r\n[Day]\r\nFG=2\r\n[NIGHT]\r\nFG=3\r\nBG=4\r\n"
                          "[night]\r\n");
        // ReadSections does not list the empty name, yet the walk still has to agree with
        // ReadString on which of these lines belong to A.
        QTest::newRow("an empty section name ends the section before it")
            << QByteArray("[A]\r\nFG=1\r\n[]\r\nBG=2\r\n[B\r\nBG=3\r\n; [C]\r\nFG=4\r\n");
        QTest::newRow("values cut, quoted, empty")
            << QByteArray("[A]\r\nFG=" + QByteArray(3000, '7')
                          + "\r\nBG=''\r\n[B]\r\nFG=\r\n"
                            "BG= 'x' \r\n");
        // A null array means that no file is made, while an empty one would make an empty file.
        QTest::newRow("no file") << QByteArray();
    }
    // Reading every section's values in one walk gives what reading them one by one gives.
    void readSectionValues()
    {
        QFETCH(QByteArray, file);
        const QString path = FDir + QStringLiteral("values.ini");
        if (!file.isNull())
            TScratch::writeFile(path, file);
        const TProfile profile(path);
        // The blanks around bg are taken off before it is looked up, as for ReadString, and the
        // last name is there to give an answer without a value.
        const QByteArrayList keys = {"FG", " bg ", "missing"};
        const QList<TProfile::TSectionValues> sections = profile.ReadSectionValues(keys);
        // QCOMPARE leaves the test when it fails, so the loop below never indexes past the end of
        // the other list.
        QCOMPARE(sections.size(), profile.ReadSections().size());
        for (qsizetype i = 0; i < sections.size(); ++i) {
            const QByteArray name = profile.ReadSections().at(i);
            QCOMPARE(sections.at(i).name, name);
            for (qsizetype k = 0; k < keys.size(); ++k) {
                // The values of a section stand in the order of the keys asked for, with no value
                // where the key is absent.
                QCOMPARE(sections.at(i).values.at(k).value_or(Default),
                         profile.ReadString(name, keys.at(k), Default));
            }
        }
    }

    void eraseSection_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("after");
        // The three sections use different line ends, there are a comment and blank line above
        // [C], and the last line has no end, so each cut has something beside it that must stay as
        // it was.
        const QByteArray abc = "; top\r\n[A]\r\na=1\r\n[B]\nb=1\n; about C\n\n[C]\r\nc=1";
        // A section runs from its header to the next header. The comment about C lies in that
        // stretch and goes with B.
        QTest::newRow("middle section with everything up to the next")
            << abc << QByteArray("b") << QByteArray("; top\r\n[A]\r\na=1\r\n[C]\r\nc=1");
        QTest::newRow("first section keeps the lines before it")
            << abc << QByteArray("A") << QByteArray("; top\r\n[B]\nb=1\n; about C\n\n[C]\r\nc=1");
        // The comment above [C] belongs to B by the same rule, so it stays.
        QTest::newRow("last section")
            << abc << QByteArray("C")
            << QByteArray("; top\r\n[A]\r\na=1\r\n[B]\nb=1\n; about C\n\n");
        // Erasing takes all sections of the name, while reading and writing use the first. If only
        // that one went, the second would become the first and its old values would show up again.
        QTest::newRow("every section of the name")
            << QByteArray("[A]\r\nx=1\r\n[B]\r\n[a]\r\nx=2\r\n") << QByteArray("A")
            << QByteArray("[B]\r\n");
        QTest::newRow("the only section")
            << QByteArray("[A]\r\nx=1\r\n") << QByteArray("A") << QByteArray();
    }
    void eraseSection()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, after);
        const QString path = FDir + QStringLiteral("erase.ini");
        TScratch::writeFile(path, before);
        TProfile profile(path);
        profile.EraseSection(section);
        QCOMPARE(TScratch::readFile(path), after);
        QVERIFY(!profile.ReadSections().contains(section));
    }

    void erasingWhatIsNotThereWritesNothing()
    {
        const QString path = FDir + QStringLiteral("erase.ini");
        // Erasing from a file that does not exist must not create it.
        TProfile(path).EraseSection("A");
        QVERIFY(!QFileInfo::exists(path));

        const QByteArray before = "[A]\r\nB=1\r\n";
        TScratch::writeFile(path, before);
        const ino_t inode = inodeOf(path);
        // B is a key in this file and not a section, so there is nothing to erase.
        TProfile(path).EraseSection("B");
        // A rewrite with the same bytes would pass the comparison of contents. Only the inode
        // shows that no new file was put in place.
        QCOMPARE(inodeOf(path), inode);
        QCOMPARE(TScratch::readFile(path), before);
    }

    // The rows are names and values that would not read back as given, or that would change how
    // other lines are read.
    void refusedWritesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        const QByteArray s = "Options";
        const QByteArray k = "Width";
        QTest::newRow("CR in the value") << s << k << QByteArray("a\rb");
        QTest::newRow("LF in the value") << s << k << QByteArray("a\nb");
        // The length keeps the NUL inside the array; a plain C string would end before it and be a
        // valid value.
        QTest::newRow("NUL in the value") << s << k << QByteArray("a\0b", 3);
        QTest::newRow("value longer than a read returns") << s << k << QByteArray(2048, 'v');
        QTest::newRow("LF in the key") << s << QByteArray("a\nb") << QByteArray("1");
        // The line would be a=b=1, which reads as the key a with the value b=1.
        QTest::newRow("= in the key") << s << QByteArray("a=b") << QByteArray("1");
        QTest::newRow("empty key") << s << QByteArray() << QByteArray("1");
        // Blanks around names are taken off in reading, so a key stored with one could never be
        // told from the key Width.
        QTest::newRow("key with a leading blank") << s << QByteArray(" Width") << QByteArray("1");
        QTest::newRow("key with a trailing tab") << s << QByteArray("Width\t") << QByteArray("1");
        // Such a line can turn into a header: [Width with the value a] would give [Width=a], a
        // section.
        QTest::newRow("key starting with [") << s << QByteArray("[Width") << QByteArray("1");
        // The line would be a comment, and the value would be lost.
        QTest::newRow("key starting with ;") << s << QByteArray(";Width") << QByteArray("1");
        QTest::newRow("CR in the section") << QByteArray("Opt\rions") << k << QByteArray("1");
        QTest::newRow("NUL in the section") << QByteArray("Opt\0ions", 8) << k << QByteArray("1");
        // The name would end at the first bracket, so [Opt]ions] reads as the section Opt.
        QTest::newRow("] in the section") << QByteArray("Opt]ions") << k << QByteArray("1");
        QTest::newRow("empty section") << QByteArray() << k << QByteArray("1");
        QTest::newRow("section with a leading blank")
            << QByteArray(" Options") << k << QByteArray("1");
        QTest::newRow("section with a trailing blank")
            << QByteArray("dos style ") << k << QByteArray("1");
    }
    void refusedWritesChangeNothing()
    {
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        const QString path = FDir + QStringLiteral("refused.ini");
        // The section and key that most rows use are already there, so a value that was let
        // through, whole or cut, would replace 640.
        const QByteArray before = "[Options]\r\nWidth=640\r\n";
        TScratch::writeFile(path, before);
        const ino_t inode = inodeOf(path);
        QVERIFY(failureNames(path, [&] { TProfile(path).WriteString(section, key, value); }));
        QCOMPARE(inodeOf(path), inode);
        QCOMPARE(TScratch::readFile(path), before);
    }

    // Writes that the system refuses. Tests run as root, so no row relies on permissions.
    void failedWritesNameTheFile_data()
    {
        QTest::addColumn<TWriteObstacle>("setup");
        QTest::newRow("folder in the path is a regular file") << TWriteObstacle::UnderFile;
        QTest::newRow("folder in the file's place") << TWriteObstacle::Folder;
        QTest::newRow("relative path under a regular file") << TWriteObstacle::Relative;
        QTest::newRow("name too long for the temporary file") << TWriteObstacle::LongName;
        QTest::newRow("file too large to rewrite") << TWriteObstacle::Huge;
    }
    void failedWritesNameTheFile()
    {
        QFETCH(TWriteObstacle, setup);
        // path is what the profile is given and fullPath what the message must name. before stays
        // empty where there is no regular file whose contents could be compared.
        QString path;
        QString fullPath;
        QByteArray before;
        switch (setup) {
        case TWriteObstacle::UnderFile:
            TScratch::writeFile(FDir + QStringLiteral("plain"), "x");
            // A path through a regular file cannot be opened or created.
            path = FDir + QStringLiteral("plain/kelvane.ini");
            break;
        case TWriteObstacle::Folder:
            path = FDir + QStringLiteral("kelvane.ini");
            QVERIFY(QDir().mkpath(path));
            break;
        case TWriteObstacle::Relative:
            TScratch::writeFile(FDir + QStringLiteral("plain"), "x");
            // This leads to the same folder as FDir when it is resolved from the current one. The
            // message must give the absolute path, since a relative one says little to a user who
            // does not know where the program was started.
            path = QStringLiteral("profile/plain/kelvane.ini");
            fullPath = QDir::currentPath() + QLatin1Char('/') + path;
            break;
        // Linux allows 255 bytes in a file name. With 250 used, only 5 are left for whatever the
        // temporary name adds.
        case TWriteObstacle::LongName:
            // The name itself fits; the temporary name beside it does not.
            path = FDir + QString(250, QLatin1Char('n'));
            before = "[Options]\r\nWidth=640\r\n";
            TScratch::writeFile(path, before);
            break;
        case TWriteObstacle::Huge:
            // Sparse: costs no disk space, yet is far larger than any settings file.
            path = FDir + QStringLiteral("huge.ini");
            before = "[Options]\r\nWidth=640\r\n";
            TScratch::writeFile(path, before);
            // Lengthens the file to 40 * 1048576 = 41943040 bytes; the added part reads as NUL
            // bytes.
            QVERIFY(::truncate(QFile::encodeName(path).constData(), 40 << 20) == 0);
            // The size stands in the way of writing only: a read still finds the key at the start
            // of the file.
            QCOMPARE(TProfile(path).ReadString("Options", "Width", Default), QByteArray("640"));
            break;
        }
        // Only the relative row sets fullPath itself; the other paths are absolute already.
        if (fullPath.isEmpty())
            fullPath = path;
        const qint64 oldSize = QFileInfo(path).size();
        const ino_t inode = inodeOf(path);

        QVERIFY(
            failureNames(fullPath, [&] { TProfile(path).WriteString("Options", "Width", "800"); }));
        QVERIFY(failureNames(fullPath,
                             [&] { TProfile(path).WriteBool("Options", "Maximized", true); }));
        // In these two cases no file can exist at the path, so erasing finds no section and has
        // nothing to write.
        const bool nothingThere
            = setup == TWriteObstacle::UnderFile || setup == TWriteObstacle::Relative;
        if (nothingThere) {
            TProfile(path).EraseSection("Options"); // nothing to erase is no error
        } else {
            // Here something does stand at the path, so erasing must report that it could not do
            // its work instead of returning quietly.
            QVERIFY(failureNames(fullPath, [&] { TProfile(path).EraseSection("Options"); }));
            QCOMPARE(inodeOf(path), inode);
            QCOMPARE(QFileInfo(path).size(), oldSize);
        }
        // Only the start is compared because the huge file goes on with NUL bytes after these
        // lines.
        if (!before.isEmpty())
            QVERIFY(TScratch::readFile(path).startsWith(before));
    }

    // Root ignores permissions: this runs as nobody when the suite runs as root.
    void writeProtectedFileIsNotReplaced()
    {
        KELVANE_RUN_AS_NOBODY();
        const QString path = FDir + QStringLiteral("kelvane.ini");
        const QByteArray before = "[Options]\r\nWidth=640\r\n";
        TScratch::writeFile(path, before);
        // Renaming a new file into place needs write permission for the folder, not for the old
        // file. The system alone would thus let the replacement through, and the write has to look
        // at the file's own permission.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
        TProfile profile(path);
        // The whole message is compared here, with the system's own text for the error in the
        // place of the reason.
        QCOMPARE(TThrows::messageOf([&] { profile.WriteString("Options", "Width", "800"); }),
                 QStringLiteral("Cannot write \"%1\": %2.")
                     .arg(path, QString::fromLocal8Bit(std::strerror(EACCES))));
        QCOMPARE(TScratch::readFile(path), before);
        // The refused write leaves the object usable, and reading needs no write permission.
        QCOMPARE(profile.ReadString("Options", "Width", Default), QByteArray("640"));
    }

    void unusableFilesReadAsDefaults_data()
    {
        QTest::addColumn<TUnusable>("setup");
        QTest::newRow("missing") << TUnusable::Missing;
        QTest::newRow("folder") << TUnusable::Folder;
        QTest::newRow("under a regular file") << TUnusable::UnderFile;
        QTest::newRow("FIFO, which must not block") << TUnusable::Fifo;
        QTest::newRow("symbolic link loop") << TUnusable::Loop;
        QTest::newRow("empty path") << TUnusable::EmptyPath;
    }
    void unusableFilesReadAsDefaults()
    {
        QFETCH(TUnusable, setup);
        QString path = FDir + QStringLiteral("kelvane.ini");
        switch (setup) {
        case TUnusable::Missing:
            break;
        case TUnusable::Folder:
            QVERIFY(QDir().mkpath(path));
            break;
        case TUnusable::UnderFile:
            // The regular file holds a Width of its own, so reading it in place of the path below
            // it would give 1 and not the default.
            TScratch::writeFile(FDir + QStringLiteral("plain"), "[Options]\r\nWidth=1\r\n");
            path = FDir + QStringLiteral("plain/kelvane.ini");
            break;
        case TUnusable::Fifo:
            // Opening a FIFO to read waits until some program opens it to write. Nobody does here,
            // so an ordinary open would hang the whole suite instead of failing one row.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            break;
        case TUnusable::Loop:
            // The link points to itself, so following it never arrives at a file.
            QVERIFY(QFile::link(path, path));
            break;
        case TUnusable::EmptyPath:
            path.clear();
            break;
        }
        const TProfile profile(path);
        // None of these reads may throw: a file that cannot be read counts as one without
        // sections. The program can then start with its defaults.
        QCOMPARE(profile.ReadString("Options", "Width", Default), Default);
        QCOMPARE(profile.ReadInteger("Options", "Width", 640), 640);
        QCOMPARE(profile.ReadBool("Options", "ReadOnly", true), true);
        QCOMPARE(profile.ReadSections(), QByteArrayList());
    }

    // Other instances write the same file between the calls of one object.
    void everyCallSeesTheFileAsItIsNow()
    {
        const QString path = FDir + QStringLiteral("shared.ini");
        // Made before the file exists and used to the end, so anything it kept from an earlier
        // call would show in the comparisons below.
        TProfile mine(path);
        QCOMPARE(mine.ReadInteger("InstanceCount", "Instances", 0), 0);
        TProfile(path).WriteInteger("InstanceCount", "Instances", 1);
        QCOMPARE(mine.ReadInteger("InstanceCount", "Instances", 0), 1);
        TScratch::writeFile(path, "[InstanceCount]\r\nInstances=5\r\n[X]\r\n");
        QCOMPARE(mine.ReadSections(), (QByteArrayList {"InstanceCount", "X"}));
        // The section X came from outside after this object was made. It survives only if the
        // write starts from the file as it is now.
        mine.WriteInteger("InstanceCount", "Instances", 4);
        QCOMPARE(TScratch::readFile(path), QByteArray("[InstanceCount]\r\nInstances=4\r\n[X]\r\n"));
    }

    void symbolicLinks_data()
    {
        QTest::addColumn<bool>("follow");
        QTest::newRow("followed") << true;
        QTest::newRow("replaced") << false;
    }
    void symbolicLinks()
    {
        QFETCH(bool, follow);
        const QString target = FDir + QStringLiteral("target.ini");
        const QString link = FDir + QStringLiteral("link.ini");
        const QByteArray before = "[A]\r\nx=1\r\n";
        TScratch::writeFile(target, before);
        QVERIFY(QFile::link(target, link));
        // With UserFile the link is followed for reading and writing. With PrivateTemporary it is
        // not: a read sees nothing, and a write puts a regular file in the place of the link.
        TProfile profile(link, follow ? TFilePlace::UserFile : TFilePlace::PrivateTemporary);
        QCOMPARE(profile.ReadString("A", "x", Default), follow ? QByteArray("1") : Default);
        profile.WriteString("A", "x", "2");
        QCOMPARE(QFileInfo(link).isSymLink(), follow);
        // Not following must leave the target untouched, while following must change the target
        // and keep the link.
        QCOMPARE(TScratch::readFile(target), follow ? QByteArray("[A]\r\nx=2\r\n") : before);
        // The new value is read back through the same path in both rows, from the target in one
        // and from the file that replaced the link in the other.
        QCOMPARE(profile.ReadString("A", "x", Default), QByteArray("2"));
    }
};

// Makes a QCoreApplication only, so the tests run without a display.
QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
