// SPDX-License-Identifier: GPL-3.0-or-later
#include "textbuffer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype kChunkLines = 128;
constexpr qsizetype kChunkBytes = 8192;

const char *findByte(const char *begin, const char *end, char byte)
{
    if (begin >= end)
        return nullptr;
    return static_cast<const char *>(std::memchr(begin, byte, std::size_t(end - begin)));
}

} // namespace

TTextBuffer::TTextBuffer() : FChunks {TChunk {0, 0, 1, 0}} { }

TTextBuffer::TTextBuffer(QByteArrayView bytes) : FBytes(TLineBreakNormalizer::normalized(bytes))
{
    indexLines(0, FBytes.size(), 0, FChunks);
    recomputeWidest();
}

qsizetype TTextBuffer::lineCount() const
{
    const TChunk &last = FChunks.back();
    return last.firstLine + last.lines;
}

std::size_t TTextBuffer::chunkOfPosition(qsizetype pos) const
{
    const auto it = std::upper_bound(FChunks.begin(), FChunks.end(), pos,
                                     [](qsizetype p, const TChunk &c) { return p < c.start; });
    return std::size_t(it - FChunks.begin()) - 1;
}

std::size_t TTextBuffer::chunkOfLine(qsizetype line) const
{
    const auto it = std::upper_bound(FChunks.begin(), FChunks.end(), line,
                                     [](qsizetype l, const TChunk &c) { return l < c.firstLine; });
    return std::size_t(it - FChunks.begin()) - 1;
}

qsizetype TTextBuffer::chunkEnd(std::size_t chunk) const
{
    return chunk + 1 < FChunks.size() ? FChunks[chunk + 1].start : FBytes.size();
}

qsizetype TTextBuffer::lineStart(qsizetype line) const
{
    line = std::clamp<qsizetype>(line, 0, lineCount() - 1);
    const TChunk &chunk = FChunks[chunkOfLine(line)];
    const char *const begin = data();
    const char *const end = begin + size();
    const char *p = begin + chunk.start;
    for (qsizetype skip = line - chunk.firstLine; skip > 0; --skip)
        p = findByte(p, end, '\n') + 1; // the index guarantees the LF
    return p - begin;
}

qsizetype TTextBuffer::lineEnd(qsizetype line) const
{
    const qsizetype start = lineStart(line);
    const char *const begin = data();
    const char *const lf = findByte(begin + start, begin + size(), '\n');
    if (!lf)
        return size();
    return lf - begin - (lf > begin + start && lf[-1] == '\r' ? 1 : 0);
}

qsizetype TTextBuffer::lineOf(qsizetype pos) const
{
    pos = std::clamp<qsizetype>(pos, 0, size());
    const std::size_t index = chunkOfPosition(pos);
    const char *const begin = data();
    const char *const stop = begin + pos;
    qsizetype line = FChunks[index].firstLine;
    for (const char *p = begin + FChunks[index].start; (p = findByte(p, stop, '\n')); ++p)
        ++line;
    return line;
}

qsizetype TTextBuffer::columnsOf(const char *begin, const char *end, qsizetype startColumn)
{
    qsizetype column = startColumn;
    const char *p = begin;
    while (p < end) {
        const char *const tab = findByte(p, end, '\t');
        if (!tab)
            return column + (end - p);
        column += tab - p;
        column = (column / kTabWidth + 1) * kTabWidth;
        p = tab + 1;
    }
    return column;
}

qsizetype TTextBuffer::columnOf(qsizetype lineStart, qsizetype pos) const
{
    return columnsOf(data() + lineStart, data() + pos);
}

qsizetype TTextBuffer::positionAtColumn(qsizetype line, qsizetype column) const
{
    const qsizetype start = lineStart(line);
    const qsizetype end = lineEnd(line);
    if (column <= 0)
        return start;
    const char *const begin = data();
    if (!findByte(begin + start, begin + std::min(end, start + column), '\t'))
        return std::min(end, start + column);
    qsizetype at = 0;
    for (qsizetype pos = start; pos < end; ++pos) {
        const qsizetype next = begin[pos] == '\t' ? (at / kTabWidth + 1) * kTabWidth : at + 1;
        if (column < next)
            return (column - at) * 2 <= next - at ? pos : pos + 1;
        at = next;
    }
    return end;
}

