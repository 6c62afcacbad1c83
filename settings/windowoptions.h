// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The section "Options" of the settings file: what the main window keeps from one run to the
// next. Its position is not kept; the window opens centred at every start.
struct TWindowOptions
{
    int width = 640; // outer size; the window applies its own minimum size
    int height = 460;
    bool maximized = false; // width and height are then the size it restores to
    int lastStyle = 0; // index in the style list; -1 or any index outside it: no style
    bool invert = false;
    bool readOnly = true;
    // The text area's zoom (key "Zoom"), 1 to kMaxZoom; a stored number outside that reads as
    // the nearest of them. Other programs reading the file pass over the key.
    static constexpr int kMaxZoom = 4;
    int zoom = 1;
    // Whether every opened document sizes the window to its text (key "FitOnOpen"); off, the
    // stored size stands.
    bool fitOnOpen = false;
};

// Reads the options from the settings file (kelvane.ini with its full path). Never fails: a
// missing file, key or a value that is not an integer by the profile rules ("true", "yes")
// gives the default above.
TWindowOptions readWindowOptions(const QString &settingsFile);

// Writes LastStyle, Invert, ReadOnly, Maximized and then, only when not maximized, Width and
// Height, each straight to the file. A maximized window leaves the size of an earlier run in
// the file. Zoom and then FitOnOpen come last, each only when it is not its default or the
// file has the key already: a file of someone who never uses them keeps just the keys above. A
// failed write throws TFileError naming the file; the keys after it are not written.
void writeWindowOptions(const QString &settingsFile, const TWindowOptions &options);
