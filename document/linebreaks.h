// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Turns every lone CR and every lone LF into CR LF; CR LF stays, every other byte stays.
// Works on a stream of pieces: a CR at the end of a piece waits for the first byte of the
// next one, so a pair split between two reads is still one line break.
//
// The bytes are checked many at a time and copied in long runs, so normalizing text that
// already has only CR LF pairs costs little more than copying it.
class TLineBreakNormalizer
{
public:
    // Appends the normalized bytes of the piece to out (a CR at its end is held back).
    void feed(QByteArrayView piece, QByteArray &out);
    // Ends the stream: a CR still held back becomes CR LF.
    void finish(QByteArray &out);

    // The normalized form of one whole text.
    static QByteArray normalized(QByteArrayView bytes);
    // True when the text has no lone CR and no lone LF (nothing to change).
    static bool isNormalized(QByteArrayView bytes);

    // The kinds of line break the bytes fed so far held (TBreak bits): a file whose lines all
    // end alike can be written back with its own line ends.
    enum TBreak : quint8 { kPair = 1, kLoneLF = 2, kLoneCR = 4 };
    quint8 breaksSeen() const { return FBreaks; }

private:
    bool FPendingCR = false;
    quint8 FBreaks = 0;
};
