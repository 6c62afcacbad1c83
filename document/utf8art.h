// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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

// How a document is written to its file.
enum class TFileEncoding {
    Cp437, // the bytes as held
    Utf8, // each byte as the UTF-8 of its character
    Utf8WithMark, // the same, after the byte order mark EF BB BF
};

// A file read as text art in UTF-8.
struct TUtf8Art
{
    QByteArray cp437; // one byte per character; line breaks as they stand in the file
    bool byteOrderMark = false; // the file began with EF BB BF
};

// The code page 437 bytes of a UTF-8 file that starts with the byte order mark or holds at
// least one multi-byte character, when every character has a cell; nothing otherwise.
std::optional<TUtf8Art> asCp437Art(QByteArrayView fileBytes);

// The UTF-8 form of code page 437 bytes: each byte's character (TByteText::toChar), except that
// CR, LF and tab stay themselves. With the mark, EF BB BF comes first.
QByteArray utf8FromCp437(QByteArrayView cp437, bool byteOrderMark);
// The same for a document: its file bytes in the given encoding.
QByteArray encodedForFile(const QByteArray &cp437, TFileEncoding encoding);

// Reads a file's bytes as they arrive, piece by piece, and decides on the way whether they are
// UTF-8 text art:
// - while everything seen is ASCII with a cell of its own, the bytes pass unchanged (they are
//   the same in both readings), and nothing is decided;
// - the byte order mark at the start, or a first multi-byte character with a cell, makes it
//   art: from then on each character becomes its byte;
// - a byte that is not UTF-8, or a character without a cell, before that makes it raw: the
//   bytes pass unchanged to the end.
// A character without a cell, or a byte that is not UTF-8, after the file was taken for art
// cannot be passed on any more: failed() says so, and the caller reads the file again as raw
// bytes (the decoder made with TMode::Raw).
class TUtf8ArtDecoder
{
public:
    enum class TMode { Detect, Raw };
    explicit TUtf8ArtDecoder(TMode mode = TMode::Detect);

    // The bytes the document holds for the next piece of the file: a view of the piece itself
    // when nothing changes, else of a buffer of the decoder's own. Either is valid until the
    // next call. Bytes of a character cut at the piece's end are held back for the next one.
    QByteArrayView feed(QByteArrayView piece);
    // The end of the file: the bytes still held back.
    QByteArrayView finish();

    bool failed() const { return FState == TState::Failed; }
    // How the bytes seen so far are to be saved: Cp437 until the file is taken for art.
    TFileEncoding encoding() const;

private:
    enum class TState { Undecided, Art, Raw, Failed };

    qsizetype scanUndecided(QByteArrayView input);
    void convert(QByteArrayView input, qsizetype from);

    TState FState;
    bool FMark = false;
    bool FAtStart = true; // nothing of the file has been passed on yet
    QByteArray FHeld; // the start of a character cut at a piece's end
    QByteArray FJoined; // held bytes and the next piece
    QByteArray FOut;
};
