// SPDX-License-Identifier: GPL-3.0-or-later
// The profile layer on any file: what it reads, and what one write or erase does to the rest.
//
// Input: an operation byte, a section choice, a key choice, a value length and the value,
// then the file's bytes. Sections are picked among those the file has (or a new one), keys
// among the names before "=" on its lines (or a new one), so that most writes hit something.
#include "fuzzsupport.h"

#include "base/errors.h"
#include "settings/profile.h"

#include <QList>

#include <optional>

namespace {

enum TOperation { WriteString, WriteInteger, WriteBool, EraseSection, OperationCount };

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

QByteArray trimmedBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text.toByteArray();
}

// Names compare without regard to ASCII letter case, blanks at the ends aside.
bool sameName(QByteArrayView a, QByteArrayView b)
{
    const QByteArray x = trimmedBlanks(a);
    const QByteArray y = trimmedBlanks(b);
    if (x.size() != y.size())
        return false;
    for (qsizetype i = 0; i < x.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        if (lower(x[i]) != lower(y[i]))
            return false;
    }
    return true;
}

// Whatever stands before "=" on a line: a key name as the file may spell it.
QList<QByteArray> keyCandidates(const QByteArray &file)
{
    QList<QByteArray> keys;
    for (const QByteArray &line : file.split('\n')) {
        for (const QByteArray &part : line.split('\r')) {
            const qsizetype equals = part.indexOf('=');
            if (equals > 0 && keys.size() < 12)
                keys.append(part.first(equals));
        }
    }
    return keys;
}

QByteArray pick(const QList<QByteArray> &names, std::uint8_t choice, const QByteArray &fresh)
{
    if (names.isEmpty() || choice % (names.size() + 1) == names.size())
        return fresh;
    return names.at(choice % names.size());
}

// The text between the common start and the common end of two files.
struct TDifference
{
    QByteArrayView removed;
    QByteArrayView added;
};

TDifference differenceOf(QByteArrayView before, QByteArrayView after)
{
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix
           && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return {before.sliced(prefix, before.size() - prefix - suffix),
            after.sliced(prefix, after.size() - prefix - suffix)};
}

bool holdsLineBreak(QByteArrayView text)
{
    return text.contains('\r') || text.contains('\n');
}

// The value stored the way each operation does it, as a read gives it back.
struct TStored
{
    QByteArray text;
    std::optional<qint32> number;
};

