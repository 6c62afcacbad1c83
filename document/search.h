// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Finding bytes in the document. The text is code page 437, so "without regard to case" folds
// the ASCII letters A-Z and a-z alone; every other byte must match exactly (0x80 and 0x87 are
// two letters of their own).
//
// The scan compares 16 places at once against the needle's first and last bytes (each in its
// one or two case forms) and checks the whole needle only where both agree, so it runs at
// about the speed of reading the text, whatever the needle's letters.

enum class TDirection { Forward, Backward };

// Forward: where the first match that starts at or after from begins; Backward: where the last
// match that starts before from begins. -1 when there is none, for an empty needle and for a
// needle longer than the text. from is clamped to the text. Nothing wraps around.
qsizetype findBytes(QByteArrayView text, QByteArrayView needle, qsizetype from,
                    TDirection direction, bool asciiCaseInsensitive);

// One search from a point to the end of the text (or its start, going back) and on from the
// other end back to that point, done a slice at a time so that a big text never keeps the
// event loop waiting. It covers the text as it was when the search began (its first
// textSize bytes): a text that grows meanwhile, as a file loading in pieces does, may be
// passed to later steps.
class TSliceSearch
{
public:
    TSliceSearch(QByteArrayView needle, qsizetype from, TDirection direction,
                 bool asciiCaseInsensitive, qsizetype textSize);

    // Looks at up to sliceBytes more places where a match could start; true once done.
    bool step(QByteArrayView text, qsizetype sliceBytes);
    bool isDone() const { return FDone; }
    // Where the match begins; -1 while searching and when there is none.
    qsizetype match() const { return FMatch; }
    qsizetype needleSize() const { return FNeedle.size(); }
    TDirection direction() const { return FDirection; }
    // The match lies beyond the end (or, going back, before the start): the search went on
    // from the other end of the text.
    bool wrapped() const { return FWrapped; }

private:
    void nextLap();

    QByteArray FNeedle;
    TDirection FDirection;
    bool FCaseInsensitive;
    qsizetype FSize;
    qsizetype FFrom;
    // The places where a match may start that are still to be looked at: [FLow, FHigh).
    qsizetype FLow = 0;
    qsizetype FHigh = 0;
    bool FWrapped = false;
    bool FDone = false;
    qsizetype FMatch = -1;
};
