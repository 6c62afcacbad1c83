// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the display font lands.
#include "nfofont.h"

void installNfoFont(const QString &, const QString &, const QString &, bool &counted)
{
    counted = true;
}
bool registerNfoFont(const QString &) { return false; }
void unregisterNfoFont() { }
bool releaseNfoFont(const QString &, const QString &) { return true; }
