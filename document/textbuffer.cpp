// SPDX-License-Identifier: GPL-3.0-or-later
#include "textbuffer.h"

#include "platform/onthreads.h"

#include <QtAlgorithms>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr qsizetype kChunkLines = 128;
constexpr qsizetype kChunkBytes = 8192;

const char *findByte(const char *begin, const char *end, char byte)
{
    if (begin >= end)
        return nullptr;
    return static_cast<const char *>(std::memchr(begin, byte, std::size_t(end - begin)));
}

// The CRs, LFs and tabs of 64 bytes: bit i stands for byte i.
struct TBlockBits
{
    quint64 cr, lf, tab;
};

inline TBlockBits bitsOfBlock(const char *p)
{
#if defined(__SSE2__)
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lfs = _mm_set1_epi8('\n');
    const __m128i tabs = _mm_set1_epi8('\t');
    TBlockBits bits {0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
        const int shift = 16 * k;
        bits.cr |= quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(v, crs)))) << shift;
        bits.lf |= quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lfs)))) << shift;
        bits.tab |= quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(v, tabs)))) << shift;
    }
    return bits;
#else
    TBlockBits bits {0, 0, 0};
    for (int k = 0; k < 64; ++k) {
        bits.cr |= quint64(p[k] == '\r') << k;
        bits.lf |= quint64(p[k] == '\n') << k;
        bits.tab |= quint64(p[k] == '\t') << k;
    }
    return bits;
#endif
}

// The lone LFs and CRs of a block of bits: crBefore, whether the byte before the block is a
// CR; lfBehind, whether the byte behind its last one (bit last) is an LF or stands for one.
struct TLoneBits
{
    quint64 lf, cr;
};

inline TLoneBits loneBitsOf(const TBlockBits &bits, bool crBefore, bool lfBehind, int last = 63)
{
    const quint64 paired = (bits.cr << 1) | quint64(crBefore);
    const quint64 lfNext = (bits.lf >> 1) | (quint64(lfBehind) << last);
    return {bits.lf & ~paired, bits.cr & ~lfNext};
}

// Goes through the lines of [from, to) once, 64 bytes at a time, stopping only at LFs and
// tabs. from is in a line that starts at lineStart and whose bytes before from take
// columns. For every line that ends in [from, to), lineDone(start, columns) is called with
// the LF's position behind it (columns: of its text, without the CR LF). blockSeen(bits,
// bytes) sees the bits of each block in turn (the last one may be shorter than 64 bytes, its
// missing bytes none of the three). Returns the columns of the line still open at to, whose
// start goes to lineStart.
template <typename LineDone, typename BlockSeen>
qsizetype scanBlocks(const char *begin, qsizetype from, qsizetype to, qsizetype &lineStart,
                     qsizetype columns, LineDone lineDone, BlockSeen blockSeen)
{
    const char *counted = begin + from; // columns holds the line's bytes up to here
    const char *start = begin + lineStart;
    auto hit = [&](const char *at) {
        if (*at == '\t') {
            columns += at - counted;
            columns = (columns / TTextBuffer::kTabWidth + 1) * TTextBuffer::kTabWidth;
        } else {
            const char *textEnd = at > start && at[-1] == '\r' ? at - 1 : at;
            columns += std::max<qsizetype>(textEnd - counted, 0);
            lineDone(start - begin, columns, at - begin);
            start = at + 1;
            columns = 0;
        }
        counted = at + 1;
    };
    const char *p = begin + from;
    const char *const end = begin + to;
    for (; end - p >= 64; p += 64) {
        const TBlockBits bits = bitsOfBlock(p);
        blockSeen(bits, 64);
        for (quint64 hits = bits.lf | bits.tab; hits; hits &= hits - 1)
            hit(p + qCountTrailingZeroBits(hits));
    }
    if (p < end) {
        // The last bytes, as a block whose missing bytes are none of the three.
        char last[64] = {};
        std::memcpy(last, p, std::size_t(end - p));
        const TBlockBits bits = bitsOfBlock(last);
        blockSeen(bits, int(end - p));
        for (quint64 hits = bits.lf | bits.tab; hits; hits &= hits - 1)
            hit(p + qCountTrailingZeroBits(hits));
    }
    lineStart = start - begin;
    return columns + (end - counted);
}

template <typename LineDone>
qsizetype scanLines(const char *begin, qsizetype from, qsizetype to, qsizetype &lineStart,
                    qsizetype columns, LineDone lineDone)
{
    return scanBlocks(begin, from, to, lineStart, columns, lineDone,
                      [](const TBlockBits &, int) {});
}

