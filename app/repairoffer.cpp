// SPDX-License-Identifier: GPL-3.0-or-later
#include "repairoffer.h"

#include "document/document.h"
#include "platform/appinfo.h"
#include "platform/gui/dialogseams.h"
#include "platform/gui/errorbox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolButton>

TRepairOffer::TRepairOffer(QWidget *window, QStatusBar *bar, TDocument *document)
    : QObject(window), FWindow(window), FBar(bar), FDocument(document)
{
    // Each signal leads to the same update(), which asks the document afresh, so their order does
    // not matter. The direct call below covers a document that already qualifies when this object
    // is made.
    connect(FDocument, &TDocument::repairChanged, this, &TRepairOffer::update);
    connect(FDocument, &TDocument::loadStarted, this, &TRepairOffer::update);
    connect(FDocument, &TDocument::restored, this, &TRepairOffer::update);
    update();
}

// The button is made when first offered, in front of the other permanent parts of the status
// bar, where it stands from the start.
void TRepairOffer::makeButton()
{
    sbtShowRepaired = new QToolButton(FBar);
    sbtShowRepaired->setObjectName(QStringLiteral("sbtShowRepaired"));
    // Alt+R presses it while it shows.
    sbtShowRepaired->setText(QStringLiteral("Show as &repaired code page 437"));
    sbtShowRepaired->setAutoRaise(true);
    // Strong focus lets a mouse click focus the button as well as Tab, so sbtShowRepairedClick()
    // usually finds it focused after a click too.
    sbtShowRepaired->setFocusPolicy(Qt::StrongFocus);
    sbtShowRepaired->setCursor(Qt::PointingHandCursor);
    const QString why = QStringLiteral(
        "The file looks like code page 437 art that was read as Windows-1252 and saved as "
        "UTF-8: its blocks show as letters. This shows the art as it was drawn; the file "
        "stays as it is until you save.");
    sbtShowRepaired->setToolTip(why);
    sbtShowRepaired->setStatusTip(why);
    sbtShowRepaired->setAccessibleName(QStringLiteral("Show as repaired code page 437"));
    sbtShowRepaired->setAccessibleDescription(why);
    // Hidden explicitly before it is inserted, so that the status bar does not show it by itself;
    // update() alone decides when it appears.
    sbtShowRepaired->hide();
    FBar->insertPermanentWidget(0, sbtShowRepaired);
    connect(sbtShowRepaired, &QToolButton::clicked, this,
            guardedSlot(FWindow, this, &TRepairOffer::sbtShowRepairedClick));
}

// Can run any number of times: the button is made at the first offer, then only shown or hidden.
// Until an offer comes the pointer stays null, hence the second test.
void TRepairOffer::update()
{
    const bool offered = FDocument->canShowAsRepairedCp437();
    if (offered && !sbtShowRepaired)
        makeButton();
    if (sbtShowRepaired)
        sbtShowRepaired->setVisible(offered);
}

void TRepairOffer::sbtShowRepairedClick()
{
    // Read before the repair, because the document's change can lead to update() hiding the
    // button, and a hidden widget loses the focus. If the focus was elsewhere, it stays there.
    const bool hadFocus = sbtShowRepaired->hasFocus();
    FDocument->showAsRepairedCp437();
    // The button goes with the offer; the keyboard goes on in the text.
    if (QWidget *text = FWindow->findChild<QWidget *>(QStringLiteral("meNFOFile"));
        hadFocus && text)
        text->setFocus(Qt::OtherFocusReason);
}

// Runs the question modally and returns once the document knows the answer, so it must come before
// the save writes its bytes.
void TRepairOffer::askSaveEncoding()
{
    // Without a misread encoding there is nothing to choose, and the document's setting is left as
    // it was.
    if (!FDocument->misreadEncoding())
        return;
    QMessageBox box(QMessageBox::Question, applicationTitle(),
                    QStringLiteral("The text shows the file repaired, as code page 437 art.\r\n\r\n"
                                   "Save the repaired code page 437 bytes, or keep the file's "
                                   "own UTF-8 (as it was read)?"),
                    QMessageBox::Yes | QMessageBox::No, FWindow);
    box.setObjectName(QStringLiteral("repairSavePrompt"));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Save &repaired bytes"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Keep the file's UTF-8"));
    box.setDefaultButton(QMessageBox::Yes);
    // Escape writes nothing new: the file keeps its own form.
    box.setEscapeButton(QMessageBox::No);
    // Only Yes makes this false, so that the repaired bytes are written; No and Escape both make
    // it true and keep the file's UTF-8.
    FDocument->setSavesKeepFileEncoding(execMessageBox(box) != QMessageBox::Yes);
}
