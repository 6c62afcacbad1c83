// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;
class TColorEditor;
class TNFOAbout;
class TStyleHost;

// Asks whether the files at the paths (one or more, all taken) may be replaced, in a message
// box named objectName; No is the default answer.
bool replaceConfirmed(QWidget *parent, const QStringList &taken, const QString &objectName);

// The main window's dialogs: the About dialog, the style editor and the open and save
// dialogs (odNFOFile, sdNFOFile). Each lives as long as the window and is made when first
// asked for: building them at every start would cost time before the window is seen, or a
// pause just after, and memory for dialogs most starts never show.
class TWindowDialogs
{
public:
    // The style editor changes the styles through host.
    TWindowDialogs(QWidget *window, TStyleHost &host);

    TNFOAbout *about();
    TColorEditor *colorEditor();
    // The file chosen in the open dialog, which starts at initialName; "" when cancelled.
    QString askOpenFileName(const QString &initialName);
    // The name chosen in the save dialog, or "" when it was cancelled. A name that is taken
    // comes back only when the user agreed to replace the file there; No shows the dialog
    // again, at that name.
    QString askSaveFileName(const QString &initialName);

private:
    QWidget *FWindow;
    TStyleHost &FHost;
    TNFOAbout *FAbout = nullptr;
    TColorEditor *FColorEditor = nullptr;
    QFileDialog *odNFOFile = nullptr;
    QFileDialog *sdNFOFile = nullptr;
};
