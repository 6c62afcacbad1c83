// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QColor>
#include <QtGlobal>

// Color values are stored as 0x00BBGGRR: red in the low byte, then green, then blue.
constexpr qint32 DefaultStyleForeground = 12632256; // 0xC0C0C0, silver
constexpr qint32 DefaultStyleBackground = 0; // black

// What a style list shows of a name: a style's name is cut or filled up with spaces to this.
constexpr qsizetype StyleNameLength = 14;

// One color style: a named pair of colors, a plain value.
struct TColorStyle
{
    QByteArray Name; // code page 437 bytes; in a loaded list always exactly StyleNameLength
    qint32 Foreground = DefaultStyleForeground; // the text
    qint32 Background = DefaultStyleBackground; // behind the text

    friend bool operator==(const TColorStyle &, const TColorStyle &) = default;
};

// The color of a stored value. Only the three low bytes count: a style file may hold any
// 32-bit number, and a nonzero high byte changes nothing on the screen.
inline QColor colorFromValue(qint32 value)
{
    const quint32 bits = quint32(value);
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

// The stored value of a color (its alpha is dropped); the high byte is always 0.
inline qint32 colorValue(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return qint32(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16));
}