bool TTextBuffer::isInsideLineBreak(qsizetype pos) const
{
    return pos > 0 && pos < size() && data()[pos - 1] == '\r' && data()[pos] == '\n';
}

qsizetype TTextBuffer::characterOffset(qsizetype pos) const
{
    pos = std::clamp<qsizetype>(pos, 0, size());
    if (isInsideLineBreak(pos))
        ++pos;
    return pos - lineOf(pos);
}

qsizetype TTextBuffer::positionOfCharacter(qsizetype offset) const
{
    offset = std::clamp<qsizetype>(offset, 0, characterCount());
    // A run starts at a line start, whose offset is its position less its line number; the
    // offsets of line starts grow with the lines, so the runs are searched by them.
    const auto it
        = std::upper_bound(FChunks.begin(), FChunks.end(), offset,
                           [](qsizetype o, const TChunk &c) { return o < c.start - c.firstLine; });
    const TChunk &chunk = *(it - 1);
    const char *const begin = data();
    const char *const end = begin + size();
    qsizetype start = chunk.start;
    qsizetype line = chunk.firstLine;
    for (const char *lf; (lf = findByte(begin + start, end, '\n'));) {
        // The next line starts at offset (lf + 1 - begin) - (line + 1).
        if (lf - begin - line > offset)
            break;
        start = lf - begin + 1;
        ++line;
    }
    return offset + line;
}

void TTextBuffer::indexLines(qsizetype from, qsizetype to, qsizetype firstLine,
                             std::vector<TChunk> &out) const
{
    const char *const begin = data();
    const bool toTheEnd = to == size();
    TChunk chunk {from, firstLine, 0, 0};
    qsizetype start = from;
    for (;;) {
        if (start == to && !toTheEnd)
            break;
        if (chunk.lines >= kChunkLines || (chunk.lines > 0 && start - chunk.start >= kChunkBytes)) {
            out.push_back(chunk);
            chunk = TChunk {start, chunk.firstLine + chunk.lines, 0, 0};
        }
        const char *const lf = findByte(begin + start, begin + to, '\n');
        const char *textEnd = lf ? lf : begin + to;
        if (lf && lf > begin + start && lf[-1] == '\r')
            --textEnd;
        chunk.widest = std::max(chunk.widest, columnsOf(begin + start, textEnd));
        ++chunk.lines;
        if (!lf)
            break;
        start = lf - begin + 1;
    }
    if (chunk.lines > 0)
        out.push_back(chunk);
}

void TTextBuffer::recomputeWidest()
{
    FWidest = 0;
    for (const TChunk &chunk : FChunks)
        FWidest = std::max(FWidest, chunk.widest);
}

