// SPDX-License-Identifier: GPL-3.0-or-later
#include "findcommands.h"

#include "app/find/findbar.h"
#include "platform/gui/errorbox.h"

#include <QAction>
#include <QLayout>
#include <QWidget>

TFindCommands::TFindCommands(QWidget *window, QWidget *panel, TTextArea *textArea)
    : QObject(window), FFindBar(new TFindBar(textArea, panel))
{
    FFindBar->hide();
    panel->layout()->addWidget(FFindBar);

    const auto addKey = [window, bar = FFindBar](const char *name, const QKeySequence &key,
                                                 void (TFindBar::*handler)()) {
        auto *action = new QAction(window);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        window->addAction(action);
        connect(action, &QAction::triggered, bar, guardedSlot(window, bar, handler));
    };
    addKey("actionFind", QKeySequence(Qt::CTRL | Qt::Key_F), &TFindBar::open);
    addKey("actionFindNext", QKeySequence(Qt::Key_F3), &TFindBar::findNext);
    addKey("actionFindPrevious", QKeySequence(Qt::SHIFT | Qt::Key_F3), &TFindBar::findPrevious);
}
