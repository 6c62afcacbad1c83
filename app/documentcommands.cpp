// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's document commands: open, drop, new, save, save as and the save
// prompt.
//
// A big document is written in the background (TDocument::startSaving), so that the window
// goes on painting and answering while it is written: Save and Save As return at once and
// take the document's new state once the file is in place. Meanwhile the text takes edits
// (the file gets the text as it was at Save, and the document stays modified when it was
// edited since), and every command that needs the result (the save prompt's Yes, Open, New, a
// drop, a recent file, closing, another save) first waits for the write to end.
#include "mKelvane.h"

#include "app/loadprogress.h"
#include "app/textarea/textarea.h"
#include "document/document.h"
#include "platform/appinfo.h"
#include "platform/filename.h"
#include "platform/gui/dialogseams.h"
#include "platform/gui/errorbox.h"

#include "ui_kelvane.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>

#include <utility>

namespace {

// Documents of this size and more are written in the background; smaller ones are written
// at once, before the command returns.
constexpr qsizetype kBackgroundSaveSize = qsizetype(1) << 20;

const QString kSaving = QStringLiteral("Saving...");

// The Windows filter "NFO files (*.nfo)|*.nfo|Textfiles (*.txt)|*.txt|All files (*.*)|*.*".
// "All files" uses "*": on Linux "*.*" would hide every file without a dot in its name.
const QStringList kNfoFilters = {
    QStringLiteral("NFO files (*.nfo)"),
    QStringLiteral("Textfiles (*.txt)"),
    QStringLiteral("All files (*)"),
};

QFileDialog *makeFileDialog(QWidget *parent, const QString &name, const QString &title,
                            QFileDialog::AcceptMode mode)
{
    auto *dialog = new QFileDialog(parent, title);
    dialog->setObjectName(name);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    dialog->setNameFilters(kNfoFilters);
    dialog->selectNameFilter(kNfoFilters.first());
    dialog->setDefaultSuffix(QStringLiteral("nfo"));
    dialog->setSizeGripEnabled(true);
    if (mode == QFileDialog::AcceptOpen) {
        dialog->setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog->setFileMode(QFileDialog::AnyFile);
        // The program asks itself, after the dialog (askSaveFileName).
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    }
    // The completion list of the name field is a window of its own, which the dialog leaves
    // open when Enter in the list chose the file: the list only closes once the field has
    // lost the focus, and the dialog is kept for the next time. Left open, it covered the
    // window and took the next keys (Escape among them). It closes with the dialog.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog] {
        const QList<QCompleter *> completers = dialog->findChildren<QCompleter *>();
        for (QCompleter *completer : completers)
            if (completer->popup()->isVisible())
                completer->popup()->hide();
    });
    return dialog;
}

