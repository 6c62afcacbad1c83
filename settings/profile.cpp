// SPDX-License-Identifier: GPL-3.0-or-later
#include "profile.h"

#include "base/errors.h"
#include "platform/bytetext.h"
#include "platform/filename.h"
#include "platform/filereader.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a read hands back of one value, as the Windows functions do with TIniFile's buffer.
constexpr qsizetype MaxValueLength = TProfile::MaxValueLength;
// Profile files hold a few kilobytes. A larger file is read only this far, and never rewritten,
// so a stray huge file costs neither the memory nor its contents.
constexpr qsizetype MaxFileSize = 16 * 1024 * 1024;

using TProfileName = TProfile::TSectionNameProblem;

bool isBlank(char c)
{
    return TProfile::isBlank(c);
}

QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Names match as the Windows functions match them, but only ASCII letters fold: the bytes above
// 127 belong to no one code page here.
bool sameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

bool wrappedInQuotes(QByteArrayView value)
{
    return value.size() >= 2 && isQuote(value.front()) && value.back() == value.front();
}

// One line of a profile file, as offsets into its bytes.
struct TIniLine
{
    enum Kind { Other, Section, Key };
    Kind kind = Other;
    qsizetype begin = 0; // first byte of the line
    qsizetype end = 0; // end of its text, before the line break
    qsizetype next = 0; // first byte of the following line (== end when there is no break)
    QByteArrayView name; // section name or key, without the blanks around it
    qsizetype valueBegin = 0; // keys: the byte after "=" and the blanks that follow it
};

// Walks the lines of a profile file. CR LF, LF and CR each end a line. A line is a section
// when it starts with "[" and holds a "]" (the name lies up to the last one), a key when it
// holds an "=" with a name before it, and otherwise kept as it is but not looked at, like
// comments (";") and blank lines.
class TLineReader
{
public:
    explicit TLineReader(QByteArrayView bytes) : FBytes(bytes)
    {
        // Editors on Linux may start a file with a UTF-8 byte order mark.
        if (bytes.startsWith("\xEF\xBB\xBF"))
            FPos = 3;
    }

    bool next(TIniLine &line)
    {
        const qsizetype size = FBytes.size();
        if (FPos >= size)
            return false;
        // Walked as plain bytes: a big file of junk has millions of lines.
        const char *bytes = FBytes.data();
        line = TIniLine();
        line.begin = FPos;
        const qsizetype end = lineEnd(FPos);
        line.end = end;
        if (end == size)
            line.next = end;
        else if (bytes[end] == '\r' && end + 1 < size && bytes[end + 1] == '\n')
            line.next = end + 2;
        else
            line.next = end + 1;
        FPos = line.next;

        const char *text = bytes + line.begin;
        const qsizetype length = end - line.begin;
        qsizetype first = 0;
        while (first < length && isBlank(text[first]))
            ++first;
        if (first == length || text[first] == ';')
            return true;
        if (text[first] == '[') {
            const qsizetype close = QByteArrayView(text, length).lastIndexOf(']');
            if (close > first) {
                line.kind = TIniLine::Section;
                line.name = trimmed(QByteArrayView(text + first + 1, close - first - 1));
            }
            return true;
        }
        const void *equalsAt = std::memchr(text + first, '=', size_t(length - first));
        if (!equalsAt)
            return true;
        const qsizetype equals = static_cast<const char *>(equalsAt) - text;
        line.name = trimmed(QByteArrayView(text + first, equals - first));
        if (line.name.isEmpty())
            return true;
        line.kind = TIniLine::Key;
        qsizetype value = equals + 1;
        while (value < length && isBlank(text[value]))
            ++value;
        line.valueBegin = line.begin + value;
        return true;
    }

private:
    // The first CR or LF at or after from, else the end. Each kind is searched for with memchr
    // and its place kept until the lines have passed it, so that the file is searched once
    // for each, also when it has only one kind of line break, or none (a big file of junk).
    qsizetype lineEnd(qsizetype from)
    {
        if (FNextCr < from)
            FNextCr = find('\r', from);
        if (FNextLf < from)
            FNextLf = find('\n', from);
        return std::min(FNextCr, FNextLf);
    }
    qsizetype find(char c, qsizetype from) const
    {
        const char *data = FBytes.data();
        const void *at = std::memchr(data + from, c, size_t(FBytes.size() - from));
        return at ? static_cast<const char *>(at) - data : FBytes.size();
    }

