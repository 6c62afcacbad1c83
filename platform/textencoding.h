// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The tables between a document's bytes and characters. A document holds one byte per cell
// whatever its table; the table says which character each byte stands for, and so how it is
// drawn, copied, found and typed. Code page 437 is TByteText's table. Windows-1252 and
// ISO-8859-1 have the same characters as code page 437 for the bytes below 0x80 (the pictures
// of the control cells among them, so every byte stays visible), and their own above. Bytes
// that a table leaves undefined (1252's 0x81, 0x8D, 0x8F, 0x90 and 0x9D, and the C1 controls
// 0x80-0x9F of ISO-8859-1) stand for the control code of their number, U+0080-U+009F, which
// is drawn as a box with the byte's number.
enum class TTextEncoding : quint8 { Cp437, Windows1252, Latin1 };

// How the user asks for a file to be read: byte for byte through one of the tables, or as
// UTF-8 text whose characters become the bytes of the first table that has them all.
enum class TEncodingChoice : quint8 { Cp437, Windows1252, Latin1, Utf8 };

namespace TEncodingText {

inline constexpr TTextEncoding kTables[]
    = {TTextEncoding::Cp437, TTextEncoding::Windows1252, TTextEncoding::Latin1};

// The table's name as the program shows it: "Code page 437", "Windows-1252", "ISO-8859-1".
QString name(TTextEncoding table);
// The choice's name as the program shows it; "UTF-8" for Utf8.
QString choiceName(TEncodingChoice choice);
// The choice a name stands for (case does not matter): cp437, ibm437, 437; cp1252,
// windows-1252, 1252; iso-8859-1, latin1, latin-1, l1; utf-8, utf8. Nothing for another name.
std::optional<TEncodingChoice> choiceFromName(QStringView name);
// The names choiceFromName() takes, one of each choice, for messages.
QString knownNames();
// The table of a byte-for-byte choice; Cp437 for Utf8.
TTextEncoding tableOf(TEncodingChoice choice);
TEncodingChoice choiceOf(TTextEncoding table);

// The character of one byte.
char16_t toChar(TTextEncoding table, uchar byte);
// The byte of one character, or -1 when the table has none (or it cannot be inserted: CR and
// LF). A character that two bytes show (a control cell's picture that the table also has
// above 0x80) gives the byte above 0x80.
int toByte(TTextEncoding table, char32_t ch);
// Whether the character has a byte in the table (CR and LF count as having one).
bool hasByte(TTextEncoding table, char32_t ch);

// As TByteText::toUnicode and fromUnicode, through the table.
QString toUnicode(TTextEncoding table, QByteArrayView bytes);
QByteArray fromUnicode(TTextEncoding table, QStringView text, qsizetype *skipped = nullptr);

// Qt draws nothing for a control code or a soft hyphen (nor, in the text area's way of
// drawing, for the private use area): the display face holds their glyphs at
// kControlBoxBase + the character (U+2880-U+289F, U+28AD), which no table has.
inline constexpr char16_t kControlBoxBase = 0x2800;
// The character at which the display face holds the glyph of ch.
char16_t drawnAt(char16_t ch);
// The character that the display face draws for the byte.
inline char16_t drawnChar(TTextEncoding table, uchar byte)
{
    return drawnAt(toChar(table, byte));
}

// The characters of the tables that code page 437 lacks, in order: those that need a glyph of
// their own beside the display font's.
QList<char16_t> charactersBeyondCp437();

} // namespace TEncodingText
