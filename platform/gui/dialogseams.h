// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QList>
#include <QMessageBox>
#include <QString>

class QColorDialog;
class QFileDialog;

// Every modal question of the program (the save prompt, the question before a file is
// replaced, the error box, the file dialogs, the color dialog) goes through these calls, which
// show the dialog and return the user's answer.
QMessageBox::StandardButton execMessageBox(QMessageBox &box);
// Shows the file dialog with the initial name (an existing path's folder opened and its name
// selected; "" clears the name field). Returns the chosen path, or "" when cancelled.
QString execFileDialog(QFileDialog &dialog, const QString &initialName);
// Shows the color dialog opened on the initial color. Returns the chosen color, or an invalid
// QColor when cancelled.
QColor execColorDialog(QColorDialog &dialog, const QColor &initial);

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
    QColor initialColor; // color dialogs: the color the dialog would have opened with
};

// The answer for the next message box.
void queueAnswer(QMessageBox::StandardButton button);
// The answer for the next file dialog: the path chosen, or "" to cancel it.
void queueFileName(const QString &path);
// The answer for the next color dialog: the color chosen, or an invalid QColor to cancel it.
void queueColor(const QColor &color);
// Answers queued and not taken yet.
qsizetype pendingAnswers();
// The dialogs answered from the queue since the last call, oldest first.
QList<TShown> takeShown();
// Forgets the queue and the record.
void clear();

} // namespace TDialogSeams
