// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Asks the system to back the block, not touched yet, with large pages (2 MiB on x86-64)
// where it can. A big file read into fresh memory otherwise takes one page fault per 4 KiB,
// which costs more than reading the bytes. Only the whole large pages inside the block are
// asked for; the block works the same when the system gives none.
void preferLargePages(void *begin, qsizetype size);
