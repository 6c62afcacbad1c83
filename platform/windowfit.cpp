// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowfit.h"

#include <algorithm>

namespace {

// One axis: the outer start and length within the available [first, first + room).
struct TSpan
{
    int start;
    int length;
};

TSpan fitted(int start, int wanted, int least, int first, int room)
{
    const int length = std::max(least, std::min(wanted, room));
    // Moved back as far as the end needs, but never before the area's start.
    start = std::max(first, std::min(start, first + room - length));
    return {start, length};
}

} // namespace

QRect fittedWindowGeometry(const QRect &frame, const QMargins &margins, QSize wanted, QSize minimum,
                           const QRect &available)
{
    const int extraWidth = margins.left() + margins.right();
    const int extraHeight = margins.top() + margins.bottom();
    const TSpan x = fitted(frame.x(), wanted.width() + extraWidth, minimum.width() + extraWidth,
                           available.x(), available.width());
    const TSpan y = fitted(frame.y(), wanted.height() + extraHeight, minimum.height() + extraHeight,
                           available.y(), available.height());
    return QRect(x.start + margins.left(), y.start + margins.top(), x.length - extraWidth,
                 y.length - extraHeight);
}
