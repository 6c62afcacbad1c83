// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>

// The image list ilToolbar: eleven 16 x 16 pictures shared by the tool bar, the main menu,
// the recent files submenu and the link menu. The indexes are fixed; menus built at run time
// refer to them by number.
enum TToolbarImage : int {
    tiOpenFolder = 0,
    tiFloppyDisk = 1,
    tiFloppyDiskPlus = 2,
    tiReadOnly = 3, // the letters "ab" struck through
    tiCharacterSet = 4,
    tiExit = 5,
    tiGlobe = 6,
    tiInformation = 7,
    tiNfoDocument = 8, // recent .nfo and .diz files
    tiBlankPage = 9,
    tiNotepad = 10, // all other recent files
};

constexpr int ilToolbarCount = 11;

// The picture of an index, drawn for 1x and 2x screens; a null icon outside 0..10.
QIcon ilToolbar(int index);

// The 16 x 16 glyph of sbtEditStyles: three overlapping squares.
QIcon editStylesGlyph();

// The program icon, the window's and the desktop entry's.
QIcon kelvaneIcon();

// A picture drawn at build time at exactly that size (":/icons/NAME-N.rgba" for a square
// one, ":/icons/NAME-WxH.rgba" otherwise); a null image when the program lacks it.
QImage builtPicture(const QString &name, const QSize &size);

// The pictures of the style editor: the 16 x 16 glyphs of its buttons (undo has a picture of
// its own for its disabled state), its warning sign, the 32 x 32 glyph of the swap button and
// the 16 x 16 window icon.
enum class TEditorPicture { AddStyle, DeleteStyle, RestoreText, Undo, Warning, ChangeColors, Icon };
QIcon editorPicture(TEditorPicture picture);
