// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// The text the text area shows before any document is opened: a framed code page 437
// banner with the program's name in block letters and a line pointing to its web page.
// Twelve lines of 78 bytes, joined by CR LF, without a break after the last line.
QByteArray startupText();
