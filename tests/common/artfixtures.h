// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/textencoding.h"

#include <QByteArray>
#include <QString>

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

// Code page 437 art as a program that read it as Windows-1252 saved it: each byte through
// that table (a byte it leaves undefined as the control code of its number, as lenient readers
// do) and written as UTF-8, so that blocks come out as ÜÛßÝ and shades as °±².
inline QByteArray misreadAsUtf8(const QByteArray &cp437)
{
    QString text;
    for (const char c : cp437) {
        text += uchar(c) < 0x80
            ? QChar(c)
            : QChar(TEncodingText::toChar(TTextEncoding::Windows1252, uchar(c)));
    }
    return text.toUtf8();
}

} // namespace TArtFixtures
