// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The private per-user folder for the font file and the instance counter: the session's
// runtime folder when it is set, ours alone and closed to others; else "<base>/kelvane-<uid>",
// created with mode 0700 and checked (a folder, not a link, owned by us, closed to others).
// Returns the path with a trailing "/". Throws TKelvaneError when no safe folder can be had.
QString privateTempFolder(const QString &runtimeDir, const QString &fallbackBase);

// The same for this process: $XDG_RUNTIME_DIR, else under /tmp.
QString privateTempFolder();
