// SPDX-License-Identifier: GPL-3.0-or-later
#include "charsetpaletteaccessible.h"

#include "charsetpalette.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

namespace {

// One item of the palette. It has no object of its own; it reads everything from the palette
// each time, so it is never out of date.
class TCharsetItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // The code is taken as given, with no range check; child() passes 160 to 255. The palette is
    // held by QPointer because a screen reader may keep this interface after the widget is
    // destroyed: the pointer then turns null, isValid() returns false, and the other methods fall
    // back to empty results.
    TCharsetItemAccessible(TCharsetPalette *palette, int code) : FPalette(palette), FCode(code) { }

    bool isValid() const override { return !FPalette.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return FPalette ? FPalette->windowHandle() : nullptr; }

    // Qt keeps one interface per widget, so this returns the same TCharsetPaletteAccessible that
    // made the item. indexOfChild() relies on that when it compares the parent with itself.
    QAccessibleInterface *parent() const override
    {
        return FPalette ? QAccessible::queryAccessibleInterface(FPalette.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            // Without a palette there is no table to take the character from, so the name shrinks
            // to the caption, which is static.
            return FPalette ? FPalette->itemName(FCode) : TCharsetPalette::caption(FCode);
        case QAccessible::Description:
        case QAccessible::Help:
            return TCharsetPalette::hint();
        default:
            return QString();
        }
    }
    void setText(QAccessible::Text, const QString &) override { }

    // Accessibility clients expect screen coordinates, while itemRect() counts from the palette's
    // own corner, so the corner is mapped and the size kept.
    QRect rect() const override
    {
        if (!FPalette)
            return QRect();
        const QRect item = TCharsetPalette::itemRect(FCode);
        return QRect(FPalette->mapToGlobal(item.topLeft()), item.size());
    }

    QAccessible::Role role() const override { return QAccessible::MenuItem; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        state.selectable = true;
        // Returning here keeps a closed palette from reporting a focused item, even if a code is
        // still highlighted.
        if (!FPalette || !FPalette->isVisible()) {
            state.invisible = true;
            return state;
        }
        if (FPalette->highlightedCode() == FCode) {
            state.focused = true;
            state.selected = true;
            state.hotTracked = true;
        }
        return state;
    }

    // Qt finds the action methods only through this call. The cast matters because the action
    // interface is the second base: its address differs from that of this object, and a void
    // pointer would lose the adjustment.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
            ? static_cast<QAccessibleActionInterface *>(this)
            : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (FPalette && name == pressAction())
            FPalette->choose(FCode);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<TCharsetPalette> FPalette;
    int FCode;
};

// The palette as a popup menu with its 96 items as children.
class TCharsetPaletteAccessible : public QAccessibleWidget
{
public:
    explicit TCharsetPaletteAccessible(TCharsetPalette *palette)
        : QAccessibleWidget(palette, QAccessible::PopupMenu)
    { }

    // The items have no QObject whose destruction would remove them from Qt's registry, so their
    // ids are released here.
    ~TCharsetPaletteAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(FItemIds))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return TCharsetPalette::kItemCount; }

    // Items are made on first request and registered once, so a client gets the same interface and
    // id each time. Index 0 is code 160, index 41 code 201 and index 95 code 255.
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= TCharsetPalette::kItemCount)
            return nullptr;
        if (const auto known = FItemIds.constFind(index); known != FItemIds.constEnd())
            return QAccessible::accessibleInterface(*known);
        auto *item = new TCharsetItemAccessible(palette(), TCharsetPalette::kFirstCode + index);
        FItemIds.insert(index, QAccessible::registerAccessibleInterface(item));
        return item;
    }

    // Searches only the items child() has made so far. The role and parent tests turn away foreign
    // interfaces before the search.
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child || child->role() != QAccessible::MenuItem || child->parent() != this)
            return -1;
        for (auto it = FItemIds.constBegin(); it != FItemIds.constEnd(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        }
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const int code = TCharsetPalette::codeAt(palette()->mapFromGlobal(QPoint(x, y)));
        return code < 0 ? nullptr : child(code - TCharsetPalette::kFirstCode);
    }

    QAccessibleInterface *focusChild() const override
    {
        const int code = palette()->highlightedCode();
        return code < 0 ? nullptr : child(code - TCharsetPalette::kFirstCode);
    }

private:
    TCharsetPalette *palette() const { return static_cast<TCharsetPalette *>(widget()); }

    // Maps a child index, not a code, to the registered id; mutable because child() is const but
    // fills it.
    mutable QHash<int, QAccessible::Id> FItemIds;
};

// Qt offers each factory a class name along with the object. The name test is what justifies the
// cast, and null lets Qt try elsewhere.
QAccessibleInterface *charsetPaletteFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(TCharsetPalette::staticMetaObject.className()) && object)
        return new TCharsetPaletteAccessible(static_cast<TCharsetPalette *>(object));
    return nullptr;
}

} // namespace

void installCharsetPaletteAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(charsetPaletteFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