// Turns the lone CRs and LFs of the first size bytes of text into CR LF in place, from the
// back; the block holds size + lone bytes. The runs between lone breaks move whole, each by
// the number of lone breaks before it; a byte is always read before anything is written
// over it, as everything moves towards the end.
void expandLoneBreaks(char *text, qsizetype size, qsizetype lone)
{
    qsizetype shift = lone; // lone breaks before the bytes placed next
    qsizetype runEnd = size; // the bytes from here on are in place
    auto place = [&](qsizetype at) { // at: a lone break
        std::memmove(text + at + 1 + shift, text + at + 1, std::size_t(runEnd - at - 1));
        text[at + shift - 1] = '\r';
        text[at + shift] = '\n';
        --shift;
        runEnd = at;
    };
    // From the back, a block of 64 bytes at a time, and the first bytes of the text (fewer) as
    // a block whose missing bytes are none of the three.
    bool lfBehind = false; // the byte behind the block is an LF, as it was
    auto placeBlock = [&](const TBlockBits &bits, qsizetype p, int length) {
        const TLoneBits found
            = loneBitsOf(bits, p > 0 && text[p - 1] == '\r', lfBehind, length - 1);
        lfBehind = text[p] == '\n'; // read before a break placed at p writes over it
        for (quint64 lones = found.lf | found.cr; lones;) {
            const int bit = 63 - qCountLeadingZeroBits(lones);
            lones &= ~(quint64(1) << bit);
            place(p + bit);
        }
    };
    qsizetype p = size;
    for (; p >= 64 && shift > 0; p -= 64)
        placeBlock(bitsOfBlock(text + p - 64), p - 64, 64);
    if (p > 0 && shift > 0) {
        char head[64] = {};
        std::memcpy(head, text, std::size_t(p));
        placeBlock(bitsOfBlock(head), 0, int(p));
    }
}

} // namespace

// Follows the line breaks of blocks that follow one another: counts the lone CRs and LFs and
// notes the kinds of break met. A CR at a block's last byte is decided with the next block,
// or at finish().
struct TTextBuffer::TBreakCheck
{
    quint64 crBefore = 0; // 1 when the byte before the block is a CR not decided yet
    qsizetype lone = 0;
    quint64 pairs = 0, loneLFs = 0, loneCRs = 0; // not 0 when one was met

    void block(const TBlockBits &bits, int bytes)
    {
        if (crBefore && !(bits.lf & 1)) {
            ++lone;
            loneCRs = 1;
        }
        // A CR at the last byte of a whole block is decided with the next one: taken as paired
        // here. In a short block (the end of the text) the missing bytes behind it are no LF.
        const TLoneBits lones = loneBitsOf(bits, crBefore, bytes == 64);
        pairs |= bits.lf & ~lones.lf;
        loneLFs |= lones.lf;
        loneCRs |= lones.cr;
        if (lones.lf | lones.cr) // rare but in files of lone breaks: no count for the others
            lone += qPopulationCount(lones.lf) + qPopulationCount(lones.cr);
        crBefore = bytes == 64 ? bits.cr >> 63 : 0;
    }
    // The end of the text: a CR still undecided stands alone.
    void finish()
    {
        if (crBefore) {
            ++lone;
            loneCRs = 1;
            crBefore = 0;
        }
    }
    quint8 breaks() const
    {
        return quint8((pairs ? TLineBreakNormalizer::kPair : 0)
                      | (loneLFs ? TLineBreakNormalizer::kLoneLF : 0)
                      | (loneCRs ? TLineBreakNormalizer::kLoneCR : 0));
    }
};

