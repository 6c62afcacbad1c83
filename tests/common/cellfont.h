// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

// An 8 x 12 cell font of our own for exact pixel checks: a blank space, a full block and an
// "M" (which sets the cell width). Registered once per test program; its family, or "" when
// it could not be registered.
QString testCellFont();

// The cell font at its 12 pixels.
QFont cellFont(const QString &family);
