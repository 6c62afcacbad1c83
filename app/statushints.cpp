// SPDX-License-Identifier: GPL-3.0-or-later
#include "statushints.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QWidget>

#include <algorithm>

namespace {

const char *const kWatchedMenu = "kelvaneHintsWatched";

// A menu, or a popup of our own (the character palette).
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

bool TStatusHints::popupOpen() const
{
    return std::any_of(FOpenPopups.begin(), FOpenPopups.end(),
                       [](const QPointer<QWidget> &popup) { return popup && popup->isVisible(); });
}

void TStatusHints::pointAt(QWidget *widget)
{
    FUnderMouse = widget;
    // While a popup (a menu, the palette) is open the bar shows its highlighted item, also
    // when the mouse leaves the widgets below as the popup takes it over; the widget's hint
    // comes back when the popup closes.
    if (popupOpen())
        return;
    // A command's message stays while the mouse has not moved since it was shown, unless
    // something else has been said since.
    const bool messageShown = FMessagePending || FBar->currentMessage() == FMessage;
    if (!FMessage.isEmpty() && messageShown && FMouseAt == FMessageMouseAt) {
        FMessagePending = false;
        FBar->showMessage(FMessage);
        return;
    }
    FMessage.clear();
    FMessagePending = false;
    FBar->showMessage(longHintOf(widget ? widget : FWindow));
}

void TStatusHints::showMessage(const QString &message)
{
    FMessage = message;
    FMessageMouseAt = FMouseAt;
    // From within a popup, the message waits for it to close.
    FMessagePending = popupOpen();
    if (!FMessagePending)
        FBar->showMessage(message);
}

void TStatusHints::popupShown(QWidget *popup)
{
    FOpenPopups.append(popup);
    // A menu shows the hints of its items.
    FMessage.clear();
    FMessagePending = false;
    // The palette reports its items through its own signal.
    auto *menu = qobject_cast<QMenu *>(popup);
    if (!menu)
        return;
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

void TStatusHints::popupHidden(QWidget *popup)
{
    FOpenPopups.removeAll(popup);
    FOpenPopups.removeAll(nullptr);
    // Back to the widget under the mouse once the last popup has closed.
    pointAt(FUnderMouse);
}

bool TStatusHints::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        FMouseAt = static_cast<QMouseEvent *>(event)->globalPosition();
        break;
    case QEvent::StatusTip:
        // Ours decide what the bar shows; menus report their items through hovered(), the
        // palette through its own signal.
        return isOurs(widget);
    case QEvent::Enter:
        FMouseAt = static_cast<QEnterEvent *>(event)->globalPosition();
        if (!isPopup(widget) && isOurs(widget))
            pointAt(widget);
        break;
    case QEvent::Leave:
        // Leaving a widget puts the mouse over its parent, unless the Enter of a sibling
        // follows, which then wins. Leaving the window shows the window's own hint.
        if (!isPopup(widget) && isOurs(widget))
            pointAt(widget->isWindow() ? nullptr : widget->parentWidget());
        break;
    case QEvent::Show:
        if (isPopup(widget) && isOurs(widget))
            popupShown(widget);
        break;
    case QEvent::Hide:
        if (isPopup(widget) && isOurs(widget))
            popupHidden(widget);
        break;
    default:
        break;
    }
    return false;
}
