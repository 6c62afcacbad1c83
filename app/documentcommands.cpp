// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's document commands: open, drop, new, save, save as and the save
// prompt.
#include "mKelvane.h"

#include "app/textarea/textarea.h"
#include "document/document.h"
#include "platform/appinfo.h"
#include "platform/dialogseams.h"
#include "platform/errorbox.h"
#include "platform/filename.h"

#include "ui_kelvane.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>

namespace {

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
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    }
    return dialog;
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
    FDocument->loadFromFile(path);
    // A big file goes on loading from the event loop; its loadFinished() completes the open.
    if (!FDocument->isLoading())
        finishOpen(path);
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

void TKelvane::writeDocument(const QString &path)
{
    FDocument->saveToFile(path);
}

QString TKelvane::askSaveFileName(const QString &initialName)
{
    return execFileDialog(*saveDialog(), initialName);
}

void TKelvane::actionOpenExecute()
{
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
    FDocument->finishLoading();
    if (!QuerySaveChanges())
        return;
    AddRecentFile(FFileName);
    ForgetHyperlinks();
    FFileName.clear();
    FDocument->clear();
    FModified = false;
}

// Save and Save As first finish a load in progress: until it ends, the name and the text are
// still those of the document before it.
void TKelvane::tbtSaveClick()
{
    FDocument->finishLoading();
    if (FFileName.isEmpty()) {
        tbtSaveAsClick();
        return;
    }
    writeDocument(FFileName);
    FModified = false;
}

void TKelvane::tbtSaveAsClick()
{
    FDocument->finishLoading();
    const QString chosen = askSaveFileName(FFileName);
    if (chosen.isEmpty())
        return;
    AddRecentFile(FFileName);
    writeDocument(chosen);
    FFileName = chosen;
    FModified = false;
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
            this, [this, path] { guarded(this, [&] { WMDropFiles(path); }); },
            Qt::QueuedConnection);
}

void TKelvane::WMDropFiles(const QString &path)
{
    FDocument->finishLoading();
    if (!QuerySaveChanges())
        return;
    OpenDocument(path);
}
