// SPDX-License-Identifier: GPL-3.0-or-later
#include "startuptext.h"

#include <QByteArrayList>

#include <array>
#include <string_view>

namespace {

constexpr int kWidth = 78; // bytes per line, frame included
constexpr int kInner = kWidth - 2;

constexpr char kFullBlock = char(0xDB);
constexpr char kLightShade = char(0xB0);

// "KELVANE" in block letters: '#' is a stroke, drawn as full blocks; the cell left of each
// run of strokes gets a light shade, which reads as the letters' shadow.
constexpr std::array<std::string_view, 6> kLetters = {
    "##   ##   ######   ##       ##    ##    ###     ##   ##   ######",
    "##  ##    ##       ##       ##    ##   ## ##    ###  ##   ##    ",
    "#####     ####     ##       ##    ##  ##   ##   #### ##   ####  ",
    "## ##     ##       ##        ##  ##   #######   ## ####   ##    ",
    "##  ##    ##       ##         ####    ##   ##   ##  ###   ##    ",
    "##   ##   ######   ######      ##     ##   ##   ##   ##   ######",
};

constexpr std::string_view kInvitation
    = "For news and further information, visit the Ostreva Kelvane web page.";

QByteArray edgeLine(char left, char fill, char right)
{
    return left + QByteArray(kInner, fill) + right;
}

// Text between the side edges, padded with spaces; leftMargin spaces come first.
QByteArray framedLine(const QByteArray &text, int leftMargin)
{
    QByteArray inner = QByteArray(leftMargin, ' ') + text;
    inner = inner.leftJustified(kInner, ' ', true);
    return char(0xB3) + inner + char(0xB3);
}

// One row of the letters, one column wider than the pattern: the first column holds the
// shade of strokes that start the row.
QByteArray blockLetterRow(std::string_view pattern)
{
    QByteArray row(qsizetype(pattern.size()) + 1, ' ');
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '#')
            continue;
        row[qsizetype(i) + 1] = kFullBlock;
        if (row[qsizetype(i)] != kFullBlock)
            row[qsizetype(i)] = kLightShade;
    }
    return row;
}

} // namespace

QByteArray startupText()
{
    const int letterMargin = (kInner - int(kLetters[0].size()) - 1) / 2;

    QByteArrayList lines;
    lines << edgeLine(char(0xDA), char(0xC4), char(0xBF));
    lines << framedLine(QByteArray(), 0);
    for (const std::string_view pattern : kLetters)
        lines << framedLine(blockLetterRow(pattern), letterMargin);
    lines << framedLine(QByteArray(), 0);
    lines << edgeLine(char(0xC3), char(0xC4), char(0xB4));
    lines << framedLine(QByteArray(kInvitation.data(), qsizetype(kInvitation.size())),
                        (kInner - int(kInvitation.size())) / 2);
    lines << edgeLine(char(0xD4), char(0xCD), char(0xBE));
    return lines.join("\r\n");
}
