// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace TBigArt {

// About 8 MiB of 80-column text art with LF-only line ends (so loading also normalizes),
// with a line holding a web address every thousand lines: more than a load takes at once.
inline QByteArray withLineFeeds()
{
    QByteArray line;
    for (int i = 0; i < 79; ++i)
        line += "\xDB\xB2\xB1\xB0 \xC4\xCD\x41"[i % 8];
    line += '\n';
    QByteArray art;
    art.reserve(8 << 20);
    for (int i = 0; art.size() < (8 << 20); ++i)
        art += i % 1000 == 999 ? QByteArray("visit www.example.org\n") : line;
    return art;
}

// The same as the document holds it: CR LF between lines.
inline QByteArray asHeld()
{
    return withLineFeeds().replace("\n", "\r\n");
}

} // namespace TBigArt
