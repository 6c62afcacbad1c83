// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewcommands.h"

#include "app/documentstatus.h"
#include "app/linkopener.h"
#include "app/mKelvane.h"
#include "app/palette/charsetpalette.h"
#include "app/textarea/textarea.h"
#include "document/document.h"
#include "platform/gui/errorbox.h"
#include "platform/windowfit.h"

#include "ui_kelvane.h"

#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>

namespace {

// Fitting twice at most: a narrower window may wrap its tool bars, which takes height from
// the text, and the second pass gives it back.
constexpr int kFitPasses = 2;

} // namespace

TViewCommands::TViewCommands(TKelvane &window, Ui::TKelvane &ui, TStatusHints &hints,
                             TCharsetPalette &palette)
    : QObject(&window), FWindow(window), ui(ui), FHints(hints), FPalette(palette),
      FStatus(new TDocumentStatus(window.statusBar()))
{
    window.statusBar()->addPermanentWidget(FStatus);
    connectHandlers();
    showState();
}

void TViewCommands::connectHandlers()
{
    connect(ui.mmiFitWindow, &QAction::triggered, this,
            guardedSlot(&FWindow, this, &TViewCommands::fitWindowToText));
    connect(ui.mmiCharacterPalette, &QAction::triggered, this,
            guardedSlot(&FWindow, this, &TViewCommands::mmiCharacterPaletteClick));
    connect(ui.meNFOFile, &TTextArea::linkActivated, this, [this](const QByteArray &link) {
        guarded(&FWindow, [&] { meNFOFileLinkActivated(link); });
    });

    // The state shown follows every change, after the window's handlers have made it.
    const auto show = [this] { showState(); };
    TDocument *document = FWindow.document();
    for (auto signal : {&TDocument::changed, &TDocument::reset, &TDocument::restored})
        connect(document, signal, this, show);
    connect(document, &TDocument::loadFinished, this, show);
    connect(document, &TDocument::loadFailed, this, show);
    connect(document, &TDocument::saveFinished, this, show);
    connect(document, &TDocument::saveFailed, this, show);
    for (QAction *command :
         {ui.actionNew, ui.actionOpen, ui.actionSave, ui.actionSaveAs, ui.tbtToggleReadOnly})
        connect(command, &QAction::triggered, this, show);
    connect(ui.tbtToggleReadOnly, &QAction::toggled, this, show);
    connect(ui.mmiRecentFiles, &QMenu::triggered, this, show);
    connect(ui.meNFOFile, &TTextArea::zoomChanged, this, show);
}

void TViewCommands::documentOpened()
{
    showState();
    if (ui.mmiFitOnOpen->isChecked())
        fitWindowToText();
}

void TViewCommands::setEncoding(const QString &name, const QString &hint)
{
    FEncoding = name;
    FEncodingHint = hint;
    showState();
}

void TViewCommands::showState()
{
    TDocumentState state;
    state.fileName = FWindow.fileName();
    state.modified = FWindow.isModified();
    state.readOnly = ui.meNFOFile->isReadOnly();
    state.zoom = ui.meNFOFile->zoom();
    state.encoding = FEncoding;
    state.encodingHint = FEncodingHint;
    FStatus->setState(state);
}

// The text area's viewport takes the size that shows all the text; the window around it
// grows or shrinks by as much, within the screen's available area.
void TViewCommands::fitWindowToText()
{
    if (FWindow.isMaximized() || FWindow.isFullScreen())
        FWindow.showNormal();
    TTextArea *area = ui.meNFOFile;
    for (int pass = 0; pass < kFitPasses; ++pass) {
        if (QLayout *layout = FWindow.layout())
            layout->activate();
        const QSize wanted
            = FWindow.size() + (area->fittingViewportSize() - area->viewport()->size());
        const QRect frame = FWindow.frameGeometry();
        const QRect inside = FWindow.geometry();
        const QMargins margins(inside.left() - frame.left(), inside.top() - frame.top(),
                               frame.right() - inside.right(), frame.bottom() - inside.bottom());
        const QRect fitted = fittedWindowGeometry(frame, margins, wanted, FWindow.minimumSize(),
                                                  FWindow.screen()->availableGeometry());
        if (fitted == inside)
            break;
        FWindow.setGeometry(fitted);
    }
}

// The palette of the tool bar, opened at the caret (brought into view first), with its
// first item highlighted as from the keyboard.
void TViewCommands::mmiCharacterPaletteClick()
{
    TTextArea *area = ui.meNFOFile;
    area->ensureVisible(area->cursorPosition());
    const QRect caret = area->cursorRect();
    FPalette.popup(area->viewport()->mapToGlobal(caret.bottomLeft() + QPoint(0, 1)), true);
}

void TViewCommands::meNFOFileLinkActivated(const QByteArray &link)
{
    openDocumentLink(link, FHints);
}
