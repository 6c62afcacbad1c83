// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentfile.h"

#include "app/backgroundsave.h"
#include "app/loadprogress.h"
#include "app/repairoffer.h"
#include "app/textarea/textarea.h"
#include "base/errors.h"
#include "document/document.h"
#include "platform/gui/errorbox.h"

#include <utility>

// Ties one document to its loading, its saving and the status bar. The three helpers share
// FDocument, so it is made before them. load() finishes at once or leaves a running load to
// FLoadProgress, while write() goes through save(), which settles earlier work first.
TDocumentFile::TDocumentFile(QWidget *window, TTextArea *textArea, QStatusBar *bar)
    : QObject(window), FWindow(window), FDocument(new TDocument(window))
{
    textArea->setDocument(FDocument);
    FLoadProgress = new TLoadProgress(window, bar, FDocument);
    FSave = new TBackgroundSave(window, bar, FDocument);
    FRepair = new TRepairOffer(window, bar, FDocument);
}

bool TDocumentFile::load(const QString &path, std::optional<TEncodingChoice> choice)
{
    FDocument->loadFromFile(path, choice);
    if (!FDocument->isLoading())
        return true;
    FLoadProgress->watch(path);
    return false;
}

void TDocumentFile::settle()
{
    if (const std::optional<QString> failure = FSave->wait())
        showErrorBox(FWindow, *failure);
    FDocument->finishLoading();
}

void TDocumentFile::save(const QString &path, std::function<void(bool editedMeanwhile)> saved)
{
    settle();
    FRepair->askSaveEncoding();
    FSave->save(path, std::move(saved));
}

void TDocumentFile::write(const QString &path)
{
    save(path, [this](bool editedMeanwhile) {
        if (editedMeanwhile)
            FModified = true;
    });
    // settle() has already shown the failure of an earlier save, so this one belongs to this
    // write. A small document's failure was thrown by save() above.
    if (const std::optional<QString> failure = FSave->wait())
        throw TFileError(*failure);
}
