// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolbarimages.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <array>
#include <initializer_list>

namespace {

// The pictures are drawn on a 16-pixel grid, so rendering them at exactly 16 and 32 pixels
// keeps every edge on a pixel boundary; letting QIcon scale one size would blur them.
QIcon renderedIcon(const QString &resource, std::initializer_list<int> sizes)
{
    QSvgRenderer renderer(resource);
    QIcon icon;
    if (!renderer.isValid())
        return icon;
    for (const int size : sizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon ilToolbar(int index)
{
    static constexpr std::array<const char *, ilToolbarCount> kFiles = {
        "open.svg",  "save.svg",  "saveas.svg", "readonly.svg", "charset.svg", "exit.svg",
        "globe.svg", "about.svg", "nfodoc.svg", "new.svg",      "notepad.svg",
    };
    if (index < 0 || index >= ilToolbarCount)
        return QIcon();
    return renderedIcon(QStringLiteral(":/icons/") + QLatin1String(kFiles[size_t(index)]),
                        {16, 32});
}

QIcon editStylesGlyph()
{
    return renderedIcon(QStringLiteral(":/icons/editstyles.svg"), {16, 32});
}

QIcon kelvaneIcon()
{
    return renderedIcon(QStringLiteral(":/icons/kelvane.svg"), {16, 24, 32, 48, 64, 128, 256});
}
