// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// The bytes a style list shows for one style: the name between two frames of shade and block
// characters, which are mirrored for the selected item, so the selection shows even though
// every item is drawn in its own style's colors. 24 bytes for a 14-byte name; a longer name
// is cut so that the text stays within 24.
QByteArray styleItemText(const QByteArray &name, bool selected);

// Where a piece of innerLength starts when centered in one of outerLength at outerStart. The
// halving truncates toward zero, also when the piece is the larger: a text 3 pixels wider
// than its item starts 1 pixel before it, not 2.
int centredStart(int outerStart, int outerLength, int innerLength);
