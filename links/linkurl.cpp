// SPDX-License-Identifier: GPL-3.0-or-later
#include "linkurl.h"

#include <QString>

#include <algorithm>

namespace {

bool startsWithFolded(const QByteArray &bytes, const char *lowerPrefix)
{
    return bytes.startsWith(QByteArrayView(lowerPrefix)) || bytes.toLower().startsWith(lowerPrefix);
}

// Printable ASCII only. Control bytes have no place in an address. Bytes above 0x7F are
// refused rather than carried over: in code page 437 they are accented letters and line and
// block pictures. As Unicode they would turn a host into an internationalized one that can
// pass for another, and in a path they are mostly the frame of the text art that follows an
// address without a space between; neither is what the reader was shown as an address.
bool isPrintableAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return uchar(c) > 0x20 && uchar(c) < 0x7F; });
}

} // namespace

std::optional<QUrl> linkUrl(const QByteArray &link)
{
    if (link.isEmpty() || link.size() > kMaxLinkUrlLength || !isPrintableAscii(link))
        return std::nullopt;
    QByteArray address = link;
    if (startsWithFolded(address, "www."))
        address.prepend("http://");
    else if (!startsWithFolded(address, "http://") && !startsWithFolded(address, "https://"))
        return std::nullopt;
    if (address.size() > kMaxLinkUrlLength)
        return std::nullopt;

    // Strict: a stray "%", a backslash, quotes, angle brackets and the like make it invalid
    // instead of being mended into something the text did not say.
    const QUrl url(QString::fromLatin1(address), QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty() || !url.userInfo().isEmpty())
        return std::nullopt;
    return url;
}