TTextBuffer TTextBuffer::fromFileBytes(QByteArray &&bytes, int threads, quint8 *breaks)
{
    TTextBuffer buffer;
    buffer.FBytes = std::move(bytes);
    buffer.FChunks.clear();
    const std::size_t wanted = std::size_t(std::max(threads, 1));
    // Parts of whole lines: every part but the first starts right behind an LF, so no part
    // parts a CR from its LF.
    auto partsOf = [&buffer, wanted] {
        const char *const begin = buffer.data();
        const qsizetype n = buffer.size();
        std::vector<qsizetype> bounds {0};
        for (std::size_t k = 1; k < wanted; ++k) {
            const qsizetype at = std::max(n / qsizetype(wanted) * qsizetype(k), bounds.back());
            const char *const lf = findByte(begin + at, begin + n, '\n');
            if (!lf || lf + 1 - begin == n) // the line behind the last LF is the last part's
                break;
            bounds.push_back(lf + 1 - begin);
        }
        bounds.push_back(n);
        return bounds;
    };
    std::vector<qsizetype> bounds = partsOf();
    std::size_t parts = bounds.size() - 1;
    std::vector<std::vector<TChunk>> indexed(parts);
    std::vector<TBreakCheck> checks(parts);
    onThreads(parts, [&](std::size_t part) {
        buffer.indexLines(bounds[part], bounds[part + 1], 0, indexed[part], checks[part]);
        checks[part].finish();
    });
    qsizetype lone = 0;
    quint8 kinds = 0;
    for (const TBreakCheck &check : checks) {
        lone += check.lone;
        kinds |= check.breaks();
    }
    if (breaks)
        *breaks = kinds;
    if (lone > 0) {
        const qsizetype size = buffer.size();
        buffer.FBytes.resize(size + lone);
        expandLoneBreaks(buffer.FBytes.data(), size, lone);
        bounds = partsOf();
        parts = bounds.size() - 1;
        indexed.assign(parts, {});
        onThreads(parts, [&](std::size_t part) {
            buffer.indexLines(bounds[part], bounds[part + 1], 0, indexed[part]);
        });
    }
    qsizetype lines = 0;
    for (const std::vector<TChunk> &chunks : indexed) {
        for (TChunk chunk : chunks) {
            chunk.firstLine += lines;
            buffer.FChunks.push_back(chunk);
        }
        if (!chunks.empty())
            lines += chunks.back().firstLine + chunks.back().lines;
    }
    buffer.recomputeWidest();
    return buffer;
}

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
    TBreakCheck unused;
    indexLines(from, to, firstLine, out, unused);
}

void TTextBuffer::indexLines(qsizetype from, qsizetype to, qsizetype firstLine,
                             std::vector<TChunk> &out, TBreakCheck &check) const
{
    TChunk chunk {from, firstLine, 0, 0};
    auto addLine = [&](qsizetype start, qsizetype columns) {
        if (chunk.lines >= kChunkLines || (chunk.lines > 0 && start - chunk.start >= kChunkBytes)) {
            out.push_back(chunk);
            chunk = TChunk {start, chunk.firstLine + chunk.lines, 0, 0};
        }
        chunk.widest = std::max(chunk.widest, columns);
        ++chunk.lines;
    };
    qsizetype lastStart = from;
    const qsizetype lastColumns = scanBlocks(
        data(), from, to, lastStart, 0,
        [&](qsizetype start, qsizetype columns, qsizetype) { addLine(start, columns); },
        [&check](const TBlockBits &bits, int bytes) { check.block(bits, bytes); });
    // The line behind the last LF counts at the end of the text (even empty); elsewhere to
    // stands right behind an LF.
    if (to == size())
        addLine(lastStart, lastColumns);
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
    return replaceNormalized(start, length,
                             TLineBreakNormalizer::isNormalized(bytes)
                                 ? QByteArray(bytes)
                                 : TLineBreakNormalizer::normalized(bytes));
}

TTextBuffer::TReplaced TTextBuffer::replaceWithCrLfBytes(qsizetype start, qsizetype length,
                                                         QByteArray &&bytes)
{
    Q_ASSERT(TLineBreakNormalizer::isNormalized(bytes));
    return replaceNormalized(start, length, std::move(bytes));
}

TTextBuffer::TReplaced TTextBuffer::replaceNormalized(qsizetype start, qsizetype length,
                                                      QByteArray &&inserted)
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
    done.inserted = std::move(inserted);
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
    if (!FTailKnown) {
        FTailStart = lineStart(lineCount() - 1);
        FTailColumns = columnsOf(data() + FTailStart, data() + from);
        FTailKnown = true;
    }
    // Only the last line grows and new lines follow it; nothing before it changes.
    TChunk *chunk = &FChunks.back();
    FTailColumns = scanLines(
        data(), from, size(), FTailStart, FTailColumns,
        [&](qsizetype, qsizetype columns, qsizetype lf) {
            chunk->widest = std::max(chunk->widest, columns);
            FWidest = std::max(FWidest, columns);
            const qsizetype start = lf + 1;
            if (chunk->lines >= kChunkLines || start - chunk->start >= kChunkBytes) {
                FChunks.push_back(TChunk {start, chunk->firstLine + chunk->lines, 1, 0});
                chunk = &FChunks.back();
            } else {
                ++chunk->lines;
            }
        });
    chunk->widest = std::max(chunk->widest, FTailColumns);
    FWidest = std::max(FWidest, chunk->widest);
}
