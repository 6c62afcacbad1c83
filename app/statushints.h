// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class QStatusBar;
class QWidget;

// Hints are "short|long": the short part is a widget's tool tip, the long part its status
// tip. TStatusHints keeps the status bar showing the long part of the widget under the mouse
// (or of its nearest ancestor that has one) and, while a menu is open, of the highlighted
// item. It watches the whole application once instead of every widget, and takes over from
// Qt's own status tips, which clear the bar on leaving a widget instead of falling back to
// the hint of the parent.
//
// What a command has to say goes through showMessage(), so that no hint covers it before it
// has been read.
class TStatusHints : public QObject
{
    Q_OBJECT

public:
    // Watches the widgets and menus of window (its popup menus included) and writes to bar.
    TStatusHints(QWidget *window, QStatusBar *bar);

    // The long hint shown for a widget: its own status tip or its nearest ancestor's.
    static QString longHintOf(const QWidget *widget);
    // The long hint of a menu item; a submenu item without one takes its menu's.
    static QString longHintOf(const QAction *action);

    // Shows a command's message. A command chosen in a menu (or the palette) runs while the
    // menu closes: the message then takes the place of the hint that would come back. It
    // stays until the mouse goes to another control (its hint shows), a menu opens or another
    // message is shown; the mouse leaving and entering widgets as a menu closes, without
    // moving, does not take it away.
    void showMessage(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isOurs(const QWidget *widget) const;
    bool popupOpen() const;
    void pointAt(QWidget *widget);
    void popupShown(QWidget *popup);
    void popupHidden(QWidget *popup);

    QWidget *FWindow;
    QStatusBar *FBar;
    QPointer<QWidget> FUnderMouse;
    QList<QPointer<QWidget>> FOpenPopups; // our popups shown and not hidden since
    QPointF FMouseAt; // the mouse's last known place on the screen
    // The message of a command, while it is still shown, and where the mouse was then.
    QString FMessage;
    QPointF FMessageMouseAt;
    bool FMessagePending = false; // given while a popup was open: shown once it closes
};
