// SPDX-License-Identifier: GPL-3.0-or-later
#include "savesnapshot.h"

#include <algorithm>
#include <cstring>

// Hands out the text as it stood at construction while the buffer goes on changing. It starts as
// one live piece over the whole text, or none for an empty one. Each edit cuts the pieces still to
// copy anew, so that their offsets fit the changed live text or point into the bytes it removed,
// and copyNext() uses the pieces up from the front. FLock ties the two sides together, as the
// buffer's bytes, FLive and the pieces must agree whenever a copy is made.
TSaveSnapshot::TSaveSnapshot(const TTextBuffer &buffer) : FLive(buffer.data()), FSize(buffer.size())
{
    if (FSize > 0)
        FPieces.push_back(TPiece {0, FSize, QByteArray(), true});
}

TTextBuffer::TReplaced TSaveSnapshot::change(TTextBuffer &buffer, qsizetype start, qsizetype length,
                                             const QByteArray &bytes)
{
    // Held over both the replacement and changed(): between the two, FLive and the offsets may
    // still describe the text before the edit.
    const std::lock_guard<std::mutex> hold(FLock);
    TTextBuffer::TReplaced done = buffer.replace(start, length, bytes);
    changed(buffer, done);
    return done;
}

TTextBuffer::TReplaced TSaveSnapshot::changeWithCrLfBytes(TTextBuffer &buffer, qsizetype start,
                                                          qsizetype length, QByteArray &&bytes)
{
    const std::lock_guard<std::mutex> hold(FLock);
    TTextBuffer::TReplaced done = buffer.replaceWithCrLfBytes(start, length, std::move(bytes));
    changed(buffer, done);
    return done;
}

// Under the lock, right after an edit of the buffer.
void TSaveSnapshot::changed(const TTextBuffer &buffer, const TTextBuffer::TReplaced &done)
{
    FLive = buffer.data();
    if (FFirst < FPieces.size() && (!done.removed.isEmpty() || !done.inserted.isEmpty()))
        keep(done);
}

// The live text had [start, start + removed) replaced by the inserted bytes: the pieces of the
// live text inside that range now come from the removed bytes, those behind it moved.
void TSaveSnapshot::keep(const TTextBuffer::TReplaced &done)
{
    const qsizetype start = done.start;
    const qsizetype end = start + done.removed.size();
    const qsizetype delta = done.inserted.size() - done.removed.size();
    std::vector<TPiece> pieces;
    pieces.reserve(FPieces.size() - FFirst + 2);
    for (std::size_t i = FFirst; i < FPieces.size(); ++i) {
        TPiece &piece = FPieces[i];
        // Removed bytes never move, and live text that ends at or before the edit keeps its
        // offset.
        if (!piece.live || piece.offset + piece.length <= start) {
            pieces.push_back(std::move(piece));
            continue;
        }
        const qsizetype from = piece.offset;
        const qsizetype to = from + piece.length;
        // Example: 10 bytes at 20 replaced by 4 in a live piece [0, 100) leave live [0, 20), the
        // 10 removed bytes, and 70 live bytes from 30 - 6 = 24 on.
        if (from < start)
            pieces.push_back(TPiece {from, start - from, QByteArray(), true});
        const qsizetype takenFrom = std::max(from, start);
        const qsizetype takenTo = std::min(to, end);
        // A plain insertion has start == end, so nothing is taken and the piece is merely split
        // around the new bytes.
        if (takenFrom < takenTo)
            pieces.push_back(TPiece {takenFrom - start, takenTo - takenFrom, done.removed, false});
        const qsizetype behind = std::max(from, end);
        if (behind < to)
            pieces.push_back(TPiece {behind + delta, to - behind, QByteArray(), true});
    }
    FPieces = std::move(pieces);
    // The pieces before FFirst were not carried over, so the list starts with the next one to
    // copy.
    FFirst = 0;
}

qsizetype TSaveSnapshot::copyNext(char *to, qsizetype most)
{
    const std::lock_guard<std::mutex> hold(FLock);
    qsizetype copied = 0;
    while (copied < most && FFirst < FPieces.size()) {
        TPiece &piece = FPieces[FFirst];
        const qsizetype n = std::min(most - copied, piece.length);
        const char *const from = (piece.live ? FLive : piece.taken.constData()) + piece.offset;
        std::memcpy(to + copied, from, std::size_t(n));
        copied += n;
        // The piece shrinks from its front, so a later edit keeps only bytes that are still to be
        // copied.
        piece.offset += n;
        piece.length -= n;
        if (piece.length == 0) {
            piece.taken = QByteArray();
            ++FFirst;
        }
    }
    if (FFirst == FPieces.size()) {
        // Everything is copied: what edits took out is let go of.
        FPieces.clear();
        FFirst = 0;
    }
    return copied;
}
