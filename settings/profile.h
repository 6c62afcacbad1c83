// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/atomicwrite.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// An INI (profile) file with the semantics of the Windows profile functions: "[section]" lines
// followed by "key=value" lines; section and key names match without regard to ASCII letter
// case; blanks around names and values are not part of them; a value that begins and ends with
// the same quote (' or ") reads without that pair. A value is replaced where it stands, a new
// section goes after the file's last one and a new key after its section's last key; every
// other line (comments, blank lines, lines it does not understand) keeps its bytes. Lines
// written end in CR LF; CR LF, LF and CR all end a line on reading. Only the first section of
// a name counts for reading and writing; names and values are bytes, stored as they are. A
// value read ends at a NUL byte, as with the Windows functions, so every value a read gives
// back can be written back.
//
// Nothing is cached: every call reads the file afresh, since other instances of the program
// write the same files. Create one object per operation.
//
// Reads never fail: a missing, unreadable or damaged file reads as defaults, or as whatever
// well-formed lines it holds. Every write reaches the file before the call returns (through a
// temporary file and a rename, so a failed write leaves the old file whole). A write that
// cannot be done, or whose result would not read back as written (a line break or NUL in a
// name or value, a "]" in a section name, an "=" in a key, ...), throws TFileError naming the
// file's full path and writes nothing.
class TProfile
{
public:
    // Only remembers the path; opens and creates nothing. With TFilePlace::PrivateTemporary the
    // file is read without following a symbolic link, and a write replaces the link by a plain file
    // (for files in the private temporary folder).
    explicit TProfile(QString path, TFilePlace place = TFilePlace::UserFile);

    const QString &path() const { return FPath; }

    // The longest value a read gives back whole; a write of a longer one is refused.
    static constexpr qsizetype MaxValueLength = 2047;

    // The stored value (up to a NUL byte in it), else the default; at most 2047 characters.
    QByteArray ReadString(const QByteArray &section, const QByteArray &key,
                          const QByteArray &defaultValue) const;
    // Values with blanks at either end, or that begin and end with the same quote, are stored
    // inside double quotes so that they read back exactly. Values longer than a read returns
    // are refused.
    void WriteString(const QByteArray &section, const QByteArray &key, const QByteArray &value);

    // The stored text by parseInteger().
    qint32 ReadInteger(const QByteArray &section, const QByteArray &key, qint32 defaultValue) const;
    // ReadString() of several keys of one section, from one read and walk of the file: for
    // each key its value, nothing when it is not there.
    QList<std::optional<QByteArray>> ReadStrings(const QByteArray &section,
                                                 const QList<QByteArray> &keys) const;

    // Signed decimal text.
    void WriteInteger(const QByteArray &section, const QByteArray &key, qint32 value);

    // ReadInteger with the default 1 or 0; true when not 0. Written as "1" or "0".
    bool ReadBool(const QByteArray &section, const QByteArray &key, bool defaultValue) const;
    void WriteBool(const QByteArray &section, const QByteArray &key, bool value);

    // Every section name, in file order (a name that occurs twice is listed twice).
    QList<QByteArray> ReadSections() const;

    // One section of ReadSectionValues(): its name and, for each key asked for, the value
    // ReadString() gives (nothing when the key is not there).
    struct TSectionValues
    {
        QByteArray name;
        QList<std::optional<QByteArray>> values;
    };
    // ReadSections() with the values of these keys in each, read and walked once: asking
    // value by value would walk the whole file again for each, which a file of thousands of
    // sections would make take hours.
    QList<TSectionValues> ReadSectionValues(const QList<QByteArray> &keys) const;
    // The same over the bytes of a file held in memory.
    static QList<TSectionValues> sectionValuesOf(const QByteArray &bytes,
                                                 const QList<QByteArray> &keys);
    // Removes every section of that name with all its lines up to the next section; a section
    // that is not there leaves the file untouched (no error).
    void EraseSection(const QByteArray &section);

    // The integer rule, also for values read elsewhere. Leading blanks are skipped; then
    // either decimal digits with an optional "-" or "+" within the signed 32-bit range, or a
    // prefix "$", "x", "X", "0x" or "0X" with hexadecimal digits whose value fits 32 bits,
    // taken as a 32-bit pattern ("$FFFFFFFF" is -1). Anything else gives the default.
    static qint32 parseInteger(const QByteArray &text, qint32 defaultValue);
    // A flag as ReadBool() takes it: an integer by parseInteger(), set unless 0.
    static bool parseBool(const QByteArray &text, bool defaultValue);

    // What the file can hold faithfully, one rule for every writer that checks before it
    // writes. The blanks that reads take off the ends of names and values: space, tab, VT, FF.
    static bool isBlank(char c);
    // Why a name cannot be a section name (a write refuses it, or a read would not give it back
    // as written), checked in this order.
    enum class TSectionNameProblem { None, Empty, LineBreakOrNul, Bracket, BlankAtEdge };
    static TSectionNameProblem sectionNameProblem(QByteArrayView name);
    // A CR, LF or NUL byte: it would end the line, or the value a read gives back.
    static bool holdsLineBreakOrNul(QByteArrayView text);
    // Whether a write stores the value and a read gives it back whole.
    static bool isStorableValue(QByteArrayView value);

private:
    QByteArray contents() const;
    QByteArray contentsForWrite() const;
    void write(const QByteArray &bytes) const;

    QString FPath;
    QString FFullPath; // for file access and messages: relative to the folder at creation
    TFilePlace FPlace;
};
