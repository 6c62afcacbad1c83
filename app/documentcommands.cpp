// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's document commands: open, drop, new, save, save as and the save
// prompt.
//
// A big document is written in the background (TBackgroundSave), so that the window goes on
// painting and answering while it is written: Save and Save As return at once and take the
// document's new state once the file is in place. Meanwhile the text takes edits (the file
// gets the text as it was at Save, and the document stays modified when it was edited since),
// and every command that needs the result (the save prompt's Yes, Open, New, a drop, a recent
// file, closing, another save) first waits for the write to end (settleDocument).
#include "mKelvane.h"

#include "app/backgroundsave.h"
#include "app/linkmenu.h"
#include "app/loadprogress.h"
#include "app/repairoffer.h"
#include "app/textarea/textarea.h"
#include "app/viewcommands.h"
#include "document/document.h"
#include "platform/appinfo.h"
#include "platform/filename.h"
#include "platform/gui/dialogseams.h"
#include "platform/gui/errorbox.h"

#include "ui_kelvane.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>

#include <optional>
#include <utility>

namespace {

// The first dropped item that is a local file, or "".
QString firstLocalFile(const QMimeData *mime)
{
    const QList<QUrl> urls = mime->urls();
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        // The name's own bytes, percent-decoded: toLocalFile() would lose those that are not
        // UTF-8. Another host's file is named as toLocalFile() names it.
        QString path = fileNameFromBytes(
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
        if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
            path = QStringLiteral("//") + url.host() + path;
        return path;
    }
    return QString();
}

} // namespace

void TKelvane::OpenDocument(const QString &path)
{
    // A choice of encoding lasts while its document is open.
    if (!FFileName.isEmpty() && path != FFileName)
        FEncodingChoice.reset();
    FDocument->loadFromFile(path, FEncodingChoice);
    // A big file goes on loading from the event loop; its loadFinished() completes the open,
    // Escape stops it.
    if (!FDocument->isLoading())
        finishOpen(path);
    else
        FLoadProgress->watch(path);
}

void TKelvane::finishOpen(const QString &path)
{
    FFileName = path;
    ui->meNFOFile->viewport()->repaint();
    FLinkMenu->scan(FDocument->text());
    FModified = false;
    FView->documentOpened();
}

bool TKelvane::QuerySaveChanges()
{
    if (!FModified)
        return true;

    QString message = QStringLiteral("The current file was changed and is not saved yet.");
    if (!FFileName.isEmpty())
        message += QStringLiteral("\r\n\r\n") + FFileName;
    message += QStringLiteral("\r\n\r\nDo you want to save now?");

    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), message,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("savePrompt"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    const QMessageBox::StandardButton answer = execMessageBox(box);

    if (answer == QMessageBox::No)
        return true;
    if (answer != QMessageBox::Yes)
        return false;
    if (!FFileName.isEmpty()) {
        writeDocument(FFileName);
        FModified = false;
        return true;
    }
    const QString chosen = FDialogs.askSaveFileName(QString());
    if (chosen.isEmpty())
        return false;
    writeDocument(chosen);
    FFileName = chosen;
    FModified = false;
    return true;
}

// Writes the text to path and returns once it is written, the window painting meanwhile.
// Throws TFileError naming the file and the reason when it could not be written.
void TKelvane::writeDocument(const QString &path)
{
    settleDocument();
    saveDocument(path, [this](bool editedMeanwhile) {
        if (editedMeanwhile)
            FModified = true;
    });
    if (const std::optional<QString> failure = FSave->wait())
        throw TFileError(*failure);
}

// Writes the text to path, then runs saved (TBackgroundSave::save), once the document has
// settled.
void TKelvane::saveDocument(const QString &path, std::function<void(bool editedMeanwhile)> saved)
{
    settleDocument();
    FRepair->askSaveEncoding();
    FSave->save(path, std::move(saved));
}

// Ends what the document is still doing before a command uses it: a save in progress (its
// failure shown) and a load in progress. Until then, the name and the text are still those of
// the document before it.
void TKelvane::settleDocument()
{
    if (const std::optional<QString> failure = FSave->wait())
        showErrorBox(this, *failure);
    FDocument->finishLoading();
}

// The one way out of the current document (Open, New, a drop, a recent file, closing): the
// document settles, then unsaved changes are offered for saving. False when the user stays.
bool TKelvane::leaveDocument()
{
    settleDocument();
    return QuerySaveChanges();
}

void TKelvane::actionOpenExecute()
{
    if (!leaveDocument())
        return;
    AddRecentFile(FFileName);
    const QString chosen = FDialogs.askOpenFileName(FFileName);
    if (chosen.isEmpty())
        return;
    OpenDocument(chosen);
}

void TKelvane::mmiNewClick()
{
    if (!leaveDocument())
        return;
    AddRecentFile(FFileName);
    FLinkMenu->forget();
    FFileName.clear();
    FDocument->clear();
    FModified = false;
}

void TKelvane::tbtSaveClick()
{
    settleDocument();
    if (FFileName.isEmpty()) {
        tbtSaveAsClick();
        return;
    }
    saveDocument(FFileName, [this](bool editedMeanwhile) { FModified = editedMeanwhile; });
}

void TKelvane::tbtSaveAsClick()
{
    settleDocument();
    const QString chosen = FDialogs.askSaveFileName(FFileName);
    if (chosen.isEmpty())
        return;
    AddRecentFile(FFileName);
    saveDocument(chosen, [this, chosen](bool editedMeanwhile) {
        FFileName = chosen;
        FModified = editedMeanwhile;
    });
}

void TKelvane::dragEnterEvent(QDragEnterEvent *event)
{
    if (!firstLocalFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TKelvane::dropEvent(QDropEvent *event)
{
    // Only the first dropped local file counts; further files and the position are ignored.
    const QString path = firstLocalFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // The prompt and the load run after the drop has ended, not inside the drag loop.
    QMetaObject::invokeMethod(
        this, [this, path] { guarded(this, [&] { WMDropFiles(path); }); }, Qt::QueuedConnection);
}

void TKelvane::WMDropFiles(const QString &path)
{
    if (!leaveDocument())
        return;
    OpenDocument(path);
}
