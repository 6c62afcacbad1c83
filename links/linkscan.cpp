// SPDX-License-Identifier: GPL-3.0-or-later
#include "linkscan.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Lower case of the ASCII letters only: the text is code page 437, where bytes above 0x7F
// are other letters and signs that must never match.
inline uchar asciiLower(uchar c)
{
    return c >= 'A' && c <= 'Z' ? uchar(c | 0x20) : c;
}

// True when the bytes at p are the lower-case pattern, letters compared in any case.
bool matchesFolded(const char *p, const char *pattern, qsizetype length)
{
    for (qsizetype k = 0; k < length; ++k) {
        if (asciiLower(uchar(p[k])) != uchar(pattern[k]))
            return false;
    }
    return true;
}

// Only "http://", "https://" and "www." start an address, so only 'h', 'H', 'w' and 'W' need
// a closer look. c | 0x20 is 'h' for exactly 'h' and 'H', and 'w' for exactly 'w' and 'W'.
inline bool mayStartAddress(uchar c)
{
    const uchar folded = c | 0x20;
    return folded == 'h' || folded == 'w';
}

#if defined(__SSE2__)
// Bit k set when byte k of the 16 at p may start an address.
inline unsigned candidateMask(const char *p)
{
    const __m128i bytes
        = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), _mm_set1_epi8(0x20));
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('h')),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('w')));
    return unsigned(_mm_movemask_epi8(hits));
}
#endif

// The position of the last byte before end that may start an address, or -1. A text without
// addresses is read whole by this, so it looks at 64 bytes a turn until it finds one.
qsizetype previousCandidate(const char *data, qsizetype end)
{
#if defined(__SSE2__)
    while (end >= 64) {
        const char *block = data + end - 64;
        const quint64 mask = quint64(candidateMask(block))
            | quint64(candidateMask(block + 16)) << 16 | quint64(candidateMask(block + 32)) << 32
            | quint64(candidateMask(block + 48)) << 48;
        if (mask)
            return end - 64 + 63 - qsizetype(__builtin_clzll(mask));
        end -= 64;
    }
    while (end >= 16) {
        if (const unsigned mask = candidateMask(data + end - 16))
            return end - 16 + 31 - qsizetype(__builtin_clz(mask));
        end -= 16;
    }
#endif
    while (end > 0) {
        --end;
        if (mayStartAddress(uchar(data[end])))
            return end;
    }
    return -1;
}

// The first space or CR in [from, to), or -1.
qsizetype firstEndMarker(const char *data, qsizetype from, qsizetype to)
{
    const char *end
        = std::find_if(data + from, data + to, [](char c) { return c == ' ' || c == '\r'; });
    return end == data + to ? -1 : end - data;
}

constexpr char kHttp[] = "http://";
constexpr qsizetype kHttpLength = 7;
constexpr char kHttps[] = "https://";
constexpr qsizetype kHttpsLength = 8;
constexpr char kWww[] = "www.";
constexpr qsizetype kWwwLength = 4;

// Whether "http://" or "https://" (any case) starts at p, with room bytes from p on.
bool startsWithScheme(const char *p, qsizetype room)
{
    return (room >= kHttpLength && matchesFolded(p, kHttp, kHttpLength))
        || (room >= kHttpsLength && matchesFolded(p, kHttps, kHttpsLength));
}

// Whether "http://" or "https://" (any case) ends right before at.
bool followsScheme(const char *data, qsizetype at)
{
    return (at >= kHttpLength && matchesFolded(data + at - kHttpLength, kHttp, kHttpLength))
        || (at >= kHttpsLength && matchesFolded(data + at - kHttpsLength, kHttps, kHttpsLength));
}

} // namespace

QList<QByteArrayView> scanHyperlinkViews(QByteArrayView text)
{
    const char *data = text.data();
    const qsizetype size = text.size();
    QList<QByteArrayView> links;
    // An address ends at the nearest space or CR at or after its start, or at the end of the
    // text. That marker is looked for only when an address is found, forward from it, and
    // only up to the start of the address found before (further on, the marker is known), so
    // no byte is looked at twice.
    qsizetype knownFrom = size;
    qsizetype knownEnd = size;
    qsizetype at = size;
    while (links.size() < kMaxHyperlinks && (at = previousCandidate(data, at)) >= 0) {
        const qsizetype room = size - at;
        const bool scheme = startsWithScheme(data + at, room);
        const bool www = !scheme && room >= kWwwLength && matchesFolded(data + at, kWww, kWwwLength)
            && !followsScheme(data, at);
        if (!scheme && !www)
            continue;
        const qsizetype marker = firstEndMarker(data, at, knownFrom);
        knownEnd = marker >= 0 ? marker : knownEnd;
        knownFrom = at;
        links.append(QByteArrayView(data + at, knownEnd - at));
    }
    std::reverse(links.begin(), links.end());
    return links;
}

QList<QByteArray> scanHyperlinks(QByteArrayView text)
{
    const QList<QByteArrayView> views = scanHyperlinkViews(text);
    QList<QByteArray> links;
    links.reserve(views.size());
    for (const QByteArrayView view : views)
        links.append(view.toByteArray());
    return links;
}

std::optional<TLinkSpan> hyperlinkAt(QByteArrayView line, qsizetype pos, qsizetype reach)
{
    const char *data = line.data();
    const qsizetype size = line.size();
    if (pos < 0 || pos >= size || data[pos] == ' ')
        return std::nullopt;
    // An address runs up to the next space, so one that holds pos starts behind the last
    // space before it; the first start from there on is the outer address.
    qsizetype from = std::max<qsizetype>(0, pos - reach);
    for (qsizetype at = pos; at > from; --at) {
        if (data[at - 1] == ' ') {
            from = at;
            break;
        }
    }
    for (qsizetype at = from; at <= pos; ++at) {
        if (!mayStartAddress(uchar(data[at])))
            continue;
        const qsizetype room = size - at;
        const bool scheme = startsWithScheme(data + at, room);
        if (!scheme
            && !(room >= kWwwLength && matchesFolded(data + at, kWww, kWwwLength)
                 && !followsScheme(data, at)))
            continue;
        const qsizetype limit = std::min(size, at + reach + 1);
        const char *end = std::find(data + at, data + limit, ' ');
        return TLinkSpan {at, end - data};
    }
    return std::nullopt;
}
