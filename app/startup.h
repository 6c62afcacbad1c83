// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/mKelvane.h"

#include <memory>

// Start-up up to the message loop: the main window (its creation steps run, then it makes
// its two dialogs), then the file named on the command line, if any. A file that cannot be
// read is reported and the start-up text stays.
std::unique_ptr<TKelvane> startKelvane(const TKelvaneFolders &folders, const QString &file);

// Shows the window centred on its screen at the size it took from the settings, or maximized
// when the settings say so; restored, it comes back centred at that size.
void showCentred(TKelvane &window);
