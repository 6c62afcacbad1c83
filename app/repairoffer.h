// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QStatusBar;
class QToolButton;
class QWidget;
class TDocument;

// Code page 437 art that was read as Windows-1252 and saved as UTF-8 (TDocument::
// canShowAsRepairedCp437()) is never repaired behind the user's back: while such a file is
// open and not edited, the status bar offers "Show as repaired code page 437"
// (sbtShowRepaired, a flat button reached with Tab like any other), which shows the art as it
// was drawn. A save of the repaired text then asks whether to write the repaired bytes or to
// keep the file's own UTF-8 (askSaveEncoding()).
class TRepairOffer : public QObject
{
    Q_OBJECT

public:
    TRepairOffer(QWidget *window, QStatusBar *bar, TDocument *document);

    // Before a save: while the text shows repaired, asks which bytes the save writes and
    // tells the document.
    void askSaveEncoding();

private:
    void makeButton();
    void update();
    void sbtShowRepairedClick();

    QWidget *FWindow;
    QStatusBar *FBar;
    TDocument *FDocument;
    QToolButton *sbtShowRepaired = nullptr; // made when first offered
};
