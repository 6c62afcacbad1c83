// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's View > Encoding (TEncodingCommands), and the handlers of TKelvane that
// call it.
#include "encodingcommands.h"

#include "mKelvane.h"

#include "app/documentfile.h"
#include "document/document.h"

#include <QActionGroup>
#include <QMenu>

#include <utility>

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

TEncodingCommands::TEncodingCommands(QMenu *view, TDocumentFile &file, std::function<bool()> leave,
                                     std::function<void(const QString &path)> open)
    : QObject(view), FFile(file), FLeave(std::move(leave)), FOpen(std::move(open)),
      mmiEncoding(view->addMenu(QStringLiteral("&Encoding")))
{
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
        connect(item, &QAction::triggered, this, [this, choice] { emit itemClicked(choice); });
    }
    connect(FFile.document(), &TDocument::encodingChanged, this, &TEncodingCommands::showChoice);
    showChoice();
}

std::optional<TEncodingChoice> TEncodingCommands::choiceFor(const QString &path)
{
    if (!FFile.fileName().isEmpty() && path != FFile.fileName())
        FChoice.reset();
    return FChoice;
}

void TEncodingCommands::showChoice()
{
    const TEncodingChoice current = choiceOfEncoding(FFile.document()->encoding());
    for (const TEncodingChoice choice : kChoices) {
        if (QAction *item = mmiEncoding->findChild<QAction *>(
                QLatin1String(choiceObjectName(choice)), Qt::FindDirectChildrenOnly))
            item->setChecked(choice == current);
    }
}

// Reads the same bytes through the chosen table: the file again (once a save in progress has
// ended, and after the save prompt when the text was changed), or, for a text that has no
// file, the bytes held. The check shows
// the document's encoding again afterwards, whether it changed or not.
void TEncodingCommands::choose(TEncodingChoice choice)
{
    TDocument *document = FFile.document();
    if (choice == choiceOfEncoding(document->encoding()))
        return;
    if (FFile.fileName().isEmpty()) {
        if (choice != TEncodingChoice::Utf8 && !document->encoding().utf8)
            document->setTable(TEncodingText::tableOf(choice));
        showChoice();
        return;
    }
    if (!FLeave()) {
        showChoice();
        return;
    }
    FChoice = choice;
    const QString path = FFile.fileName();
    FOpen(path);
    showChoice();
}

void TKelvane::setEncodingChoice(std::optional<TEncodingChoice> choice)
{
    FEncoding->setChoice(choice);
}

void TKelvane::mmiEncodingClick(TEncodingChoice choice)
{
    FEncoding->choose(choice);
}
