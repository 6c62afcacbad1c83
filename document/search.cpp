// SPDX-License-Identifier: GPL-3.0-or-later
#include "search.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::array<uchar, 256> kFolded = [] {
    std::array<uchar, 256> folded {};
    for (int byte = 0; byte < 256; ++byte)
        folded[byte] = byte >= 'A' && byte <= 'Z' ? uchar(byte + ('a' - 'A')) : uchar(byte);
    return folded;
}();

uchar otherCase(uchar byte)
{
    if (byte >= 'a' && byte <= 'z')
        return uchar(byte - ('a' - 'A'));
    if (byte >= 'A' && byte <= 'Z')
        return uchar(byte + ('a' - 'A'));
    return byte;
}

// The needle with what the scan compares: its first and last bytes in both case forms (the
// same twice when case counts or the byte is not a letter), and the folded needle.
class TNeedle
{
public:
    TNeedle(QByteArrayView needle, bool caseInsensitive)
        : FBytes(reinterpret_cast<const uchar *>(needle.data())), FSize(needle.size()),
          FCaseInsensitive(caseInsensitive)
    {
        const uchar first = FBytes[0];
        const uchar last = FBytes[FSize - 1];
        FFirst = {first, caseInsensitive ? otherCase(first) : first};
        FLast = {last, caseInsensitive ? otherCase(last) : last};
        if (caseInsensitive) {
            FFoldedStore.resize(FSize);
            for (qsizetype i = 0; i < FSize; ++i)
                FFoldedStore[i] = char(kFolded[FBytes[i]]);
            FFolded = reinterpret_cast<const uchar *>(FFoldedStore.constData());
        }
    }

    qsizetype size() const { return FSize; }

    bool isFirst(uchar byte) const { return byte == FFirst[0] || byte == FFirst[1]; }

    // The whole needle at p (whose first and last bytes may already have been seen).
    bool matchesAt(const uchar *p) const
    {
        if (!FCaseInsensitive)
            return std::memcmp(p, FBytes, std::size_t(FSize)) == 0;
        for (qsizetype i = 0; i < FSize; ++i) {
            if (kFolded[p[i]] != FFolded[i])
                return false;
        }
        return true;
    }

#if defined(__SSE2__)
    // One bit for each of the 16 places from p where the first and last bytes agree.
    unsigned candidates(const uchar *p) const
    {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + FSize - 1));
        const __m128i firstSeen
            = _mm_or_si128(_mm_cmpeq_epi8(head, _mm_set1_epi8(char(FFirst[0]))),
                           _mm_cmpeq_epi8(head, _mm_set1_epi8(char(FFirst[1]))));
        const __m128i lastSeen = _mm_or_si128(_mm_cmpeq_epi8(tail, _mm_set1_epi8(char(FLast[0]))),
                                              _mm_cmpeq_epi8(tail, _mm_set1_epi8(char(FLast[1]))));
        return unsigned(_mm_movemask_epi8(_mm_and_si128(firstSeen, lastSeen)));
    }
#endif

private:
    const uchar *FBytes;
    qsizetype FSize;
    bool FCaseInsensitive;
    std::array<uchar, 2> FFirst {};
    std::array<uchar, 2> FLast {};
    QByteArray FFoldedStore;
    const uchar *FFolded = nullptr;
};

// The first match starting in [from, last].
qsizetype findForward(const uchar *text, const TNeedle &needle, qsizetype from, qsizetype last)
{
    qsizetype i = from;
#if defined(__SSE2__)
    // 16 starts at a time while both loads stay inside the text.
    for (; i + 15 <= last; i += 16) {
        for (unsigned bits = needle.candidates(text + i); bits; bits &= bits - 1) {
            const qsizetype at = i + __builtin_ctz(bits);
            if (needle.matchesAt(text + at))
                return at;
        }
    }
#endif
    for (; i <= last; ++i) {
        if (needle.isFirst(text[i]) && needle.matchesAt(text + i))
            return i;
    }
    return -1;
}

