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

// A menu, or a popup of our own that works like one (the character palette).
bool isPopup(const QWidget *widget)
{
    return widget && (qobject_cast<const QMenu *>(widget) || widget->windowType() == Qt::Popup);
}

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

// A widget of the window itself, or a popup that the window (or one of its menus) owns.
bool TStatusHints::isOurs(const QWidget *widget) const
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == FWindow)
            return true;
        if (w->isWindow() && !isPopup(w))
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
    // Back to the widget under the mouse once the last popup has closed.
    if (!isPopup(QApplication::activePopupWidget()))
        pointAt(FUnderMouse);
}

bool TStatusHints::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::StatusTip:
        // Ours decide what the bar shows; menus report their items through hovered(), the
        // palette through its own signal.
        return isOurs(widget);
    case QEvent::Enter:
        if (!isPopup(widget) && isOurs(widget) && !isPopup(QApplication::activePopupWidget()))
            pointAt(widget);
        break;
    case QEvent::Leave:
        // Leaving a widget puts the mouse over its parent, unless the Enter of a sibling
        // follows, which then wins. Leaving the window shows the window's own hint.
        if (!isPopup(widget) && isOurs(widget))
            pointAt(widget->isWindow() ? nullptr : widget->parentWidget());
        break;
    case QEvent::Show:
        if (auto *menu = qobject_cast<QMenu *>(widget); menu && isOurs(menu))
            watchMenu(menu);
        break;
    case QEvent::Hide:
        if (isPopup(widget) && isOurs(widget))
            menuHidden();
        break;
    default:
        break;
    }
    return false;
}
