// SPDX-License-Identifier: GPL-3.0-or-later
#include "linebreaks.h"

#include <QtAlgorithms>
#include <QtEndian>

#include <algorithm>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr quint64 kOnes = 0x0101010101010101ULL;
constexpr quint64 kLow7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr quint64 kCRs = quint64('\r') * kOnes;
constexpr quint64 kLFs = quint64('\n') * kOnes;

// 0x80 in every byte of the word that equals the byte repeated in pattern, 0 elsewhere
// (exact: no false hits from carries between bytes).
inline quint64 equalBytes(quint64 word, quint64 pattern)
{
    const quint64 v = word ^ pattern;
    return ~(((v & kLow7) + kLow7) | v | kLow7);
}

// Skips whole 8-byte words in which every CR is directly followed by LF and every LF is
// directly preceded by CR. The result never stands between the CR and the LF of a pair.
// p must not stand between the CR and the LF of a pair. A pair passed over is noted in breaks.
const char *skipWellFormed(const char *p, const char *end, quint8 &breaks)
{
    quint64 carry = 0; // 0x80 when the byte before p is a CR (its LF must come first)
    while (end - p >= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        word = qFromLittleEndian(word); // byte order = memory order, low byte first
        const quint64 cr = equalBytes(word, kCRs);
        const quint64 lf = equalBytes(word, kLFs);
        if (((cr << 8) | carry) != lf)
            break;
        if (lf)
            breaks |= TLineBreakNormalizer::kPair;
        carry = cr >> 56;
        p += 8;
    }
    return carry ? p - 1 : p;
}

#if defined(__SSE2__)
// A block of 64 bytes in four registers (written out, as loops over them stay loops).
struct TBlock
{
    __m128i v0, v1, v2, v3;

    explicit TBlock(const char *p)
        : v0(load(p)), v1(load(p + 16)), v2(load(p + 32)), v3(load(p + 48))
    { }
    static __m128i load(const char *p)
    {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    }
    static quint64 bitsOf(__m128i equal) { return quint64(quint32(_mm_movemask_epi8(equal))); }
    // Bit i set where byte i equals the byte in every lane of pattern.
    quint64 matches(__m128i pattern) const
    {
        return bitsOf(_mm_cmpeq_epi8(v0, pattern)) | bitsOf(_mm_cmpeq_epi8(v1, pattern)) << 16
            | bitsOf(_mm_cmpeq_epi8(v2, pattern)) << 32 | bitsOf(_mm_cmpeq_epi8(v3, pattern)) << 48;
    }
    void storeTo(char *o) const
    {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o), v0);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 16), v1);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 32), v2);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 48), v3);
    }
};

// Copies [from, to) to o, and returns the end of the copy in o. A line's worth goes in
// 16-byte moves, which may read up to 15 bytes behind to and write up to 15 bytes behind the
// copy: callers leave that room. Long runs (text whose breaks needed nothing) go to memcpy.
inline char *copyRun(char *o, const char *from, const char *to)
{
    char *const stop = o + (to - from);
    if (to - from >= 256) {
        std::memcpy(o, from, std::size_t(to - from));
        return stop;
    }
    for (; o < stop; o += 16, from += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o),
                         _mm_loadu_si128(reinterpret_cast<const __m128i *>(from)));
    return stop;
}

// How far behind a block's start the block loop may read, and write behind its output.
constexpr qsizetype kBlockReach = 128;

