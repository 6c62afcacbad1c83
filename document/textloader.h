// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "linebreaks.h"

#include <QByteArray>
#include <QString>

class TTextBuffer;

// Reads a document file into a text buffer, in pieces of a size the caller chooses, with its
// line breaks normalized on the way. The caller decides when the pieces are read (all at
// once, or a few at a time from the event loop).
class TTextLoader
{
public:
    // The largest file the text area takes.
    static constexpr qsizetype kMaxFileSize = qsizetype(512) << 20;

    // Opens the file for reading. Throws TFileError naming the file and the reason when it
    // is missing, unreadable, a folder, or larger than maxSize.
    explicit TTextLoader(const QString &path, qsizetype maxSize = kMaxFileSize);
    ~TTextLoader();
    TTextLoader(const TTextLoader &) = delete;
    TTextLoader &operator=(const TTextLoader &) = delete;

    const QString &path() const { return FPath; }
    // The size the file had when it was opened (0 for a pipe or a device).
    qsizetype fileSize() const { return FFileSize; }
    // The file's bytes read so far.
    qsizetype bytesRead() const { return FBytesRead; }
    bool atEnd() const { return FAtEnd; }

    // Reads up to maxBytes more of the file and appends them to the buffer, which must get
    // every piece of this file and nothing else; at the end of the file, closes it. Throws
    // TFileError when a read fails or the file grows beyond the largest size.
    void readPiece(TTextBuffer &buffer, qsizetype maxBytes);
    void readAll(TTextBuffer &buffer);

    // The message for a file larger than maxSize.
    static QString tooLargeMessage(const QString &path, qsizetype maxSize);

private:
    void close();

    QString FPath;
    int FFile = -1;
    qsizetype FMaxSize;
    qsizetype FFileSize = 0;
    qsizetype FBytesRead = 0;
    bool FAtEnd = false;
    TLineBreakNormalizer FNormalizer;
    QByteArray FPiece;
};
