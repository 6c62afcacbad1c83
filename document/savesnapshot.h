// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "textbuffer.h"

#include <QByteArray>

#include <mutex>
#include <vector>

// The text as it stood when a save began, while the document goes on being edited: a save's
// worker copies it piece by piece (copyNext()) and writes the copy, and the window's thread
// edits the text in place meanwhile (change()). Nothing of the text is copied on the window's
// thread: the snapshot is a list of pieces, each either a stretch of the live text or bytes an
// edit took out of it, and an edit only splits and moves the pieces it touches. Once the worker
// has copied everything, edits no longer record anything.
//
// The worker and the window's thread share one lock, held by the worker for one piece of its
// copy at a time and by an edit while it changes the text.
class TSaveSnapshot
{
public:
    // The text of the buffer as it stands now. Every later change of the buffer goes through
    // change() until the snapshot has been copied whole.
    explicit TSaveSnapshot(const TTextBuffer &buffer);
    TSaveSnapshot(const TSaveSnapshot &) = delete;
    TSaveSnapshot &operator=(const TSaveSnapshot &) = delete;

    // Bytes in the snapshot.
    qsizetype size() const { return FSize; }

    // The window's thread: TTextBuffer::replace() on the buffer, keeping the bytes the worker
    // has still to copy.
    TTextBuffer::TReplaced change(TTextBuffer &buffer, qsizetype start, qsizetype length,
                                  const QByteArray &bytes);
    // The same through TTextBuffer::replaceWithCrLfBytes().
    TTextBuffer::TReplaced changeWithCrLfBytes(TTextBuffer &buffer, qsizetype start,
                                               qsizetype length, QByteArray &&bytes);

    // The worker: copies the next bytes of the snapshot, up to most of them, to `to` and
    // returns how many (0 once everything has been copied).
    qsizetype copyNext(char *to, qsizetype most);

private:
    // A stretch of the snapshot: length bytes at offset of the live text, or of taken (bytes
    // an edit took out).
    struct TPiece
    {
        qsizetype offset;
        qsizetype length;
        QByteArray taken; // null: the live text
        bool live;
    };

    void keep(const TTextBuffer::TReplaced &done);
    void changed(const TTextBuffer &buffer, const TTextBuffer::TReplaced &done);

    std::mutex FLock;
    const char *FLive; // the buffer's bytes, which an edit may move
    const qsizetype FSize;
    std::vector<TPiece> FPieces; // in the snapshot's order; [FFirst, end) are still to copy
    std::size_t FFirst = 0;
};
