// SPDX-License-Identifier: GPL-3.0-or-later
#include "statushints.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QStatusBar>
#include <QWidget>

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

void TStatusHints::pointAt(QWidget *widget)
{
    FUnderMouse = widget;
    FBar->showMessage(longHintOf(widget ? widget : FWindow));
}

void TStatusHints::watchMenu(QMenu *menu)
{
    if (menu->property(kWatchedMenu).toBool())
        return;
    menu->setProperty(kWatchedMenu, true);
    connect(menu, &QMenu::hovered, this,
            [this](QAction *action) { FBar->showMessage(longHintOf(action)); });
}

void TStatusHints::menuHidden()
{
    // Back to the widget under the mouse once the last menu has closed.
    if (!qobject_cast<QMenu *>(QApplication::activePopupWidget()))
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
        if (!qobject_cast<QMenu *>(widget) && isOurs(widget)
            && !qobject_cast<QMenu *>(QApplication::activePopupWidget()))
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
            watchMenu(menu);
        break;
    case QEvent::Hide:
        if (auto *menu = qobject_cast<QMenu *>(widget); menu && isOurs(menu))
            menuHidden();
        break;
    default:
        break;
    }
    return false;
}
