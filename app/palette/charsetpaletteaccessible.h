// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Makes screen readers see the character palette as a popup menu whose items are menu items
// named by their captions, the highlighted one having the focus. Installed once, by the first
// palette made; later calls do nothing.
void installCharsetPaletteAccessibility();
