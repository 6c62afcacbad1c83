// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "linebreaks.h"
#include "saucerecord.h"
#include "utf8art.h"

#include "platform/filereader.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <optional>

class TTextBuffer;

// Reads a document file into a text buffer, in pieces of a size the caller chooses, with its
// line breaks normalized on the way. The caller decides when the pieces are read (all at
// once, or a few at a time from the event loop).
//
// UTF-8 text art is read as the code page 437 bytes it stands for (TUtf8ArtDecoder). When a
// file taken for that turns out not to be, mustReadRaw() says so: the buffer then holds
// converted bytes that are wrong, and the caller reads the file again with TDecoding::Raw.
//
// A well-formed record at the file's end (TSauceRecord) is no text: the file's last bytes wait
// for its end, and what is not the record's tail goes into the buffer then.
class TTextLoader
{
public:
    // The largest file a document takes.
    static constexpr qsizetype kMaxFileSize = qsizetype(512) << 20;

    // Opens the file for reading. Throws TFileError naming the file and the reason when it
    // is missing, unreadable, a folder, not a regular file (a FIFO, a device: refused before
    // anything is read, and without waiting for a writer), or larger than maxSize.
    enum class TDecoding { Utf8Art, Raw };
    // The table is that of the cells of UTF-8 art, and the one the raw bytes are shown in.
    explicit TTextLoader(const QString &path, qsizetype maxSize = kMaxFileSize,
                         TDecoding decoding = TDecoding::Utf8Art,
                         TTextEncoding table = TTextEncoding::Cp437);

    const QString &path() const { return FFile.path(); }
    // Whether the other loader reads the same file, unchanged between their openings.
    bool readsSameFileAs(const TTextLoader &other) const { return FFile.isSameFileAs(other.FFile); }
    // The size the file had when it was opened.
    qsizetype fileSize() const { return FFile.size(); }
    // The file's bytes read so far.
    qsizetype bytesRead() const { return FBytesRead; }
    bool atEnd() const { return FAtEnd; }
    // How the bytes read so far are to be saved (final once atEnd()): with the file's own line
    // ends when all its lines end alike, in LF alone or CR alone.
    TFileEncoding encoding() const;
    // The file was taken for UTF-8 text art and is not: read it again as raw bytes.
    bool mustReadRaw() const { return FDecoder.failed(); }
    // The record at the file's end, left out of the buffer (known once atEnd()).
    const std::optional<TSauceRecord> &sauce() const { return FSauce; }
    // It failed on a UTF-8 character that the table lacks: another table may read it.
    bool mayFitAnotherTable() const { return FDecoder.noCell(); }
    char32_t missingCharacter() const { return FDecoder.missingCharacter(); }

    // Reads up to maxBytes more of the file and appends them to the buffer, which must get
    // every piece of this file and nothing else. Throws TFileError when a read fails, the
    // file grows beyond the largest size, or (seen at its end) it was changed while read.
    // Does nothing once mustReadRaw().
    void readPiece(TTextBuffer &buffer, qsizetype maxBytes);

    // Whether readWhole() can take the rest: the bytes are read as they are (asked for, or
    // found so when the file was not UTF-8 art).
    bool readsRaw() const { return FDecoding == TDecoding::Raw || FDecoder.passesBytes(); }
    // Reads the whole file again at once in parts, one a thread, straight into the text's
    // memory, and gives its text (line breaks normalized, indexed). For a loader that
    // readsRaw(); the pieces read before are not used. progress counts the bytes read;
    // stop, once set, ends it early with an empty text. Throws as readPiece() does.
    TTextBuffer readWhole(const std::atomic<bool> &stop, std::atomic<qsizetype> &progress);

    // The message for a file larger than maxSize.
    static QString tooLargeMessage(const QString &path, qsizetype maxSize);

private:
    TFileReader FFile;
    qsizetype FMaxSize;
    TDecoding FDecoding;
    qsizetype FBytesRead = 0;
    bool FAtEnd = false;
    TLineBreakNormalizer FNormalizer;
    TUtf8ArtDecoder FDecoder;
    QByteArray FPiece;
    qsizetype FEndFrom; // where the bytes that may be a record's tail start
    QByteArray FEnd; // the file's bytes from there, held back until its end
    std::optional<TSauceRecord> FSauce;
    std::optional<quint8> FWholeBreaks; // the line breaks readWhole() found
};
