// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

class QFileDialog;

// Every modal question of the program (the save prompt, the error box, the file dialogs)
// goes through these two calls, which show the dialog and return the user's answer.
QMessageBox::StandardButton execMessageBox(QMessageBox &box);
// Shows the file dialog with the initial name (an existing path's folder opened and its name
// selected; "" clears the name field). Returns the chosen path, or "" when cancelled.
QString execFileDialog(QFileDialog &dialog, const QString &initialName);

// Test seams. A test queues the answers a user would give; the next dialogs then take them,
// in order, instead of being shown, and what each would have shown is recorded. With nothing
// queued, dialogs are shown as usual. Only tests queue answers.
namespace TDialogSeams {

// What an answered dialog would have shown.
struct TShown
{
    QString objectName;
    QString title;
    QString text; // message boxes
    QString initialName; // file dialogs: the name the dialog would have opened with
};

// The answer for the next message box.
void queueAnswer(QMessageBox::StandardButton button);
// The answer for the next file dialog: the path chosen, or "" to cancel it.
void queueFileName(const QString &path);
// Answers queued and not taken yet.
qsizetype pendingAnswers();
// The dialogs answered from the queue since the last call, oldest first.
QList<TShown> takeShown();
// Forgets the queue and the record.
void clear();

} // namespace TDialogSeams
