// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <climits>

// Offsets of a document beyond 2 GiB handed to Qt interfaces that take an int: the nearest int.
inline int clampedInt(qsizetype value)
{
    return int(std::clamp<qsizetype>(value, INT_MIN, INT_MAX));
}
