// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "styles/colorstyle.h"

#include <QByteArray>
#include <QColor>
#include <QList>

// Style files written by hand for the tests of the style lists and the style editor.
namespace TStyleFiles {

const QColor Yellow(255, 255, 0);
const QColor Navy(0, 0, 128);

// Every kind of section a user may write: a short name, one of exactly 14 characters and one
// of 20, missing keys, a value in hexadecimal with each prefix, a name in mixed letter case.
// The first style is yellow on navy.
const QByteArray Mixed = QByteArrayLiteral("[abc]\r\nFG=65535\r\nBG=8388608\r\n"
                                           "[exactly14chars]\r\nFG=255\r\nBG=65280\r\n"
                                           "[twenty characters!!!]\r\nFG=16777215\r\nBG=1\r\n"
                                           "[no fg]\r\nBG=8421504\r\n"
                                           "[no bg]\r\nFG=16711680\r\n"
                                           "[hex red]\r\nFG=0x0000FF\r\nBG=$404040\r\n"
                                           "[MiXeD CaSe]\r\nFG=128\r\nBG=32768\r\n");

// Mixed as the lists hold it: names cut or filled up to 14 characters, in file order.
const QList<TColorStyle> MixedStyles = {
    {"abc           ", 65535, 8388608}, {"exactly14chars", 255, 65280},
    {"twenty charact", 16777215, 1},    {"no fg         ", 12632256, 8421504},
    {"no bg         ", 16711680, 0},    {"hex red       ", 255, 4210752},
    {"MiXeD CaSe    ", 128, 32768},
};

} // namespace TStyleFiles
