// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>
#include <QString>

#include <memory>

// Answers the next modal dialog from a timer, the way a user would, so that a test can run
// code that opens one without blocking. Each call arms one answer; it waits up to five
// seconds for a modal dialog of the right kind to appear.
namespace TModalAnswer {

// What the answered dialog showed, filled in when it is answered.
struct TSeen
{
    bool armed = true; // set to false to stop waiting for the dialog
    bool answered = false;
    QString title;
    QString text;
    QString objectName;
    QString defaultButton; // the text of the default button
    QString initialFile; // file dialogs: the name field as the dialog opened
};

// Clicks the given button of the next QMessageBox.
std::shared_ptr<TSeen> messageBox(QMessageBox::StandardButton button);

// Presses Escape in the next QMessageBox.
std::shared_ptr<TSeen> messageBoxEscape();

// Types the path into the next QFileDialog and accepts it; an empty path cancels it.
std::shared_ptr<TSeen> fileDialog(const QString &path);

} // namespace TModalAnswer
