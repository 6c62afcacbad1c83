// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolbarimages.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QPixmap>
#include <QSvgRenderer>

#include <array>
#include <initializer_list>
#include <memory>

namespace {

// Renders the SVG picture when Qt asks for a size, at exactly that size: the pictures are
// drawn on a 16-pixel grid, so 16 and 32 pixels keep every edge on a pixel boundary, where
// letting QIcon scale one size would blur them. Nothing is read or drawn before it is shown,
// which keeps start-up short, and the picture is read once for all its sizes.
class TSvgIconEngine : public QIconEngine
{
public:
    TSvgIconEngine(QString resource, QList<QSize> sizes)
        : FResource(std::move(resource)), FSizes(std::move(sizes)),
          FRenderer(std::make_shared<std::unique_ptr<QSvgRenderer>>())
    {
    }

    QIconEngine *clone() const override { return new TSvgIconEngine(*this); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return FSizes; }
    QString key() const override { return QStringLiteral("kelvane-svg"); }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap image = pixmap(rect.size() * ratio, mode, state);
        image.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect.topLeft(), image);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        const QString cacheKey = QStringLiteral("%1@%2x%3:%4")
                                         .arg(FResource)
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(int(mode));
        QPixmap image;
        if (QPixmapCache::find(cacheKey, &image))
            return image;
        image = QPixmap(size);
        image.fill(Qt::transparent);
        if (!*FRenderer)
            *FRenderer = std::make_unique<QSvgRenderer>(FResource);
        if ((*FRenderer)->isValid()) {
            QPainter painter(&image);
            (*FRenderer)->render(&painter, QRectF(QPointF(), size));
        }
        if (mode == QIcon::Disabled || mode == QIcon::Selected) {
            QStyleOption option;
            image = QApplication::style()->generatedIconPixmap(mode, image, &option);
        }
        Q_UNUSED(state);
        QPixmapCache::insert(cacheKey, image);
        return image;
    }

private:
    QString FResource;
    QList<QSize> FSizes;
    // Shared by the copies Qt makes of the icon, and read on first use.
    std::shared_ptr<std::unique_ptr<QSvgRenderer>> FRenderer;
};

QIcon renderedIcon(const QString &resource, std::initializer_list<int> sizes)
{
    QList<QSize> available;
    for (const int size : sizes)
        available.append(QSize(size, size));
    return QIcon(new TSvgIconEngine(resource, available));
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
    // The window system is handed every size at once when the window is made; the large
    // ones cost milliseconds of start-up and the installed icon serves larger views.
    return renderedIcon(QStringLiteral(":/icons/kelvane.svg"), {16, 24, 32, 48, 64});
}
