// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace TArtFixtures {

// Every byte once, in sixteen rows of sixteen codes; TAB, LF and CR act in place as they do
// in any document.
inline QByteArray allBytesInRows()
{
    QByteArray bytes;
    for (int code = 0; code < 256; ++code) {
        bytes += char(code);
        if (code % 16 == 15 && code != 255)
            bytes += "\r\n";
    }
    return bytes;
}

} // namespace TArtFixtures
