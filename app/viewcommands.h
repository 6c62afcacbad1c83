// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class TCharsetPalette;
class TDocumentStatus;
class TKelvane;
class TStatusHints;

namespace Ui {
class TKelvane;
}

// The main window's View menu, the web addresses of the text and the document's part of the
// status bar:
// - Fit Window to Text sizes the window so that the widest line and every line show at the
//   current zoom, within the screen's available area (platform/windowfit.h); Fit Window on
//   Open does it whenever a document has been opened (kept as FitOnOpen in the settings).
// - Character Palette opens the palette of the tool bar at the caret.
// - An address the text area reports (Ctrl+click, a click while read-only, Ctrl+Enter) goes
//   through the link menu's checked path (app/linkopener.h).
// - TDocumentStatus shows the name, changes, read-only state, zoom and encoding; it follows
//   every command and document signal that may change them, after the window's own
//   handlers (connected after them, so run after them).
class TViewCommands : public QObject
{
    Q_OBJECT

public:
    TViewCommands(TKelvane &window, Ui::TKelvane &ui, TStatusHints &hints,
                  TCharsetPalette &palette);

    // A document has been opened (from the menu, a drop, the recent list or the command line).
    void documentOpened();
    // The encoding the document was read as: "" for its bytes as they are.
    void setEncoding(const QString &name, const QString &hint);
    void fitWindowToText();
    TDocumentStatus *status() const { return FStatus; }

private:
    void connectHandlers();
    void mmiCharacterPaletteClick();
    void meNFOFileLinkActivated(const QByteArray &link);
    void showState();

    TKelvane &FWindow;
    Ui::TKelvane &ui;
    TStatusHints &FHints;
    TCharsetPalette &FPalette;
    TDocumentStatus *FStatus;
    QString FEncoding;
    QString FEncodingHint;
};