// The last match starting in [0, high].
qsizetype findBackward(const uchar *text, const TNeedle &needle, qsizetype high)
{
    qsizetype i = high;
#if defined(__SSE2__)
    for (; i >= 15; i -= 16) {
        const qsizetype base = i - 15;
        for (unsigned bits = needle.candidates(text + base); bits;) {
            const int bit = 31 - __builtin_clz(bits);
            if (needle.matchesAt(text + base + bit))
                return base + bit;
            bits &= ~(1u << bit);
        }
    }
#endif
    for (; i >= 0; --i) {
        if (needle.isFirst(text[i]) && needle.matchesAt(text + i))
            return i;
    }
    return -1;
}

} // namespace

qsizetype findBytes(QByteArrayView text, QByteArrayView needle, qsizetype from,
                    TDirection direction, bool asciiCaseInsensitive)
{
    if (needle.isEmpty() || needle.size() > text.size())
        return -1;
    const TNeedle compared(needle, asciiCaseInsensitive);
    const auto *bytes = reinterpret_cast<const uchar *>(text.data());
    const qsizetype last = text.size() - needle.size(); // the last place a match can start
    if (direction == TDirection::Forward)
        return findForward(bytes, compared, std::max<qsizetype>(from, 0), last);
    const qsizetype high = std::min(from - 1, last);
    return high < 0 ? -1 : findBackward(bytes, compared, high);
}

TSliceSearch::TSliceSearch(QByteArrayView needle, qsizetype from, TDirection direction,
                           bool asciiCaseInsensitive, qsizetype textSize)
    : FNeedle(needle.toByteArray()), FDirection(direction), FCaseInsensitive(asciiCaseInsensitive),
      FSize(textSize), FFrom(std::clamp<qsizetype>(from, 0, textSize))
{
    if (FNeedle.isEmpty() || FNeedle.size() > FSize) {
        FDone = true;
        return;
    }
    // The places a match can start: [0, starts). The first lap goes from the start point to
    // the end the search heads for, the second from the other end back to the start point.
    const qsizetype starts = FSize - FNeedle.size() + 1;
    if (FDirection == TDirection::Forward) {
        FLow = std::min(FFrom, starts);
        FHigh = starts;
    } else {
        FLow = 0;
        FHigh = std::min(FFrom, starts);
    }
}

void TSliceSearch::nextLap()
{
    if (FWrapped) {
        FDone = true;
        return;
    }
    FWrapped = true;
    const qsizetype starts = FSize - FNeedle.size() + 1;
    if (FDirection == TDirection::Forward) {
        FLow = 0;
        FHigh = std::min(FFrom, starts);
    } else {
        FLow = std::min(FFrom, starts);
        FHigh = starts;
    }
}

bool TSliceSearch::step(QByteArrayView text, qsizetype sliceBytes)
{
    if (FDone)
        return true;
    if (text.size() < FSize) {
        // The text was replaced by a shorter one: nothing left to find in it.
        FDone = true;
        return true;
    }
    const qsizetype slice = std::max<qsizetype>(sliceBytes, 1);
    const qsizetype tail = FNeedle.size() - 1;
    while (FLow >= FHigh) {
        nextLap();
        if (FDone)
            return true;
    }
    if (FDirection == TDirection::Forward) {
        const qsizetype high = std::min(FHigh, FLow + slice);
        const qsizetype found = findBytes(text.sliced(FLow, high - FLow + tail), FNeedle, 0,
                                          TDirection::Forward, FCaseInsensitive);
        if (found >= 0) {
            FMatch = FLow + found;
            FDone = true;
            return true;
        }
        FLow = high;
    } else {
        const qsizetype low = std::max(FLow, FHigh - slice);
        const QByteArrayView part = text.sliced(low, FHigh - low + tail);
        const qsizetype found
            = findBytes(part, FNeedle, part.size(), TDirection::Backward, FCaseInsensitive);
        if (found >= 0) {
            FMatch = low + found;
            FDone = true;
            return true;
        }
        FHigh = low;
    }
    if (FLow >= FHigh && FWrapped)
        FDone = true;
    return FDone;
}