    QByteArrayView FBytes;
    qsizetype FPos = 0;
    qsizetype FNextCr = -1;
    qsizetype FNextLf = -1;
};

QByteArrayView valueOf(QByteArrayView bytes, const TIniLine &line)
{
    QByteArrayView value = trimmed(bytes.sliced(line.valueBegin, line.end - line.valueBegin));
    if (wrappedInQuotes(value))
        value = value.sliced(1, value.size() - 2);
    // The value ends at a NUL byte, as the Windows functions give it: then every value a read
    // gives back can be written back (a write refuses NUL bytes).
    if (const qsizetype nul = value.indexOf('\0'); nul >= 0)
        value.truncate(nul);
    return value.first(std::min(value.size(), MaxValueLength));
}

// Where a key stands: the first section of that name (later ones of the same name are not
// looked at), the key in it, and the section's last key.
struct TPlace
{
    std::optional<TIniLine> section;
    std::optional<TIniLine> key;
    std::optional<TIniLine> lastKey;
};

TPlace locate(QByteArrayView bytes, QByteArrayView section, QByteArrayView key)
{
    TPlace place;
    TLineReader reader(bytes);
    TIniLine line;
    while (reader.next(line)) {
        if (line.kind == TIniLine::Section) {
            if (place.section)
                break;
            if (sameName(line.name, section))
                place.section = line;
        } else if (line.kind == TIniLine::Key && place.section) {
            if (!place.key && sameName(line.name, key))
                place.key = line;
            place.lastKey = line;
        }
    }
    return place;
}

// The value as written after "=": wrapped in double quotes when a read would otherwise take
// its blanks or its own quotes off.
QByteArray encodedValue(QByteArrayView value)
{
    const bool blankAtEdge = !value.isEmpty() && (isBlank(value.front()) || isBlank(value.back()));
    if (blankAtEdge || wrappedInQuotes(value))
        return '"' + value.toByteArray() + '"';
    return value.toByteArray();
}

bool endsWithLineBreak(QByteArrayView bytes)
{
    return bytes.endsWith('\n') || bytes.endsWith('\r');
}

// A name as the user sees it in a message: every byte through the code page 437 table, so
// control bytes show as their pictures rather than breaking the message.
QString shown(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes)
        text.append(QChar(TByteText::toChar(uchar(c))));
    return text;
}

[[noreturn]] void refuse(const QString &path, const QString &reason)
{
    throw TFileError(fileErrorMessage(QStringLiteral("write"), path, reason));
}

bool holdsLineBreakOrNul(QByteArrayView text)
{
    return TProfile::holdsLineBreakOrNul(text);
}

bool blankAtEdge(QByteArrayView text)
{
    return isBlank(text.front()) || isBlank(text.back());
}

// Refuses, with the reason, a section, key or value that the file could not give back as
// written.
void checkStorable(const QString &path, QByteArrayView section, QByteArrayView key,
                   QByteArrayView value)
{
    const QString sectionName = shown(section);
    switch (TProfile::sectionNameProblem(section)) {
    case TProfileName::None:
        break;
    case TProfileName::Empty:
        refuse(path, QStringLiteral("the section name is empty"));
    case TProfileName::LineBreakOrNul:
        refuse(path,
               QStringLiteral("the section name \"%1\" holds a line break or a NUL byte")
                   .arg(sectionName));
    case TProfileName::Bracket:
        refuse(path, QStringLiteral("the section name \"%1\" holds \"]\"").arg(sectionName));
    case TProfileName::BlankAtEdge:
        refuse(
            path,
            QStringLiteral("the section name \"%1\" begins or ends with a blank").arg(sectionName));
    }

    if (key.isEmpty())
        refuse(path, QStringLiteral("a key in section \"%1\" is empty").arg(sectionName));
    const QString where
        = QStringLiteral("the key \"%1\" in section \"%2\"").arg(shown(key), sectionName);
    if (holdsLineBreakOrNul(key))
        refuse(path, where + QStringLiteral(" holds a line break or a NUL byte"));
    if (key.contains('='))
        refuse(path, where + QStringLiteral(" holds \"=\""));
    if (blankAtEdge(key))
        refuse(path, where + QStringLiteral(" begins or ends with a blank"));
    if (key.front() == '[' || key.front() == ';')
        refuse(path, where + QStringLiteral(" begins with \"[\" or \";\""));

    if (holdsLineBreakOrNul(value))
        refuse(path,
               QStringLiteral("the value of ") + where
                   + QStringLiteral(" holds a line break or a NUL byte"));
    if (value.size() > MaxValueLength)
        refuse(path,
               QStringLiteral("the value of %1 is longer than %2 characters")
                   .arg(where)
                   .arg(MaxValueLength));
}

} // namespace

