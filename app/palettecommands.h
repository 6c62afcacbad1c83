// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QAction;
class QStatusBar;
class QToolButton;
class QWidget;
class TCharsetPalette;
class TTextArea;

// The character palette (pmCharset), dropped by its tool button (tbtCharset), showing the
// characters of the document's table: a chosen character takes the place of the text area's
// selection. While it is open, the status bar
// shows the highlighted item's hint.
class TPaletteCommands : public QObject
{
    Q_OBJECT

public:
    // readOnly is the window's read-only toggle: while it is checked, a choice does nothing.
    TPaletteCommands(QWidget *window, QToolButton *button, QStatusBar *bar, TTextArea *textArea,
                     const QAction *readOnly);

    TCharsetPalette *palette() const { return pmCharset; }
    // Puts the character in place of the selection, unless the text is read-only; then
    // nothing happens at all.
    void put(uchar code);

private:
    TCharsetPalette *pmCharset;
    TTextArea *FTextArea;
    const QAction *tbtToggleReadOnly;
};