void checkIntegerRule(const QByteArray &text, qint32 number)
{
    // Text that is no number gives the default, whatever it is; a number does not depend on it.
    const qint32 withZero = TProfile::parseInteger(text, 0);
    const qint32 withOne = TProfile::parseInteger(text, 1);
    FUZZ_CHECK2(withZero == withOne || (withZero == 0 && withOne == 1), shownBytes(text));
    FUZZ_CHECK(TProfile::parseInteger(QByteArray::number(number), 7) == number);
    const QByteArray signedText
        = number < 0 ? "-" + QByteArray::number(-qint64(number)) : "+" + QByteArray::number(number);
    FUZZ_CHECK(TProfile::parseInteger(" \t" + signedText, 7) == number);
    const QByteArray hex = QByteArray::number(quint32(number), 16);
    FUZZ_CHECK(TProfile::parseInteger("$" + hex, 7) == number);
    FUZZ_CHECK(TProfile::parseInteger("0X" + hex.toUpper(), 7) == number);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TFuzzInput input(data, size);
    const auto operation = TOperation(input.byte() % OperationCount);
    const std::uint8_t sectionChoice = input.byte();
    const std::uint8_t keyChoice = input.byte();
    const QByteArray value = input.take(input.byte());
    const QByteArray file = input.rest();

    qint32 number = 0;
    for (qsizetype i = 0; i < value.size() && i < 4; ++i)
        number = qint32(quint32(number) << 8 | uchar(value[i]));
    checkIntegerRule(value, number);

    const QString path = fuzzScratchFolder() + QStringLiteral("profile.ini");
    putFile(path, file);
    TProfile profile(path);

    const QList<QByteArray> sections = profile.ReadSections();
    for (const QByteArray &name : sections)
        FUZZ_CHECK(!name.isEmpty() && !holdsLineBreak(name) && trimmedBlanks(name) == name);
    const QList<QByteArray> keys = keyCandidates(file);

    // What the file reads as before the change, for the sections and keys it names.
    const QList<QByteArray> readSections = sections.first(std::min<qsizetype>(sections.size(), 6));
    QList<QByteArray> readBefore;
    for (const QByteArray &section : readSections) {
        for (const QByteArray &key : keys) {
            const QByteArray read = profile.ReadString(section, key, "\x01none");
            // Whatever a read gives back, a write takes.
            FUZZ_CHECK(read.size() <= TProfile::MaxValueLength && !holdsLineBreak(read)
                       && !read.contains('\0'));
            readBefore.append(read);
        }
    }

    const QByteArray section = pick(sections, sectionChoice, "New Section");
    const QByteArray key = pick(keys, keyChoice, "NewKey");
    TStored stored;
    try {
        switch (operation) {
        case WriteString:
            profile.WriteString(section, key, value);
            stored.text = value;
            break;
        case WriteInteger:
            profile.WriteInteger(section, key, number);
            stored.text = QByteArray::number(number);
            stored.number = number;
            break;
        case WriteBool:
            profile.WriteBool(section, key, number & 1);
            stored.text = number & 1 ? "1" : "0";
            stored.number = number & 1;
            break;
        case EraseSection:
        case OperationCount:
            profile.EraseSection(section);
            break;
        }
    } catch (const TFileError &error) {
        // Refused: the message names the file, and not a byte of it changed.
        FUZZ_CHECK2(error.message().contains(path), error.message());
        FUZZ_CHECK(fileBytes(path) == file);
        return 0;
    }
    const QByteArray after = fileBytes(path);

    // The value reads back as written; an erased section is gone, with every one of its name.
    if (operation == EraseSection) {
        for (const QByteArray &name : profile.ReadSections())
            FUZZ_CHECK2(!sameName(name, section), shownBytes(section));
        QList<QByteArray> remaining;
        for (const QByteArray &name : sections) {
            if (!sameName(name, section))
                remaining.append(name);
        }
        FUZZ_CHECK(profile.ReadSections() == remaining);
    } else {
        FUZZ_CHECK2(profile.ReadString(section, key, "\x01none") == stored.text,
                    shownBytes(section) + QLatin1Char('/') + shownBytes(key));
        // The default differs from the number in every bit, so a value read as missing shows
        // (and the largest number has no number after it).
        if (stored.number)
            FUZZ_CHECK(profile.ReadInteger(section, key, ~*stored.number) == *stored.number);
        // One line changed in place, or new lines added: every other line keeps its bytes.
        const TDifference difference = differenceOf(file, after);
        QByteArrayView removed = difference.removed;
        while (!removed.isEmpty() && (removed.back() == '\n' || removed.back() == '\r'))
            removed.chop(1);
        FUZZ_CHECK2(!holdsLineBreak(removed), shownBytes(difference.removed));
        const QList<QByteArray> now = profile.ReadSections();
        FUZZ_CHECK(now.size() == sections.size() || now.size() == sections.size() + 1);
        FUZZ_CHECK(now.first(sections.size()) == sections);
    }

    // Every other value reads as it did.
    qsizetype at = 0;
    for (const QByteArray &readSection : readSections) {
        for (const QByteArray &readKey : keys) {
            const QByteArray before = readBefore.at(at++);
            const bool touched = sameName(readSection, section)
                && (operation == EraseSection || sameName(readKey, key));
            if (!touched)
                FUZZ_CHECK2(profile.ReadString(readSection, readKey, "\x01none") == before,
                            shownBytes(readSection) + QLatin1Char('/') + shownBytes(readKey));
        }
    }
    return 0;
}
