// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// An INI (profile) file with the semantics of the Windows profile functions: section and key
// names match without regard to letter case, a value is replaced where it stands, a new
// section goes after the file's last one and a new key after its section's last one.
// Names and values are bytes, stored as they are.
//
// Reads never fail: a missing or unreadable file reads as defaults. Every write reaches the
// file before the call returns (through a temporary file and a rename); a write that cannot
// be done, or that could not be read back as written (a line break in a name or value, a "]"
// in a section name, ...), throws TFileError naming the file's full path and writes nothing.
class TProfile
{
public:
    // Only remembers the path; opens and creates nothing.
    explicit TProfile(QString path);

    const QString &path() const { return FPath; }

    // The stored value, else the default; at most 2047 characters.
    QByteArray ReadString(const QByteArray &section, const QByteArray &key,
                          const QByteArray &defaultValue) const;
    void WriteString(const QByteArray &section, const QByteArray &key, const QByteArray &value);

    // Decimal with optional sign, or hexadecimal after "$", "x", "X", "0x" or "0X" taken as a
    // 32-bit pattern; leading blanks skipped; anything else gives the default.
    qint32 ReadInteger(const QByteArray &section, const QByteArray &key,
                       qint32 defaultValue) const;
    void WriteInteger(const QByteArray &section, const QByteArray &key, qint32 value);

    // ReadInteger with the default 1 or 0; true when not 0. Written as "1" or "0".
    bool ReadBool(const QByteArray &section, const QByteArray &key, bool defaultValue) const;
    void WriteBool(const QByteArray &section, const QByteArray &key, bool value);

    // Every section name, in file order.
    QList<QByteArray> ReadSections() const;
    // Removes the section with all its keys.
    void EraseSection(const QByteArray &section);

    // The integer rule on its own, for tests and for values read elsewhere.
    static qint32 parseInteger(const QByteArray &text, qint32 defaultValue);

private:
    QString FPath;
};