// Asks whether the file at the name may be replaced; No is the default answer.
bool replaceConfirmed(QWidget *parent, const QString &path)
{
    QMessageBox box(
        QMessageBox::Warning, applicationTitle(),
        QStringLiteral("\"%1\" already exists.\r\nDo you want to replace it?").arg(path),
        QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("replacePrompt"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return execMessageBox(box) == QMessageBox::Yes;
}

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

// The file dialogs are made when first needed: building them (file system model, icons)
// would cost every start time and memory.
QFileDialog *TKelvane::openDialog()
{
    if (!odNFOFile)
        odNFOFile = makeFileDialog(this, QStringLiteral("odNFOFile"),
                                   QStringLiteral("open...nfo.file"), QFileDialog::AcceptOpen);
    return odNFOFile;
}

QFileDialog *TKelvane::saveDialog()
{
    if (!sdNFOFile)
        sdNFOFile = makeFileDialog(this, QStringLiteral("sdNFOFile"),
                                   QStringLiteral("save...nfo.file"), QFileDialog::AcceptSave);
    return sdNFOFile;
}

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
    ScanHyperlinks();
    FModified = false;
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
    const QString chosen = askSaveFileName(QString());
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
    finishSaving();
    QString failure;
    FSaveFailure = &failure;
    const auto forget = qScopeGuard([this] { FSaveFailure = nullptr; });
    saveDocument(path, [] {});
    finishSaving();
    if (!failure.isEmpty())
        throw TFileError(failure);
}

// Writes the text to path, then runs `saved`. A big document is written in the background:
// this returns at once and the status bar says so; `saved` runs once the file is in place,
// and a failure is shown then instead. A small one is written at once, and a failure thrown.
void TKelvane::saveDocument(const QString &path, std::function<void()> saved)
{
    finishSaving();
    FDocument->finishLoading();
    if (FDocument->buffer().size() < kBackgroundSaveSize) {
        FDocument->saveToFile(path);
        saved();
        return;
    }
    // An edit while the file is written is not in it: the document stays modified.
    FAfterSaving = [this, saved = std::move(saved), revision = FDocument->revision()] {
        saved();
        if (FDocument->revision() != revision)
            FModified = true;
    };
    FDocument->startSaving(path);
    ui->sbarMain->showMessage(kSaving);
}

// Returns once no save is running. The window paints meanwhile, but the user's keys and
// clicks wait until the write has ended, so no command starts in between; a failure of that
// save has been reported when this returns.
void TKelvane::finishSaving()
{
    if (!FDocument->isSaving())
        return;
    QEventLoop wait;
    connect(FDocument, &TDocument::saveFinished, &wait, &QEventLoop::quit);
    connect(FDocument, &TDocument::saveFailed, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

// A background save has ended, without failure or with this message.
void TKelvane::savingEnded(const QString &failure)
{
    if (ui->sbarMain->currentMessage() == kSaving)
        ui->sbarMain->showMessage(statusTip()); // the window's own hint
    const std::function<void()> saved = std::exchange(FAfterSaving, nullptr);
    if (failure.isEmpty()) {
        if (saved)
            saved();
    } else if (FSaveFailure) {
        *FSaveFailure = failure;
    } else {
        showErrorBox(this, failure);
    }
}

// The name chosen in the save dialog, or "" when it was cancelled. A name that is taken
// comes back only when the user agreed to replace the file there; No shows the dialog again,
// at that name.
QString TKelvane::askSaveFileName(const QString &initialName)
{
    QString name = initialName;
    for (;;) {
        name = execFileDialog(*saveDialog(), name);
        // Something at the name, even a link that leads nowhere, is replaced by a save there.
        if (name.isEmpty() || !fileExists(name, TLinks::NotFollowed)
            || replaceConfirmed(this, name))
            return name;
    }
}

void TKelvane::actionOpenExecute()
{
    finishSaving();
    FDocument->finishLoading();
    if (!QuerySaveChanges())
        return;
    AddRecentFile(FFileName);
    const QString chosen = execFileDialog(*openDialog(), FFileName);
    if (chosen.isEmpty())
        return;
    OpenDocument(chosen);
}

void TKelvane::mmiNewClick()
{
    finishSaving();
    FDocument->finishLoading();
    if (!QuerySaveChanges())
        return;
    AddRecentFile(FFileName);
    ForgetHyperlinks();
    FFileName.clear();
    FDocument->clear();
    FModified = false;
}

// Save and Save As first finish a load or a save in progress: until it ends, the name and the
// text are still those of the document before it.
void TKelvane::tbtSaveClick()
{
    finishSaving();
    FDocument->finishLoading();
    if (FFileName.isEmpty()) {
        tbtSaveAsClick();
        return;
    }
    saveDocument(FFileName, [this] { FModified = false; });
}

void TKelvane::tbtSaveAsClick()
{
    finishSaving();
    FDocument->finishLoading();
    const QString chosen = askSaveFileName(FFileName);
    if (chosen.isEmpty())
        return;
    AddRecentFile(FFileName);
    saveDocument(chosen, [this, chosen] {
        FFileName = chosen;
        FModified = false;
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
    finishSaving();
    FDocument->finishLoading();
    if (!QuerySaveChanges())
        return;
    OpenDocument(path);
}