bool TProfile::isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

TProfile::TSectionNameProblem TProfile::sectionNameProblem(QByteArrayView name)
{
    if (name.isEmpty())
        return TSectionNameProblem::Empty;
    if (holdsLineBreakOrNul(name))
        return TSectionNameProblem::LineBreakOrNul;
    if (name.contains(']'))
        return TSectionNameProblem::Bracket;
    if (blankAtEdge(name))
        return TSectionNameProblem::BlankAtEdge;
    return TSectionNameProblem::None;
}

bool TProfile::holdsLineBreakOrNul(QByteArrayView text)
{
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

bool TProfile::isStorableValue(QByteArrayView value)
{
    return !holdsLineBreakOrNul(value) && value.size() <= MaxValueLength;
}

namespace {

struct TFileContents
{
    QByteArray bytes;
    int error = 0; // errno when the file could not be opened or read
    bool notRegular = false;
    bool tooLarge = false; // bytes holds the first MaxFileSize of them
};

TFileContents readWhole(const QString &path, TFilePlace place)
{
    TFileContents result;
    try {
        TFileReader file(
            path, place == TFilePlace::PrivateTemporary ? TLinks::NotFollowed : TLinks::Follow);
        if (!file.isRegular())
            result.notRegular = true;
        else
            result.bytes = file.readAll(MaxFileSize, &result.tooLarge);
    } catch (const TFileError &error) {
        result.error = error.code() != 0 ? error.code() : EIO;
        result.bytes.clear();
    }
    return result;
}

} // namespace

TProfile::TProfile(QString path, TFilePlace place)
    : FPath(std::move(path)), FFullPath(FPath.isEmpty() ? QString() : absoluteFileName(FPath)),
      FPlace(place)
{ }

// Whatever can be read; nothing (defaults) when the file cannot be read at all.
QByteArray TProfile::contents() const
{
    TFileContents file = readWhole(FFullPath, FPlace);
    if (file.error != 0 || file.notRegular)
        return QByteArray();
    return std::move(file.bytes);
}

// The whole file, which a write is about to replace: anything that keeps it from being read
// whole is an error, so that no write loses what it could not read.
QByteArray TProfile::contentsForWrite() const
{
    TFileContents file = readWhole(FFullPath, FPlace);
    const bool missing = file.error == ENOENT || file.error == ENOTDIR
        || (file.error == ELOOP && FPlace == TFilePlace::PrivateTemporary);
    if (missing)
        return QByteArray();
    if (file.error != 0)
        throw TFileError(fileErrorMessage(QStringLiteral("write"), FFullPath, file.error),
                         file.error);
    if (file.notRegular)
        refuse(FFullPath, QStringLiteral("it is not a regular file"));
    if (file.tooLarge)
        refuse(FFullPath,
               QStringLiteral("the file is larger than %1 MiB, too large for a settings file")
                   .arg(MaxFileSize >> 20));
    return std::move(file.bytes);
}

void TProfile::write(const QByteArray &bytes) const
{
    if (FFullPath.isEmpty())
        refuse(FFullPath, QStringLiteral("no file name was given"));
    writeFileAtomically(FFullPath, bytes, FPlace);
}

QByteArray TProfile::ReadString(const QByteArray &section, const QByteArray &key,
                                const QByteArray &defaultValue) const
{
    if (trimmed(key).isEmpty())
        return defaultValue;
    return ReadStrings(section, {key}).constFirst().value_or(defaultValue);
}

QList<std::optional<QByteArray>> TProfile::ReadStrings(const QByteArray &section,
                                                       const QList<QByteArray> &keys) const
{
    QList<std::optional<QByteArray>> values(keys.size());
    const QByteArrayView wantedSection = trimmed(section);
    if (wantedSection.isEmpty())
        return values;
    QList<QByteArrayView> wantedKeys;
    for (const QByteArray &key : keys)
        wantedKeys.append(trimmed(key));
    const QByteArray bytes = contents();
    // As a write finds them (locate()): the first section of the name, the first line of each
    // key in it.
    TLineReader reader(bytes);
    TIniLine line;
    bool inSection = false;
    qsizetype missing = keys.size();
    while (missing > 0 && reader.next(line)) {
        if (line.kind == TIniLine::Section) {
            if (inSection)
                break;
            inSection = sameName(line.name, wantedSection);
        } else if (line.kind == TIniLine::Key && inSection) {
            for (qsizetype k = 0; k < wantedKeys.size(); ++k) {
                if (!values.at(k) && !wantedKeys.at(k).isEmpty()
                    && sameName(line.name, wantedKeys.at(k))) {
                    values[k] = valueOf(bytes, line).toByteArray();
                    --missing;
                }
            }
        }
    }
    return values;
}

void TProfile::WriteString(const QByteArray &section, const QByteArray &key,
                           const QByteArray &value)
{
    checkStorable(FFullPath, section, key, value);
    const QByteArray old = contentsForWrite();
    const TPlace place = locate(old, section, key);
    const QByteArray encoded = encodedValue(value);
    const QByteArrayView file = old;

    // Built in one block, each byte of the old file copied once.
    QByteArray bytes;
    bytes.reserve(old.size() + section.size() + key.size() + encoded.size() + 8);
    const auto appendKeyLine
        = [&] { bytes.append(key).append('=').append(encoded).append("\r\n"); };
    if (place.key) {
        // Keep the key as spelled in the file, with the blanks around "=".
        bytes.append(file.first(place.key->valueBegin)).append(encoded).append("\r\n");
        bytes.append(file.sliced(place.key->next));
    } else if (place.section) {
        const TIniLine &after = place.lastKey ? *place.lastKey : *place.section;
        bytes.append(file.first(after.next));
        if (after.next == after.end)
            bytes.append("\r\n");
        appendKeyLine();
        bytes.append(file.sliced(after.next));
    } else {
        bytes.append(file);
        if (!bytes.isEmpty() && !endsWithLineBreak(bytes))
            bytes.append("\r\n");
        bytes.append('[').append(section).append("]\r\n");
        appendKeyLine();
    }
    write(bytes);
}

qint32 TProfile::ReadInteger(const QByteArray &section, const QByteArray &key,
                             qint32 defaultValue) const
{
    return parseInteger(ReadString(section, key, QByteArray()), defaultValue);
}

void TProfile::WriteInteger(const QByteArray &section, const QByteArray &key, qint32 value)
{
    WriteString(section, key, QByteArray::number(value));
}

bool TProfile::ReadBool(const QByteArray &section, const QByteArray &key, bool defaultValue) const
{
    return parseBool(ReadString(section, key, QByteArray()), defaultValue);
}

bool TProfile::parseBool(const QByteArray &text, bool defaultValue)
{
    return parseInteger(text, defaultValue ? 1 : 0) != 0;
}

void TProfile::WriteBool(const QByteArray &section, const QByteArray &key, bool value)
{
    WriteString(section, key, value ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
}

QList<QByteArray> TProfile::ReadSections() const
{
    const QByteArray bytes = contents();
    QList<QByteArray> names;
    TLineReader reader(bytes);
    TIniLine line;
    while (reader.next(line)) {
        // "[]" names nothing a caller could ask for.
        if (line.kind == TIniLine::Section && !line.name.isEmpty())
            names.append(line.name.toByteArray());
    }
    return names;
}

QList<TProfile::TSectionValues> TProfile::ReadSectionValues(const QList<QByteArray> &keys) const
{
    return sectionValuesOf(contents(), keys);
}

QList<TProfile::TSectionValues> TProfile::sectionValuesOf(const QByteArray &bytes,
                                                          const QList<QByteArray> &keys)
{
    QList<TSectionValues> sections;
    // Only the first section of a name is read (as locate() does); each later one of the same
    // name is listed with its values.
    QHash<QByteArray, qsizetype> firstOfName; // ASCII lower-case name -> index in sections
    QList<qsizetype> firstOf; // per section: the index of the first one of its name
    qsizetype reading = -1; // the section whose keys are being read, if it is a first one
    TLineReader reader(bytes);
    TIniLine line;
    while (reader.next(line)) {
        if (line.kind == TIniLine::Section) {
            reading = -1;
            if (line.name.isEmpty())
                continue;
            QByteArray folded = line.name.toByteArray();
            std::transform(folded.begin(), folded.end(), folded.begin(), asciiLower);
            const auto found = firstOfName.constFind(folded);
            if (found == firstOfName.cend()) {
                firstOfName.insert(folded, sections.size());
                firstOf.append(sections.size());
                reading = sections.size();
            } else {
                firstOf.append(found.value());
            }
            sections.append(TSectionValues {line.name.toByteArray(),
                                            QList<std::optional<QByteArray>>(keys.size())});
        } else if (line.kind == TIniLine::Key && reading >= 0) {
            QList<std::optional<QByteArray>> &values = sections[reading].values;
            for (qsizetype k = 0; k < keys.size(); ++k) {
                const QByteArrayView key = trimmed(keys.at(k));
                if (!values.at(k) && !key.isEmpty() && sameName(line.name, key))
                    values[k] = valueOf(bytes, line).toByteArray();
            }
        }
    }
    for (qsizetype i = 0; i < sections.size(); ++i) {
        if (firstOf.at(i) != i)
            sections[i].values = sections.at(firstOf.at(i)).values;
    }
    return sections;
}

void TProfile::EraseSection(const QByteArray &section)
{
    const QByteArrayView wanted = trimmed(section);
    if (wanted.isEmpty())
        return;
    const QByteArray old = contentsForWrite();
    QByteArray bytes;
    qsizetype keptFrom = 0; // start of the lines kept since the last erased section
    bool erasing = false;
    bool erased = false;
    TLineReader reader(old);
    TIniLine line;
    while (reader.next(line)) {
        if (line.kind != TIniLine::Section)
            continue;
        if (erasing) {
            keptFrom = line.begin;
            erasing = false;
        }
        if (sameName(line.name, wanted)) {
            bytes += old.sliced(keptFrom, line.begin - keptFrom);
            erasing = true;
            erased = true;
        }
    }
    if (!erased)
        return;
    if (!erasing)
        bytes += old.sliced(keptFrom);
    write(bytes);
}

qint32 TProfile::parseInteger(const QByteArray &text, qint32 defaultValue)
{
    QByteArrayView rest = text;
    qsizetype first = 0;
    while (first < rest.size() && isBlank(rest[first]))
        ++first;
    rest = rest.sliced(first);

    qsizetype prefix = 0;
    if (rest.startsWith('$') || rest.startsWith('x') || rest.startsWith('X'))
        prefix = 1;
    else if (rest.startsWith("0x") || rest.startsWith("0X"))
        prefix = 2;
    if (prefix > 0) {
        const QByteArrayView digits = rest.sliced(prefix);
        if (digits.isEmpty())
            return defaultValue;
        quint64 value = 0;
        for (const char c : digits) {
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return defaultValue;
            value = value * 16 + quint64(digit);
            if (value > 0xFFFFFFFFu)
                return defaultValue;
        }
        return qint32(quint32(value));
    }

    bool negative = false;
    if (rest.startsWith('-') || rest.startsWith('+')) {
        negative = rest.front() == '-';
        rest = rest.sliced(1);
    }
    if (rest.isEmpty())
        return defaultValue;
    qint64 value = 0;
    for (const char c : rest) {
        if (c < '0' || c > '9')
            return defaultValue;
        value = value * 10 + (c - '0');
        if (value > qint64(1) << 31)
            return defaultValue;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint32>::max())
        return defaultValue;
    return qint32(value);
}
