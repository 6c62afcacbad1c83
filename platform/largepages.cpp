// SPDX-License-Identifier: GPL-3.0-or-later
#include "largepages.h"

#include <cstdint>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

void preferLargePages(void *begin, qsizetype size)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
    const std::uintptr_t from = (std::uintptr_t(begin) + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t to = (std::uintptr_t(begin) + std::uintptr_t(size)) & ~(kLargePage - 1);
    // Only a hint: a system without them (or a block on the heap it will not split) says no.
    if (size > 0 && to > from)
        (void)::madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#else
    Q_UNUSED(begin);
    Q_UNUSED(size);
#endif
}
