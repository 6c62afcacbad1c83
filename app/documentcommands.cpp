// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's document commands: open, drop, new, save, save as and the save
// prompt, over the document and its file (TDocumentFile).
//
// A big document is written in the background (TBackgroundSave), so that the window goes on
// painting and answering while it is written: Save and Save As return at once and take the
// document's new state once the file is in place. Meanwhile the text takes edits (the file
// gets the text as it was at Save, and the document stays modified when it was edited since),
// and every command that needs the result (the save prompt's Yes, Open, New, a drop, a recent
// file, closing, another save) first waits for the write to end (TDocumentFile::settle).
#include "mKelvane.h"

#include "app/documentfile.h"
#include "app/encodingcommands.h"
#include "app/linkmenu.h"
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
    // A big file goes on loading from the event loop; its loadFinished() completes the open,
    // Escape stops it.
    if (FFile->load(path, FEncoding->choiceFor(path)))
        finishOpen(path);
}

void TKelvane::finishOpen(const QString &path)
{
    FFile->setFileName(path);
    ui->meNFOFile->viewport()->repaint();
    FLinkMenu->scan(document()->text());
    FFile->setModified(false);
    FView->documentOpened();
}

bool TKelvane::QuerySaveChanges()
{
    if (!isModified())
        return true;

    QString message = QStringLiteral("The current file was changed and is not saved yet.");
    if (!fileName().isEmpty())
        message += QStringLiteral("\r\n\r\n") + fileName();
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
    if (!fileName().isEmpty()) {
        FFile->write(fileName());
        FFile->setModified(false);
        return true;
    }
    const QString chosen = FDialogs.askSaveFileName(QString());
    if (chosen.isEmpty())
        return false;
    FFile->write(chosen);
    FFile->setFileName(chosen);
    FFile->setModified(false);
    return true;
}

// The one way out of the current document (Open, New, a drop, a recent file, closing): the
// document settles, then unsaved changes are offered for saving. False when the user stays.
bool TKelvane::leaveDocument()
{
    FFile->settle();
    return QuerySaveChanges();
}

void TKelvane::actionOpenExecute()
{
    if (!leaveDocument())
        return;
    AddRecentFile(fileName());
    const QString chosen = FDialogs.askOpenFileName(fileName());
    if (chosen.isEmpty())
        return;
    OpenDocument(chosen);
}

void TKelvane::mmiNewClick()
{
    if (!leaveDocument())
        return;
    AddRecentFile(fileName());
    FLinkMenu->forget();
    FEncoding->setChoice(std::nullopt);
    FFile->setFileName(QString());
    document()->clear();
    FFile->setModified(false);
}

void TKelvane::tbtSaveClick()
{
    FFile->settle();
    if (fileName().isEmpty()) {
        tbtSaveAsClick();
        return;
    }
    FFile->save(fileName(), [this](bool editedMeanwhile) { FFile->setModified(editedMeanwhile); });
}

void TKelvane::tbtSaveAsClick()
{
    FFile->settle();
    const QString chosen = FDialogs.askSaveFileName(fileName());
    if (chosen.isEmpty())
        return;
    AddRecentFile(fileName());
    FFile->save(chosen, [this, chosen](bool editedMeanwhile) {
        FFile->setFileName(chosen);
        FFile->setModified(editedMeanwhile);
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
