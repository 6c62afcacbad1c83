// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's find bar and the word "UTF-8" in its status bar. Both are reached by keys
// and the status bar alone: no menu, tool bar or stored file changes, and a window that never
// opens a UTF-8 file shows the same status bar as before.
#include "mKelvane.h"

#include "app/find/findbar.h"
#include "app/textarea/textarea.h"
#include "app/viewcommands.h"
#include "document/document.h"
#include "platform/gui/errorbox.h"

#include "ui_kelvane.h"

#include <QAction>
#include <QLayout>

void TKelvane::setUpFindBar()
{
    FFindBar = new TFindBar(ui->meNFOFile, ui->paMiddle);
    FFindBar->hide();
    ui->paMiddle->layout()->addWidget(FFindBar);

    // Keys of the window, in no menu.
    const auto addKey
        = [this](const char *name, const QKeySequence &key, void (TFindBar::*handler)()) {
              auto *action = new QAction(this);
              action->setObjectName(QLatin1String(name));
              action->setShortcut(key);
              addAction(action);
              TFindBar *bar = FFindBar;
              connect(action, &QAction::triggered, bar, guardedSlot(this, bar, handler));
          };
    addKey("actionFind", QKeySequence(Qt::CTRL | Qt::Key_F), &TFindBar::open);
    addKey("actionFindNext", QKeySequence(Qt::Key_F3), &TFindBar::findNext);
    addKey("actionFindPrevious", QKeySequence(Qt::SHIFT | Qt::Key_F3), &TFindBar::findPrevious);
}

void TKelvane::setUpEncodingNote()
{
    connect(FDocument, &TDocument::encodingChanged, this, &TKelvane::showEncoding);
}

// In the document's part of the status bar, beside the hints, not in their place.
void TKelvane::showEncoding()
{
    if (FDocument->encoding().utf8)
        FView->setEncoding(QStringLiteral("UTF-8"),
                           QStringLiteral("The file is UTF-8 text art: it shows as code page 437 "
                                          "and is saved as UTF-8 again."));
    else
        FView->setEncoding(QString(), QString());
}
