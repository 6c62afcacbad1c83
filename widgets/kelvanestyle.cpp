// SPDX-License-Identifier: GPL-3.0-or-later
#include "kelvanestyle.h"

#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QToolTip>
#include <QWidget>

namespace {

// A double chevron ">>" (or "v v" when vertical) on a 16 x 16 grid.
QIcon extensionArrows(bool vertical, const QColor &color)
{
    QPixmap image(16, 16);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(color, 1));
    // Each pass draws one chevron, its two arms meeting at the right. For offset 4 the upper arm
    // runs from (4, 4) to (7, 7) and the lower from (4, 11) to (7, 8), so the tip is two pixels
    // high.
    for (const int offset : {4, 8}) {
        for (int step = 0; step < 4; ++step) {
            const QPoint a(offset + step, 4 + step);
            const QPoint b(offset + step, 11 - step);
            if (vertical) {
                // Swapping x and y mirrors the arms across the diagonal, so the tips point down.
                painter.drawPoint(a.y(), a.x());
                painter.drawPoint(b.y(), b.x());
            } else {
                painter.drawPoint(a);
                painter.drawPoint(b);
            }
        }
    }
    // Painting must end before the icon takes the pixmap, which cannot be shared while a painter
    // is active on it.
    painter.end();
    return QIcon(image);
}

} // namespace

QIcon TKelvaneStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                  const QWidget *widget) const
{
    if (standardIcon == SP_ToolBarHorizontalExtensionButton
        || standardIcon == SP_ToolBarVerticalExtensionButton) {
        // Callers may pass no widget; the default palette then supplies the arrow color.
        const QPalette palette = widget ? widget->palette() : QPalette();
        return extensionArrows(standardIcon == SP_ToolBarVerticalExtensionButton,
                               palette.color(QPalette::ButtonText));
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

QFont msSansSerifFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    // A size in pixels, unlike one in points, does not grow with the screen's logical DPI.
    font.setPixelSize(11);
    return font;
}

void applyFlatTooltips()
{
    // Starting from the current palette keeps the roles not set below.
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, QColor(239, 233, 224));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(palette);
    QToolTip::setFont(msSansSerifFont());
}
