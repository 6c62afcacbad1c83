// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

class TKelvane;

// Whether the main window really shows the display face: the font its text area gets is the
// face by name, and its pixels show the face's own glyphs. Shared by the tests that start
// main windows on a hostile or a crowded temporary folder.
namespace TInstanceProbe {

// Bytes put in the text area for the check: glyphs that only the display face draws this way,
// behind a few blanks, so that the caret at the start of the text does not cover them.
QByteArray probeText();

// True when the image holds, anywhere, the pixels of the display face's glyphs for the codes
// 0x01 and 0x02 side by side (ink: every pixel that is not the background color).
bool showsFaceGlyphs(const QImage &image, const QColor &background);

// Shows the window, puts probeText() in its text area and checks it. Returns "" when the face
// is drawn, else what was seen instead.
QString checkFaceIsDrawn(TKelvane &window);

} // namespace TInstanceProbe
