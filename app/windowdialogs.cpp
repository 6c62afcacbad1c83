// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowdialogs.h"

#include "app/mNFOAbout.h"
#include "platform/appinfo.h"
#include "platform/filename.h"
#include "platform/gui/dialogseams.h"
#include "styles/gui/mColorEditor.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// The Windows filter "NFO files (*.nfo)|*.nfo|Textfiles (*.txt)|*.txt|All files (*.*)|*.*".
// "All files" uses "*": on Linux "*.*" would hide every file without a dot in its name. The
// Open dialog's first filter shows the .diz files beside the .nfo files.
const QStringList kNfoFilters = {
    QStringLiteral("NFO files (*.nfo)"),
    QStringLiteral("Textfiles (*.txt)"),
    QStringLiteral("All files (*)"),
};
const QStringList kOpenFilters = {
    QStringLiteral("NFO and DIZ files (*.nfo *.diz)"),
    kNfoFilters.at(1),
    kNfoFilters.at(2),
};

QFileDialog *makeFileDialog(QWidget *parent, const QString &name, const QString &title,
                            QFileDialog::AcceptMode mode)
{
    auto *dialog = new QFileDialog(parent, title);
    dialog->setObjectName(name);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    const QStringList &filters = mode == QFileDialog::AcceptOpen ? kOpenFilters : kNfoFilters;
    dialog->setNameFilters(filters);
    dialog->selectNameFilter(filters.first());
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

} // namespace

bool replaceConfirmed(QWidget *parent, const QStringList &taken, const QString &objectName)
{
    const QString text = taken.size() == 1
        ? QStringLiteral("\"%1\" already exists.\r\nDo you want to replace it?").arg(taken.first())
        : QStringLiteral("\"%1\" and %2 more of the pictures already exist.\r\nDo you want to "
                         "replace them?")
              .arg(taken.first())
              .arg(taken.size() - 1);
    QMessageBox box(QMessageBox::Warning, applicationTitle(), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(objectName);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return execMessageBox(box) == QMessageBox::Yes;
}

TWindowDialogs::TWindowDialogs(QWidget *window, TStyleHost &host) : FWindow(window), FHost(host) { }

TNFOAbout *TWindowDialogs::about()
{
    if (!FAbout)
        FAbout = new TNFOAbout(FWindow);
    return FAbout;
}

TColorEditor *TWindowDialogs::colorEditor()
{
    if (!FColorEditor)
        FColorEditor = new TColorEditor(FHost, FWindow);
    return FColorEditor;
}

QString TWindowDialogs::askOpenFileName(const QString &initialName)
{
    if (!odNFOFile)
        odNFOFile = makeFileDialog(FWindow, QStringLiteral("odNFOFile"),
                                   QStringLiteral("open...nfo.file"), QFileDialog::AcceptOpen);
    return execFileDialog(*odNFOFile, initialName);
}

QString TWindowDialogs::askSaveFileName(const QString &initialName)
{
    if (!sdNFOFile)
        sdNFOFile = makeFileDialog(FWindow, QStringLiteral("sdNFOFile"),
                                   QStringLiteral("save...nfo.file"), QFileDialog::AcceptSave);
    QString name = initialName;
    for (;;) {
        name = execFileDialog(*sdNFOFile, name);
        // Something at the name, even a link that leads nowhere, is replaced by a save there.
        if (name.isEmpty() || !fileExists(name, TLinks::NotFollowed)
            || replaceConfirmed(FWindow, {name}, QStringLiteral("replacePrompt")))
            return name;
    }
}
