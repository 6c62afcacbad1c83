// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/mKelvane.h"

#include <memory>

class TNFOAbout;
class TColorEditor;

// The three windows of a running program; they live until the program ends.
struct TKelvaneWindows
{
    std::unique_ptr<TKelvane> kelvane;
    std::unique_ptr<TNFOAbout> about;
    std::unique_ptr<TColorEditor> colorEditor;

    TKelvaneWindows();
    TKelvaneWindows(TKelvaneWindows &&) noexcept;
    ~TKelvaneWindows();
};

// Start-up up to the message loop: the main window (its creation handler runs the first
// steps), the About dialog, the style editor, then the file named on the command line, if
// any. A file that cannot be read is reported and the start-up text stays.
TKelvaneWindows startKelvane(const TKelvaneFolders &folders, const QString &file);
