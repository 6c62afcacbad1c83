// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktopurl.h"

#include <QDesktopServices>

#include <utility>

namespace {

// Hands addresses to the desktop or, while the shared record is recording, only notes them there;
// the seam functions switch that state, drain the list and reset it.
struct TRecord
{
    bool recording = false;
    bool refusing = false;
    QList<QUrl> opened;
};

TRecord &record()
{
    static TRecord r;
    return r;
}

} // namespace

bool openInDesktop(const QUrl &url)
{
    if (record().recording) {
        record().opened.append(url);
        return !record().refusing;
    }
    return QDesktopServices::openUrl(url);
}

namespace TDesktopSeam {

void startRecording()
{
    record().recording = true;
}

QList<QUrl> takeOpened()
{
    return std::exchange(record().opened, {});
}

void setRefusing(bool refusing)
{
    record().refusing = refusing;
}

void stopRecording()
{
    // Drops the refusal and the addresses not taken too, so a later recording starts from the
    // defaults.
    record() = TRecord();
}

} // namespace TDesktopSeam
