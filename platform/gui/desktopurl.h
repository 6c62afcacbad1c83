// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QUrl>

// Every web address the program opens (the Internet menu's pages, the links of the document)
// goes through this one call: the desktop's default handler for the address
// (QDesktopServices::openUrl), never a shell command line. Returns whether the desktop took
// it; the caller says so when it did not.
bool openInDesktop(const QUrl &url);

// Test seam. While recording, openInDesktop() opens nothing: it notes the address and
// reports success, so that a test sees exactly what would have reached the desktop without
// a browser starting. Only tests record.
namespace TDesktopSeam {

void startRecording();
// The addresses handed over since recording started or since the last call, oldest first.
QList<QUrl> takeOpened();
// While recording, whether the desktop takes the addresses (the default) or refuses them,
// as a desktop without a browser does: openInDesktop() then notes them and returns false.
void setRefusing(bool refusing);
// Forgets the record; addresses are opened for real again.
void stopRecording();

} // namespace TDesktopSeam
