// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>
#include <QString>

#include <memory>

// Answers the next message box from a timer, the way a user would, so that a test can look
// at the real box (its default button, Escape) while code that opens it runs. Where only the
// answer matters, the dialog seams of platform/gui/dialogseams.h are simpler. Each call arms one
// answer; it waits up to five seconds for a modal dialog of the right kind to appear.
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
};

// Clicks the given button of the next QMessageBox.
std::shared_ptr<TSeen> messageBox(QMessageBox::StandardButton button);

// Presses Escape in the next QMessageBox.
std::shared_ptr<TSeen> messageBoxEscape();

} // namespace TModalAnswer
