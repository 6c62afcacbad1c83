// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/textencoding.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Text art saved as UTF-8. Newer release notes often hold the same block and box characters
// as UTF-8, where each would show as two or three wrong cells. Such a file is opened as the
// code page 437 bytes it stands for, and saved as UTF-8 again, when nothing can be lost on the
// way: every character it holds has a cell (TByteText::toByte), CR, LF and tab stay line
// breaks and tab, and the file is strict UTF-8 (shortest forms, no surrogates), so the cells
// written back as UTF-8 give the file's bytes again. Any other file keeps its bytes as they
// are.
//
// The cells 01-1F (but tab, LF and CR) and 7F have two characters each: the control code of
// the same number, as converters from code page 437 write it, and the picture the PC shows
// for it (U+263A for 01). A file may use either, but only one of them: with both, the cells
// could not be written back as they were, and the file keeps its bytes. Line breaks are held
// as CR LF, as in every document; a file whose lines all end in LF alone gets LF again.

// How a document is written to its file.
struct TFileEncoding
{
    bool utf8 = false; // each byte as the UTF-8 of its character; else the bytes as held
    bool byteOrderMark = false; // EF BB BF first
    bool controlCodes = false; // the control cells as control codes, not pictures
    bool lfLineEnds = false; // lines end in LF alone, as the file's did (held as CR LF)
    bool crLineEnds = false; // lines end in CR alone, as the file's did (held as CR LF)
    TTextEncoding table = TTextEncoding::Cp437; // the characters of the bytes held

    bool operator==(const TFileEncoding &) const = default;

    static const TFileEncoding Cp437;
    static const TFileEncoding Utf8;
    static const TFileEncoding Utf8WithMark;
    static const TFileEncoding Utf8Controls;
    static const TFileEncoding Utf8ControlsWithMark;
    // The same encoding with lines ending in LF.
    TFileEncoding withLfLineEnds() const;
};
inline const TFileEncoding TFileEncoding::Cp437 {};
inline const TFileEncoding TFileEncoding::Utf8 {true};
inline const TFileEncoding TFileEncoding::Utf8WithMark {true, true};
inline const TFileEncoding TFileEncoding::Utf8Controls {true, false, true};
inline const TFileEncoding TFileEncoding::Utf8ControlsWithMark {true, true, true};
inline TFileEncoding TFileEncoding::withLfLineEnds() const
{
    TFileEncoding encoding = *this;
    encoding.lfLineEnds = true;
    return encoding;
}

// A file read as text art in UTF-8.
struct TUtf8Art
{
    QByteArray cp437; // one byte per character; line breaks as they stand in the file
    TFileEncoding encoding = TFileEncoding::Utf8; // how to write it back
};

// The code page 437 bytes of a UTF-8 file that starts with the byte order mark or holds at
// least one multi-byte character, when every character has a cell; nothing otherwise.
std::optional<TUtf8Art> asCp437Art(QByteArrayView fileBytes);
// The same through another table: the bytes of that table (cp437 holds them still).
std::optional<TUtf8Art> asUtf8Art(QByteArrayView fileBytes, TTextEncoding table);

// The file bytes of code page 437 bytes: as they are for Cp437, else each byte's character
// (TByteText::toChar, or the control code for a control cell with controlCodes) in UTF-8,
// except that CR, LF and tab stay themselves; with the mark, EF BB BF comes first. Either way
// CR LF becomes LF with lfLineEnds, and CR with crLineEnds.
QByteArray encodedForFile(const QByteArray &cp437, TFileEncoding encoding);

// Reads a file's bytes as they arrive, piece by piece, and decides on the way whether they are
// UTF-8 text art:
// - while everything seen is ASCII, the bytes pass unchanged (they are the same in both
//   readings), and nothing is decided;
// - the byte order mark at the start, or a first multi-byte character with a cell, makes it
//   art: from then on each character becomes its byte;
// - a byte that is not UTF-8, a character without a cell, or both characters of the control
//   cells in one file, before that makes it raw: the bytes pass unchanged to the end.
// The same after the file was taken for art cannot be passed on any more: failed() says so,
// and the caller reads the file again as raw bytes (the decoder made with TMode::Raw).
class TUtf8ArtDecoder
{
public:
    enum class TMode { Detect, Raw };
    // The cells are the bytes of the table; a character that the table lacks fails the file
    // (also before it was taken for art), with noCell(), so that the caller may try another.
    explicit TUtf8ArtDecoder(TMode mode = TMode::Detect,
                             TTextEncoding table = TTextEncoding::Cp437);

    // The bytes the document holds for the next piece of the file: a view of the piece itself
    // when nothing changes, else of a buffer of the decoder's own. Either is valid until the
    // next call. Bytes of a character cut at the piece's end are held back for the next one.
    QByteArrayView feed(QByteArrayView piece);
    // The end of the file: the bytes still held back.
    QByteArrayView finish();

    bool failed() const { return FState == TState::Failed; }
    // The file was found not to be art before it was taken for it: every byte from the first
    // on passes unchanged, as a decoder made with TMode::Raw passes them.
    bool passesBytes() const { return FState == TState::Raw; }
    // It failed on a UTF-8 character that the table lacks (rather than on bytes that are not
    // UTF-8, or both characters of a control cell).
    bool noCell() const { return failed() && FNoCell; }
    // That character.
    char32_t missingCharacter() const { return FMissing; }
    // How the bytes seen so far are to be saved: Cp437 until the file is taken for art.
    TFileEncoding encoding() const;

private:
    enum class TState { Undecided, Art, Raw, Failed };
    // Which characters of the control cells, and which line breaks, the file used (TCells::TForm
    // bits).
    using TForms = quint8;

    qsizetype scanUndecided(QByteArrayView input);
    void convert(QByteArrayView input, qsizetype from);

    TState FState;
    TTextEncoding FTable;
    bool FNoCell = false;
    char32_t FMissing = 0;
    bool FMark = false;
    TForms FForms = 0;
    bool FAtStart = true; // nothing of the file has been passed on yet
    QByteArray FHeld; // the start of a character cut at a piece's end
    QByteArray FJoined; // held bytes and the next piece
    QByteArray FOut;
};
