// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/errors.h"

#include <QString>

class QWidget;

// The program's error box: the message, the application title as caption, an OK button.
void showErrorBox(QWidget *parent, const QString &message);

// Runs a piece of code that Qt called into (a slot, an event handler) so that no exception
// crosses into Qt's event loop: whatever it throws is shown in the error box, and the
// program goes on. Returns false when it threw.
template <typename F>
bool guarded(QWidget *parent, F &&code)
{
    try {
        code();
        return true;
    } catch (...) {
        showErrorBox(parent, currentExceptionMessage());
    }
    return false;
}

// A slot that runs the object's handler under guarded(), with the error box over the context:
// connect(bar, &TBar::closed, bar, guardedSlot(this, bar, &TBar::closeClick)).
template <typename Obj>
auto guardedSlot(QWidget *context, Obj *object, void (Obj::*handler)())
{
    return [context, object, handler] {
        guarded(context, [object, handler] { (object->*handler)(); });
    };
}

// The same for a handler of the widget itself, whose errors show over it.
template <typename Obj>
auto guardedSlot(Obj *widget, void (Obj::*handler)())
{
    return guardedSlot(widget, widget, handler);
}