// Goes through [p, end) 64 bytes at a time and fixes the lone breaks it meets, putting
// [run, each break] into out. Returns where it stopped (less than kBlockReach bytes before
// the end), never between the CR and the LF of a pair. The kinds of break met go into breaks.
const char *fixBlocks(const char *p, const char *end, const char *&run, QByteArray &out,
                      quint8 &breaks)
{
    if (end - p < kBlockReach)
        return p;
    // Room for the worst case (every byte a lone break) lets the bytes go straight into
    // place: a line of text then costs a few moves, not two appends with their checks.
    const qsizetype start = out.size();
    const qsizetype worst = start + 2 * (end - run) + kBlockReach;
    if (worst > out.capacity())
        out.reserve(std::max(worst, out.capacity() + out.capacity() / 8));
    out.resize(worst); // the new bytes are not filled in
    char *o = out.data() + start;

    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lfs = _mm_set1_epi8('\n');
    quint64 crBefore = 0; // 1 when p[-1] is a CR whose partner is not known yet
    // The LFs of pairs, and the lone LFs of the usual blocks: told in breaks at the end.
    quint64 pairs = 0;
    quint64 loneLFs = 0;
    for (; end - p >= kBlockReach; p += 64) {
        const TBlock block(p);
        const quint64 cr = block.matches(crs); // bit i stands for p[i]
        const quint64 lf = block.matches(lfs);
        // The usual block of text with lone LFs: no CR and at most one LF, as lines of art
        // are longer than a block. It is copied whole, without a branch on the LF: a CR goes
        // where the LF was, and the rest of the block one byte further on (with no LF, both
        // land behind the block, where the next one overwrites them). A block without breaks
        // is copied so only while copying (run == p): in text of CR LF pairs, where nothing
        // is copied until the end, it is left to that one long copy.
        const bool lonesOnly = ((cr | crBefore | (lf & (lf - 1))) == 0) & ((lf != 0) | (run == p));
        if (lonesOnly) {
            o = copyRun(o, run, p);
            block.storeTo(o);
            const qsizetype at = qCountTrailingZeroBits(lf); // 64 without an LF
            o[at] = '\r';
            TBlock(p + at).storeTo(o + at + 1);
            o += 64 + (lf != 0);
            run = p + 64;
            loneLFs |= lf;
            continue;
        }
        const quint64 pairedLF = (cr << 1) | crBefore;
        pairs |= pairedLF & lf;
        if (pairedLF != lf) {
            if (crBefore && !(lf & 1)) { // the CR at p[-1] stands alone
                breaks |= TLineBreakNormalizer::kLoneCR;
                o = copyRun(o, run, p);
                *o++ = '\n';
                run = p;
            }
            // The last byte's CR is decided with the next block.
            quint64 lone = (lf & ~pairedLF) | (cr & ~(lf >> 1) & ~(quint64(1) << 63));
            while (lone) {
                const char *q = p + qCountTrailingZeroBits(lone);
                lone &= lone - 1;
                if (*q == '\n') {
                    breaks |= TLineBreakNormalizer::kLoneLF;
                    o = copyRun(o, run, q);
                    *o++ = '\r';
                    *o++ = '\n';
                } else {
                    breaks |= TLineBreakNormalizer::kLoneCR;
                    o = copyRun(o, run, q + 1);
                    *o++ = '\n';
                }
                run = q + 1;
            }
        }
        crBefore = cr >> 63;
    }
    out.resize(o - out.constData());
    breaks |= (pairs != 0 ? TLineBreakNormalizer::kPair : 0)
        | (loneLFs != 0 ? TLineBreakNormalizer::kLoneLF : 0);
    return crBefore ? p - 1 : p;
}
#endif

// The bytes checked one by one after a word with a lone break; enough to pass it.
constexpr qsizetype kSlowWindow = 16;

} // namespace

void TLineBreakNormalizer::feed(QByteArrayView piece, QByteArray &out)
{
    const char *p = piece.data();
    const char *const end = p + piece.size();
    if (p == end)
        return;
    if (FPendingCR) {
        FPendingCR = false;
        out.append("\r\n", 2);
        FBreaks |= *p == '\n' ? kPair : kLoneCR;
        if (*p == '\n')
            ++p;
    }
    const char *run = p; // first byte not yet copied to out
#if defined(__SSE2__)
    p = fixBlocks(p, end, run, out, FBreaks);
#endif
    while (p < end) {
        p = skipWellFormed(p, end, FBreaks);
        if (p == end)
            break;
        const char *const stop = end - p > kSlowWindow ? p + kSlowWindow : end;
        while (p < stop) {
            const char c = *p;
            if (c == '\r') {
                if (p + 1 == end) { // the LF may start the next piece
                    out.append(run, p - run);
                    run = end;
                    FPendingCR = true;
                    p = end;
                } else if (p[1] == '\n') {
                    FBreaks |= kPair;
                    p += 2;
                } else {
                    FBreaks |= kLoneCR;
                    out.append(run, p + 1 - run);
                    out.append('\n');
                    run = ++p;
                }
            } else if (c == '\n') { // an LF behind a CR was stepped over with it
                FBreaks |= kLoneLF;
                out.append(run, p - run);
                out.append("\r\n", 2);
                run = ++p;
            } else {
                ++p;
            }
        }
    }
    if (run < end)
        out.append(run, end - run);
}

void TLineBreakNormalizer::finish(QByteArray &out)
{
    if (FPendingCR) {
        FPendingCR = false;
        FBreaks |= kLoneCR;
        out.append("\r\n", 2);
    }
}

QByteArray TLineBreakNormalizer::normalized(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + 2);
    TLineBreakNormalizer normalizer;
    normalizer.feed(bytes, out);
    normalizer.finish(out);
    return out;
}

bool TLineBreakNormalizer::isNormalized(QByteArrayView bytes)
{
    const char *const begin = bytes.data();
    const char *const end = begin + bytes.size();
    quint8 breaks = 0;
    for (const char *p = skipWellFormed(begin, end, breaks); p < end; ++p) {
        if (*p == '\r' && (p + 1 == end || p[1] != '\n'))
            return false;
        if (*p == '\n' && (p == begin || p[-1] != '\r'))
            return false;
    }
    return true;
}
