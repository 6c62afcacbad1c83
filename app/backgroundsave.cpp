// SPDX-License-Identifier: GPL-3.0-or-later
#include "backgroundsave.h"

#include "document/document.h"
#include "platform/gui/errorbox.h"

#include <QScopeGuard>
#include <QStatusBar>
#include <QWidget>

#include <utility>

namespace {

// Documents of this size and more are written in the background; smaller ones are written
// at once, before the command returns.
constexpr qsizetype kBackgroundSaveSize = qsizetype(1) << 20;

const QString kSaving = QStringLiteral("Saving...");

} // namespace

TBackgroundSave::TBackgroundSave(QWidget *window, QStatusBar *bar, TDocument *document)
    : QObject(window), FWindow(window), FBar(bar), FDocument(document)
{
    connect(FDocument, &TDocument::saveFinished, this, [this] { ended(QString()); });
    connect(FDocument, &TDocument::saveFailed, this,
            [this](const QString &, const QString &message) { ended(message); });
}

void TBackgroundSave::save(const QString &path, std::function<void(bool editedMeanwhile)> saved)
{
    if (FDocument->buffer().size() < kBackgroundSaveSize) {
        FDocument->saveToFile(path);
        saved(false);
        return;
    }
    // An edit while the file is written is not in it: the document stays modified.
    FAfterSaving = [this, saved = std::move(saved), revision = FDocument->revision()] {
        saved(FDocument->revision() != revision);
    };
    FDocument->startSaving(path);
    FBar->showMessage(kSaving);
}

std::optional<QString> TBackgroundSave::wait()
{
    const bool taken = std::exchange(FFailureTaken, true);
    const auto restore = qScopeGuard([this, taken] { FFailureTaken = taken; });
    return FDocument->waitForSaveKeepingWindowPainted();
}

// A background save has ended, without failure or with this message.
void TBackgroundSave::ended(const QString &failure)
{
    if (FBar->currentMessage() == kSaving)
        FBar->showMessage(FWindow->statusTip()); // the window's own hint
    const std::function<void()> saved = std::exchange(FAfterSaving, nullptr);
    if (failure.isEmpty()) {
        if (saved)
            saved();
    } else if (!FFailureTaken) {
        showErrorBox(FWindow, failure);
    }
}
