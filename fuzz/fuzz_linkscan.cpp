// SPDX-License-Identifier: GPL-3.0-or-later
// The web-address scan on any document bytes, beside a plain reading of its rule.
#include "fuzzsupport.h"

#include "links/linkscan.h"

namespace {

bool startsWithFolded(QByteArrayView text, qsizetype at, QByteArrayView lowerPattern)
{
    if (text.size() - at < lowerPattern.size())
        return false;
    for (qsizetype k = 0; k < lowerPattern.size(); ++k) {
        char c = text[at + k];
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
        if (c != lowerPattern[k])
            return false;
    }
    return true;
}

// The rule read plainly, front to back: an address starts at "http://", at "https://" or at a
// "www." that follows neither, and runs to the next space or CR or the end. The last nine count.
QList<QByteArray> addressesOf(QByteArrayView text)
{
    QList<QByteArray> found;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const bool scheme
            = startsWithFolded(text, at, "http://") || startsWithFolded(text, at, "https://");
        const bool www = startsWithFolded(text, at, "www.")
            && !(at >= 7 && startsWithFolded(text, at - 7, "http://"))
            && !(at >= 8 && startsWithFolded(text, at - 8, "https://"));
        if (!scheme && !www)
            continue;
        qsizetype end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != '\r')
            ++end;
        found.append(text.sliced(at, end - at).toByteArray());
    }
    if (found.size() > kMaxHyperlinks)
        found = found.last(kMaxHyperlinks);
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A copy of its own size, so that a read past the end is one past the heap block.
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> links = scanHyperlinks(text);

    FUZZ_CHECK(links.size() <= kMaxHyperlinks);
    qsizetype from = 0; // each address stands behind the start of the one before
    for (const QByteArray &link : links) {
        FUZZ_CHECK2(startsWithFolded(link, 0, "http://") || startsWithFolded(link, 0, "https://")
                        || startsWithFolded(link, 0, "www."),
                    shownBytes(link));
        FUZZ_CHECK(!link.contains(' ') && !link.contains('\r'));
        const qsizetype at = text.indexOf(link, from);
        FUZZ_CHECK2(at >= 0, shownBytes(link));
        from = at + 1;
    }
    FUZZ_CHECK2(links == addressesOf(text), shownBytes(text));
    return 0;
}