TTextBuffer::TReplaced TTextBuffer::replace(qsizetype start, qsizetype length,
                                            const QByteArray &bytes)
{
    start = std::clamp<qsizetype>(start, 0, size());
    qsizetype end = std::clamp<qsizetype>(start + std::max<qsizetype>(length, 0), start, size());
    const bool insertion = end == start;
    if (isInsideLineBreak(start))
        --start;
    if (insertion)
        end = start;
    else if (isInsideLineBreak(end))
        ++end;

    TReplaced done;
    done.start = start;
    done.removed = FBytes.mid(start, end - start);
    done.inserted = TLineBreakNormalizer::isNormalized(bytes)
        ? bytes
        : TLineBreakNormalizer::normalized(bytes);
    if (done.removed.isEmpty() && done.inserted.isEmpty())
        return done;

    // The runs holding the first and the last touched line are indexed again; the runs
    // behind them only move.
    const std::size_t first = chunkOfPosition(start);
    const std::size_t last = chunkOfPosition(end);
    const qsizetype regionStart = FChunks[first].start;
    const qsizetype regionEnd = chunkEnd(last);
    const qsizetype oldLines
        = FChunks[last].firstLine + FChunks[last].lines - FChunks[first].firstLine;
    qsizetype oldWidest = 0;
    for (std::size_t i = first; i <= last; ++i)
        oldWidest = std::max(oldWidest, FChunks[i].widest);

    // The bytes behind the edit move by delta in place. (QByteArray::replace() would move
    // them twice, and copy the whole text into a new block to insert at its start.)
    const qsizetype oldSize = size();
    const qsizetype delta = done.inserted.size() - (end - start);
    if (oldSize + delta > FBytes.capacity())
        FBytes.reserve(oldSize + delta + oldSize / 16 + 64);
    if (delta > 0)
        FBytes.resize(oldSize + delta);
    char *const text = FBytes.data();
    std::memmove(text + end + delta, text + end, std::size_t(oldSize - end));
    std::memcpy(text + start, done.inserted.constData(), std::size_t(done.inserted.size()));
    if (delta < 0)
        FBytes.resize(oldSize + delta);

    std::vector<TChunk> rebuilt;
    indexLines(regionStart, regionEnd + delta, FChunks[first].firstLine, rebuilt);
    qsizetype newLines = 0;
    qsizetype newWidest = 0;
    for (const TChunk &chunk : rebuilt) {
        newLines += chunk.lines;
        newWidest = std::max(newWidest, chunk.widest);
    }
    const qsizetype lineDelta = newLines - oldLines;
    for (std::size_t i = last + 1; i < FChunks.size(); ++i) {
        FChunks[i].start += delta;
        FChunks[i].firstLine += lineDelta;
    }
    const auto at = FChunks.begin() + qsizetype(first);
    const std::size_t replaced = last - first + 1;
    if (rebuilt.size() == replaced) {
        std::copy(rebuilt.begin(), rebuilt.end(), at);
    } else {
        FChunks.erase(at, at + qsizetype(replaced));
        FChunks.insert(FChunks.begin() + qsizetype(first), rebuilt.begin(), rebuilt.end());
    }

    if (newWidest >= FWidest)
        FWidest = newWidest;
    else if (oldWidest == FWidest)
        recomputeWidest();
    FTailKnown = false;
    return done;
}

// Makes room for the normalized piece before it is appended: a QByteArray that grows while
// appending copies itself whole, which for a big file would double the memory it takes.
// reserve() extends the block in place where it can.
void TTextBuffer::makeRoom(qsizetype pieceSize)
{
    const qsizetype worst = size() + 2 * pieceSize + 2; // every byte a lone line break
    if (worst > FBytes.capacity())
        FBytes.reserve(std::max(worst, FBytes.capacity() + FBytes.capacity() / 8));
}

void TTextBuffer::append(QByteArrayView piece, TLineBreakNormalizer &normalizer)
{
    makeRoom(piece.size());
    const qsizetype from = size();
    normalizer.feed(piece, FBytes);
    indexAppended(from);
}

void TTextBuffer::finishAppend(TLineBreakNormalizer &normalizer)
{
    makeRoom(0);
    const qsizetype from = size();
    normalizer.finish(FBytes);
    indexAppended(from);
}

void TTextBuffer::indexAppended(qsizetype from)
{
    const char *const begin = data();
    const char *const end = begin + size();
    if (!FTailKnown) {
        FTailColumns = columnsOf(begin + lineStart(lineCount() - 1), begin + from);
        FTailKnown = true;
    }
    // Only the last line grows and new lines follow it; nothing before it changes.
    TChunk *chunk = &FChunks.back();
    const char *p = begin + from;
    for (;;) {
        const char *const lf = findByte(p, end, '\n');
        const char *textEnd = lf ? lf : end;
        if (lf && lf > p && lf[-1] == '\r')
            --textEnd;
        FTailColumns = columnsOf(p, textEnd, FTailColumns);
        chunk->widest = std::max(chunk->widest, FTailColumns);
        FWidest = std::max(FWidest, chunk->widest);
        if (!lf)
            break;
        p = lf + 1;
        FTailColumns = 0;
        const qsizetype start = p - begin;
        if (chunk->lines >= kChunkLines || start - chunk->start >= kChunkBytes) {
            FChunks.push_back(TChunk {start, chunk->firstLine + chunk->lines, 1, 0});
            chunk = &FChunks.back();
        } else {
            ++chunk->lines;
        }
    }
}
