// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's find bar and the word "UTF-8" in its status bar. Both are reached by keys
// and the status bar alone: no menu, tool bar or stored file changes, and a window that never
// opens a UTF-8 file shows the same status bar as before.
#include "mKelvane.h"

#include "app/find/findbar.h"
#include "app/textarea/textarea.h"
#include "document/document.h"
#include "platform/gui/errorbox.h"

#include "ui_kelvane.h"

#include <QAction>
#include <QLabel>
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

// A permanent widget at the right of the status bar, beside the hints, not in their place.
void TKelvane::showEncoding()
{
    const TFileEncoding encoding = FDocument->encoding();
    const bool utf8 = encoding.utf8 || encoding.table != TTextEncoding::Cp437
        || FDocument->charactersWithoutForm() > 0;
    showEncodingChoice();
    if (!lbEncoding) {
        if (!utf8)
            return;
        lbEncoding = new QLabel(QStringLiteral("UTF-8"), ui->sbarMain);
        lbEncoding->setObjectName(QStringLiteral("lbEncoding"));
        lbEncoding->setToolTip(QStringLiteral("Saved as UTF-8"));
        lbEncoding->setStatusTip(
            QStringLiteral("The file is UTF-8 text art: it shows as code page 437 and is saved "
                           "as UTF-8 again."));
        ui->sbarMain->addPermanentWidget(lbEncoding);
    }
    lbEncoding->setVisible(utf8);
    if (!utf8)
        return;
    // The encoding in use: "UTF-8" for code page 437 art as before, else its table's name.
    QString name = encoding.utf8 ? QStringLiteral("UTF-8") : TEncodingText::name(encoding.table);
    if (encoding.utf8 && encoding.table != TTextEncoding::Cp437)
        name += QStringLiteral(" (%1)").arg(TEncodingText::name(encoding.table));
    if (FDocument->charactersWithoutForm() > 0)
        name = QStringLiteral("UTF-8: %1 characters have no form here; shown as bytes")
                   .arg(FDocument->charactersWithoutForm());
    lbEncoding->setText(name);
}
