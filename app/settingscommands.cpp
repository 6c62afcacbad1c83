// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's settings: the options read at start and written at close, and the list
// of recently left documents (TRecentMenu).
#include "mKelvane.h"

#include "app/recentmenu.h"
#include "app/textarea/textarea.h"
#include "platform/gui/errorbox.h"
#include "settings/windowoptions.h"

#include "ui_kelvane.h"

#include <QScreen>
#include <QSignalBlocker>

// The settings file keeps every zoom the text area can show.
static_assert(TWindowOptions::kMaxZoom == TTextArea::kMaxZoom);

namespace {

// The stored size within the window's minimum and the desktop: a size edited by hand (or
// from a larger screen) must neither hide the window's edges nor ask for a huge window.
int boundedLength(int stored, int least, int room)
{
    return qBound(least, stored, qMax(least, room));
}

} // namespace

QString TKelvane::settingsFile() const
{
    return FFolders.programFolder + QStringLiteral("kelvane.ini");
}

void TKelvane::LoadSettings()
{
    const TWindowOptions options = readWindowOptions(settingsFile());

    const QSize room = screen()->availableGeometry().size();
    resize(boundedLength(options.width, minimumWidth(), room.width()),
           boundedLength(options.height, minimumHeight(), room.height()));
    // The size above stays the one the window returns to when restored.
    if (options.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);

    {
        // Only the selection is taken here; the style is applied once invert is set too.
        const QSignalBlocker quiet(ui->cbColorScheme);
        const bool inList
            = options.lastStyle >= 0 && options.lastStyle < ui->cbColorScheme->count();
        ui->cbColorScheme->setCurrentIndex(inList ? options.lastStyle : -1);
    }
    ui->chkInvert->setChecked(options.invert);
    cbColorSchemeChange();

    ui->tbtToggleReadOnly->setChecked(options.readOnly);
    tbtToggleReadOnlyClick();
    ui->meNFOFile->setZoom(options.zoom);
    ui->mmiFitOnOpen->setChecked(options.fitOnOpen);

    FRecentMenu->load();
}

// Throws TFileError naming kelvane.ini when a write fails; the keys after it are not written.
void TKelvane::SaveSettings()
{
    TWindowOptions options;
    options.lastStyle = ui->cbColorScheme->currentIndex();
    options.invert = ui->chkInvert->isChecked();
    options.readOnly = ui->tbtToggleReadOnly->isChecked();
    options.maximized = isMaximized();
    // Not maximized, this is the window's own size; the size of a maximized one is not written.
    const QSize size = normalGeometry().size();
    options.width = size.width();
    options.height = size.height();
    options.zoom = ui->meNFOFile->zoom();
    options.fitOnOpen = ui->mmiFitOnOpen->isChecked();
    writeWindowOptions(settingsFile(), options);
}

// Called with the document being left by Open, New and Save As, and by nothing else. The
// document comes before its history: a list that cannot be written (a write-protected settings
// folder, a full disk) is reported, and the command that leaves the document goes on.
void TKelvane::AddRecentFile(const QString &path)
{
    guarded(this, [&] { FRecentMenu->add(path); });
}

// Opens the entry at the item's position. The list stays as it is: the file moves to the
// front only when it is left later.
void TKelvane::RecentFileItemClick(QAction *item)
{
    if (!leaveDocument())
        return;
    const QString path = FRecentMenu->pathOf(item);
    if (!path.isEmpty())
        OpenDocument(path);
}
