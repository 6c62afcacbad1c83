// SPDX-License-Identifier: GPL-3.0-or-later
#include "statushints.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QStatusBar>
#include <QWidget>

#include <algorithm>

namespace {

const char *const kWatchedMenu = "kelvaneHintsWatched";

} // namespace

TStatusHints::TStatusHints(QWidget *window, QStatusBar *bar)
    : QObject(window), FWindow(window), FBar(bar)
{
    qApp->installEventFilter(this);
}

QString TStatusHints::longHintOf(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (!w->statusTip().isEmpty())
            return w->statusTip();
    }
    return QString();
}

QString TStatusHints::longHintOf(const QAction *action)
{
    if (!action->statusTip().isEmpty())
        return action->statusTip();
    const QMenu *menu = QMenu::menuInAction(action);
    return menu ? menu->statusTip() : QString();
}

// A widget of the window itself, or a popup menu that the window (or one of its menus) owns.
bool TStatusHints::isOurs(const QWidget *widget) const
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == FWindow)
            return true;
        if (w->isWindow() && !qobject_cast<const QMenu *>(w))
            return false;
    }
    return false;
}

bool TStatusHints::menuOpen() const
{
    return std::any_of(FOpenMenus.begin(), FOpenMenus.end(),
                       [](const QPointer<QMenu> &menu) { return menu && menu->isVisible(); });
}

void TStatusHints::pointAt(QWidget *widget)
{
    FUnderMouse = widget;
    // While a menu is open the bar shows its highlighted item, also when the mouse leaves
    // the widgets below as the menu takes it over; the widget's hint comes back when the
    // menu closes.
    if (!menuOpen())
        FBar->showMessage(longHintOf(widget ? widget : FWindow));
}

void TStatusHints::menuShown(QMenu *menu)
{
    FOpenMenus.append(menu);
    if (!menu->property(kWatchedMenu).toBool()) {
        menu->setProperty(kWatchedMenu, true);
        connect(menu, &QMenu::hovered, this,
                [this](QAction *action) { FBar->showMessage(longHintOf(action)); });
    }
    // A menu opened from the keyboard has its first item highlighted before it shows (an
    // animated menu shows only once the animation has run), so no hovered() comes for it.
    if (QAction *active = menu->activeAction())
        FBar->showMessage(longHintOf(active));
}

void TStatusHints::menuHidden(QMenu *menu)
{
    FOpenMenus.removeAll(menu);
    FOpenMenus.removeAll(nullptr);
    // Back to the widget under the mouse once the last menu has closed.
    pointAt(FUnderMouse);
}

bool TStatusHints::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::StatusTip:
        // Ours decide what the bar shows; menus report their items through hovered().
        return isOurs(widget);
    case QEvent::Enter:
        if (!qobject_cast<QMenu *>(widget) && isOurs(widget))
            pointAt(widget);
        break;
    case QEvent::Leave:
        // Leaving a widget puts the mouse over its parent, unless the Enter of a sibling
        // follows, which then wins. Leaving the window shows the window's own hint.
        if (!qobject_cast<QMenu *>(widget) && isOurs(widget))
            pointAt(widget->isWindow() ? nullptr : widget->parentWidget());
        break;
    case QEvent::Show:
        if (auto *menu = qobject_cast<QMenu *>(widget); menu && isOurs(menu))
            menuShown(menu);
        break;
    case QEvent::Hide:
        if (auto *menu = qobject_cast<QMenu *>(widget); menu && isOurs(menu))
            menuHidden(menu);
        break;
    default:
        break;
    }
    return false;
}
