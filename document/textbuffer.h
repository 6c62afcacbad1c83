// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "linebreaks.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

// The document's bytes with an index of their lines. Lines are separated by CR LF; the buffer
// never holds a lone CR or LF. Positions are byte offsets, from 0 to size().
//
// The index does not keep every line start: it keeps runs of lines (up to 128 lines or about
// 8 KiB each) with their first byte, their first line number and the display width of
// their widest line, and finds a line inside a run by scanning it. That keeps the index a
// small fraction of the text even for files of very short lines, and lets an edit re-index
// only the runs it touches.
class TTextBuffer
{
public:
    // Display columns: a tab reaches the next multiple of kTabWidth, every other byte is one.
    static constexpr qsizetype kTabWidth = 8;

    TTextBuffer();
    // Holds the bytes with their line breaks normalized.
    explicit TTextBuffer(QByteArrayView bytes);

    // The whole text; shares the bytes (no copy until one of the two changes).
    const QByteArray &bytes() const { return FBytes; }
    const char *data() const { return FBytes.constData(); }
    qsizetype size() const { return FBytes.size(); }

    qsizetype lineCount() const;
    // The line's first byte (lines outside the text are clamped).
    qsizetype lineStart(qsizetype line) const;
    // Where the line's text ends: at its CR, or at the end of the text for the last line.
    qsizetype lineEnd(qsizetype line) const;
    // The line that pos stands in; a position right behind a line break is on the next line.
    qsizetype lineOf(qsizetype pos) const;
    // Display columns of the widest line.
    qsizetype widestLine() const { return FWidest; }

    // The display column of pos, counted from the start of its line.
    qsizetype columnOf(qsizetype lineStart, qsizetype pos) const;
    // The position in the line whose column is nearest to the given one (a column inside a
    // tab goes to the nearer side of it; beyond the end of the line, the line's end).
    qsizetype positionAtColumn(qsizetype line, qsizetype column) const;
    // Display columns that [begin, end) takes when it starts at startColumn (a line's text).
    static qsizetype columnsOf(const char *begin, const char *end, qsizetype startColumn = 0);

    // True when pos stands between the CR and the LF of a line break.
    bool isInsideLineBreak(qsizetype pos) const;

    // Offsets in the text as Qt holds it (TByteText::toUnicode): every byte is one character,
    // except that the CR LF of a line break is one "\n". Inside a line, offsets and positions
    // thus differ by the line number; the index finds the line, so no text is converted.
    qsizetype characterCount() const { return size() - (lineCount() - 1); }
    // The character offset of pos (clamped); between CR and LF counts as behind the break.
    qsizetype characterOffset(qsizetype pos) const;
    // The position of the character offset (clamped); a line break's "\n" is at its CR.
    qsizetype positionOfCharacter(qsizetype offset) const;

    // What replace() did: the bytes it took out at start and the bytes it put in their place.
    struct TReplaced
    {
        qsizetype start = 0;
        QByteArray removed;
        QByteArray inserted;
    };
    // Puts the bytes, with line breaks normalized, in place of [start, start + length).
    // A bound that falls between CR and LF moves outward, so a line break goes whole.
    TReplaced replace(qsizetype start, qsizetype length, const QByteArray &bytes);
    // The same for bytes whose line breaks are all CR LF already, with no lone CR or LF (as
    // TByteText::fromUnicode() and the buffer itself give them): they go in as they are, not
    // looked through again, and are moved into what comes back rather than copied.
    TReplaced replaceWithCrLfBytes(qsizetype start, qsizetype length, QByteArray &&bytes);

    // Loading: appends bytes through the normalizer (which may hold back a final CR) and
    // indexes them. reserve() makes room beforehand, so a file of known size is not copied
    // while it grows.
    void reserve(qsizetype size) { FBytes.reserve(size); }
    void append(QByteArrayView piece, TLineBreakNormalizer &normalizer);
    void finishAppend(TLineBreakNormalizer &normalizer);
    // Loading a whole file at once: holds its bytes with their line breaks normalized (in
    // place, growing the block when there are lone ones) and indexes them in parts of whole
    // lines, one a thread. The lines are indexed and their breaks checked in one pass over the
    // bytes; lone breaks cost a second one. breaks gets the kinds of line break the bytes
    // held (TLineBreakNormalizer::TBreak bits, as a normalizer fed them would have seen).
    static TTextBuffer fromFileBytes(QByteArray &&bytes, int threads, quint8 *breaks = nullptr);

private:
    // A run of whole lines: bytes from start up to the next run's start (the last run: to the
    // end of the text), lines firstLine .. firstLine + lines - 1.
    struct TChunk
    {
        qsizetype start;
        qsizetype firstLine;
        qsizetype lines;
        qsizetype widest;
    };

    std::size_t chunkOfPosition(qsizetype pos) const;
    std::size_t chunkOfLine(qsizetype line) const;
    qsizetype chunkEnd(std::size_t chunk) const;
    // Indexes the lines of [from, to) into out: from is a line start; to is the end of the
    // text or right behind an LF.
    void indexLines(qsizetype from, qsizetype to, qsizetype firstLine,
                    std::vector<TChunk> &out) const;
    // The same, also counting the lone CRs and LFs of [from, to) into check.
    struct TBreakCheck;
    void indexLines(qsizetype from, qsizetype to, qsizetype firstLine, std::vector<TChunk> &out,
                    TBreakCheck &check) const;
    void indexAppended(qsizetype from);
    void makeRoom(qsizetype pieceSize);
    void recomputeWidest();
    TReplaced replaceNormalized(qsizetype start, qsizetype length, QByteArray &&inserted);

    QByteArray FBytes;
    std::vector<TChunk> FChunks; // never empty; the first starts at 0
    qsizetype FWidest = 0;
    // While appending: the last line's start and the columns counted in it so far.
    bool FTailKnown = false;
    qsizetype FTailStart = 0;
    qsizetype FTailColumns = 0;
};
