// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// Where a window goes when it is sized to show its contents: its inside (the part the program
// draws, without the frame the desktop puts around it) becomes `wanted`, but the window with
// its frame never gets larger than the available area of its screen (the inside is cut to
// fit, down to `minimum`), and it moves only as far as it must to lie in that area, so its
// top-left corner stays on the screen.
//
// frame: the window's outer rectangle now, frame included; margins: how far the frame reaches
// around the inside. Returns the inside's new rectangle, as QWidget::setGeometry() takes it.
QRect fittedWindowGeometry(const QRect &frame, const QMargins &margins, QSize wanted, QSize minimum,
                           const QRect &available);
