// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's encoding commands: View > Encoding, which reads the document's file again
// through another table (or as UTF-8), and the status bar's note of the encoding in use.
#include "mKelvane.h"

#include "app/textarea/textarea.h"
#include "document/document.h"
#include "platform/gui/errorbox.h"

#include "ui_kelvane.h"

#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

namespace {

constexpr TEncodingChoice kChoices[] = {TEncodingChoice::Cp437, TEncodingChoice::Windows1252,
                                        TEncodingChoice::Latin1, TEncodingChoice::Utf8};

const char *choiceObjectName(TEncodingChoice choice)
{
    switch (choice) {
    case TEncodingChoice::Cp437:
        return "mmiEncodingCp437";
    case TEncodingChoice::Windows1252:
        return "mmiEncodingWindows1252";
    case TEncodingChoice::Latin1:
        return "mmiEncodingLatin1";
    case TEncodingChoice::Utf8:
        break;
    }
    return "mmiEncodingUtf8";
}

// The choice that reads the file as the document holds it.
TEncodingChoice choiceOfEncoding(const TFileEncoding &encoding)
{
    return encoding.utf8 ? TEncodingChoice::Utf8 : TEncodingText::choiceOf(encoding.table);
}

} // namespace

// View > Encoding: the three tables and UTF-8 as a radio group. The View menu is made here
// when the window has none yet.
void TKelvane::setUpEncodingMenu()
{
    QMenu *view = ui->mmKelvane->findChild<QMenu *>(QStringLiteral("mmiView"));
    if (!view) {
        view = new QMenu(QStringLiteral("&View"), ui->mmKelvane);
        view->setObjectName(QStringLiteral("mmiView"));
        ui->mmKelvane->insertMenu(ui->mmiHelp->menuAction(), view);
    }
    mmiEncoding = view->addMenu(QStringLiteral("&Encoding"));
    mmiEncoding->setObjectName(QStringLiteral("mmiEncoding"));
    mmiEncoding->menuAction()->setStatusTip(
        QStringLiteral("Shows the file's bytes through another character table."));
    auto *group = new QActionGroup(mmiEncoding);
    group->setExclusive(true);
    for (const TEncodingChoice choice : kChoices) {
        QAction *item = mmiEncoding->addAction(TEncodingText::choiceName(choice));
        item->setObjectName(QLatin1String(choiceObjectName(choice)));
        item->setCheckable(true);
        item->setStatusTip(
            QStringLiteral("Shows the file's bytes as %1.").arg(TEncodingText::choiceName(choice)));
        group->addAction(item);
        connect(item, &QAction::triggered, this,
                [this, choice] { guarded(this, [&] { mmiEncodingClick(choice); }); });
    }
    connect(FDocument, &TDocument::encodingChanged, this, &TKelvane::showEncodingChoice);
    showEncodingChoice();
}

void TKelvane::showEncodingChoice()
{
    if (!mmiEncoding)
        return;
    const TEncodingChoice current = choiceOfEncoding(FDocument->encoding());
    for (const TEncodingChoice choice : kChoices) {
        if (QAction *item = mmiEncoding->findChild<QAction *>(
                QLatin1String(choiceObjectName(choice)), Qt::FindDirectChildrenOnly))
            item->setChecked(choice == current);
    }
}

// Reads the same bytes through the chosen table: the file again (after the save prompt when
// the text was changed), or, for a text that has no file, the bytes held.
void TKelvane::mmiEncodingClick(TEncodingChoice choice)
{
    const auto restore = [this] { showEncodingChoice(); };
    if (choice == choiceOfEncoding(FDocument->encoding()))
        return;
    if (FFileName.isEmpty()) {
        if (choice != TEncodingChoice::Utf8 && !FDocument->encoding().utf8)
            FDocument->setTable(TEncodingText::tableOf(choice));
        restore();
        return;
    }
    if (!QuerySaveChanges()) {
        restore();
        return;
    }
    FEncodingChoice = choice;
    OpenDocument(FFileName);
    restore();
}
