// SPDX-License-Identifier: GPL-3.0-or-later
#include "styleitem.h"

namespace {

// Code page 437: B0 light shade, B1 medium shade, B2 dark shade, DB full block.
constexpr char PlainLeft[] = "\xB0\xB1\xB2\xDB ";
constexpr char PlainRight[] = " \xDB\xB2\xB1\xB0";
constexpr char SelectedLeft[] = "\xDB\xB2\xB1\xB0 ";
constexpr char SelectedRight[] = " \xB0\xB1\xB2\xDB";

constexpr qsizetype MaxLeftAndName = 19;
constexpr qsizetype MaxText = 24;

} // namespace

QByteArray styleItemText(const QByteArray &name, bool selected)
{
    QByteArray text = QByteArray(selected ? SelectedLeft : PlainLeft) + name;
    text.truncate(MaxLeftAndName);
    text += selected ? SelectedRight : PlainRight;
    text.truncate(MaxText);
    return text;
}

int centredStart(int outerStart, int outerLength, int innerLength)
{
    return outerStart + (outerLength - innerLength) / 2;
}
