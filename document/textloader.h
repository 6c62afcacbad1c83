// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "linebreaks.h"

#include "platform/filereader.h"

#include <QByteArray>
#include <QString>

class TTextBuffer;

// Reads a document file into a text buffer, in pieces of a size the caller chooses, with its
// line breaks normalized on the way. The caller decides when the pieces are read (all at
// once, or a few at a time from the event loop).
class TTextLoader
{
public:
    // The largest file a document takes.
    static constexpr qsizetype kMaxFileSize = qsizetype(512) << 20;

    // Opens the file for reading. Throws TFileError naming the file and the reason when it
    // is missing, unreadable, a folder, or larger than maxSize.
    explicit TTextLoader(const QString &path, qsizetype maxSize = kMaxFileSize);

    const QString &path() const { return FFile.path(); }
    // The size the file had when it was opened (0 for a pipe or a device).
    qsizetype fileSize() const { return FFile.size(); }
    // The file's bytes read so far.
    qsizetype bytesRead() const { return FBytesRead; }
    bool atEnd() const { return FAtEnd; }

    // Reads up to maxBytes more of the file and appends them to the buffer, which must get
    // every piece of this file and nothing else. Throws TFileError when a read fails, the
    // file grows beyond the largest size, or (seen at its end) it was changed while read.
    void readPiece(TTextBuffer &buffer, qsizetype maxBytes);

    // The message for a file larger than maxSize.
    static QString tooLargeMessage(const QString &path, qsizetype maxSize);

private:
    TFileReader FFile;
    qsizetype FMaxSize;
    qsizetype FBytesRead = 0;
    bool FAtEnd = false;
    TLineBreakNormalizer FNormalizer;
    QByteArray FPiece;
};
