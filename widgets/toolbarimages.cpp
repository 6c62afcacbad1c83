// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolbarimages.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QResource>
#include <QStyle>
#include <QStyleOption>

#include <array>
#include <initializer_list>

namespace {

// Gives the picture drawn at build time for each size it was drawn at. The pictures are
// drawn on a 16-pixel grid, so 16 and 32 pixels keep every edge on a pixel boundary, where
// letting QIcon scale one size would blur them; other sizes are scaled from the nearest
// larger one. Nothing is read before it is shown, which keeps start-up short.
class TRasterIconEngine : public QIconEngine
{
public:
    // A picture named disabledName (drawn at the same sizes), when given, stands for the
    // disabled state instead of the desktop's greying of the picture.
    TRasterIconEngine(QString name, QList<QSize> sizes, QString disabledName = QString())
        : FName(std::move(name)), FSizes(std::move(sizes)), FDisabledName(std::move(disabledName))
    { }

    QIconEngine *clone() const override { return new TRasterIconEngine(*this); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return FSizes; }
    QString key() const override { return QStringLiteral("kelvane-raster"); }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap image = pixmap(rect.size() * ratio, mode, state);
        image.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect.topLeft(), image);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        Q_UNUSED(state);
        const bool ownDisabled = mode == QIcon::Disabled && !FDisabledName.isEmpty();
        const QString &name = ownDisabled ? FDisabledName : FName;
        const QString cacheKey = QStringLiteral("kelvane:%1@%2x%3:%4")
                                     .arg(name)
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(int(mode));
        QPixmap image;
        if (QPixmapCache::find(cacheKey, &image))
            return image;
        image = drawnAt(name, size);
        if (!ownDisabled && (mode == QIcon::Disabled || mode == QIcon::Selected)) {
            QStyleOption option;
            image = QApplication::style()->generatedIconPixmap(mode, image, &option);
        }
        QPixmapCache::insert(cacheKey, image);
        return image;
    }

private:
    // The picture at the size, or an empty one of that size when the program lacks it.
    QPixmap drawnAt(const QString &name, const QSize &size) const
    {
        QSize source = FSizes.isEmpty() ? size : FSizes.last();
        for (const QSize &drawn : FSizes) {
            if (drawn.width() >= size.width() && drawn.height() >= size.height()) {
                source = drawn;
                break;
            }
        }
        QPixmap image = readPicture(name, source);
        if (image.isNull()) {
            image = QPixmap(size);
            image.fill(Qt::transparent);
        } else if (source != size) {
            image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        return image;
    }

    static QPixmap readPicture(const QString &name, const QSize &size)
    {
        const QImage image = builtPicture(name, size);
        return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    }

    QString FName;
    QList<QSize> FSizes; // smallest first
    QString FDisabledName;
};

QIcon drawnIcon(const QString &name, std::initializer_list<int> sizes,
                const QString &disabledName = QString())
{
    QList<QSize> available;
    for (const int size : sizes)
        available.append(QSize(size, size));
    return QIcon(new TRasterIconEngine(name, available, disabledName));
}

} // namespace

QImage builtPicture(const QString &name, const QSize &size)
{
    const QString sizeName = size.width() == size.height()
        ? QString::number(size.width())
        : QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    const QResource resource(QStringLiteral(":/icons/%1-%2.rgba").arg(name, sizeName));
    const QByteArray bytes = resource.uncompressedData();
    if (size.isEmpty() || bytes.size() != qsizetype(size.width()) * size.height() * 4)
        return QImage();
    // A copy: the image outlives the bytes read here.
    return QImage(reinterpret_cast<const uchar *>(bytes.constData()), size.width(), size.height(),
                  size.width() * 4, QImage::Format_RGBA8888_Premultiplied)
        .copy();
}

QIcon ilToolbar(int index)
{
    static constexpr std::array<const char *, ilToolbarCount> kNames = {
        "open",  "save",  "saveas", "readonly", "charset", "exit",
        "globe", "about", "nfodoc", "new",      "notepad",
    };
    if (index < 0 || index >= ilToolbarCount)
        return QIcon();
    return drawnIcon(QLatin1String(kNames[size_t(index)]), {16, 32});
}

QIcon editStylesGlyph()
{
    return drawnIcon(QStringLiteral("editstyles"), {16, 32});
}

QIcon kelvaneIcon()
{
    // The window system is handed every size at once when the window is made; the
    // installed icon serves larger views.
    return drawnIcon(QStringLiteral("kelvane"), {16, 24, 32, 48, 64});
}

QIcon editorPicture(TEditorPicture picture)
{
    switch (picture) {
    case TEditorPicture::AddStyle:
        return drawnIcon(QStringLiteral("addstyle"), {16, 32});
    case TEditorPicture::DeleteStyle:
        return drawnIcon(QStringLiteral("deletestyle"), {16, 32});
    case TEditorPicture::RestoreText:
        return drawnIcon(QStringLiteral("restoretext"), {16, 32});
    case TEditorPicture::Undo:
        return drawnIcon(QStringLiteral("undo"), {16, 32}, QStringLiteral("undo-disabled"));
    case TEditorPicture::Warning:
        return drawnIcon(QStringLiteral("warning"), {16, 32});
    case TEditorPicture::ChangeColors:
        return drawnIcon(QStringLiteral("changecolors"), {32, 64});
    case TEditorPicture::Icon:
        return drawnIcon(QStringLiteral("coloreditor"), {16, 32});
    }
    return QIcon();
}
