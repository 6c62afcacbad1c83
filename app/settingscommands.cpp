// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's settings: the options read at start and written at close, and the list
// of recently left documents with its submenu.
#include "mKelvane.h"

#include "app/textarea/textarea.h"
#include "widgets/toolbarimages.h"
#include "document/document.h"
#include "platform/gui/errorbox.h"
#include "settings/shortencaption.h"
#include "settings/windowoptions.h"

#include "ui_kelvane.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QScreen>
#include <QSignalBlocker>

// The settings file keeps every zoom the text area can show.
static_assert(TWindowOptions::kMaxZoom == TTextArea::kMaxZoom);

namespace {

// A recent entry's caption may be this wide in the window's font before it is shortened.
constexpr int RecentCaptionLimit = 220;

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

    FRecentFiles.load();
    FRecentCount = quint8(FRecentFiles.entries().size());
    BuildRecentFilesMenu();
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
    guarded(this, [&] { recordRecentFile(path); });
}

// AddRecentFile without the message: throws TFileError naming kelvane.ini when the list cannot
// be written. Closing calls it, to report the list and the options in one message.
void TKelvane::recordRecentFile(const QString &path)
{
    const auto listChanged = [this] {
        FRecentCount = quint8(FRecentFiles.entries().size());
        BuildRecentFilesMenu();
    };
    try {
        // Nothing for an untitled document, nor for a name the settings file could not give
        // back as it is: the document itself is not affected.
        if (!FRecentFiles.add(path))
            return;
    } catch (...) {
        // The list has changed although the file could not be written. The submenu is built
        // again all the same, so that each item still opens the path it shows.
        listChanged();
        throw;
    }
    listChanged();
}

void TKelvane::BuildRecentFilesMenu()
{
    // Each item leaves the submenu as it is deleted.
    qDeleteAll(FRecentItems);
    FRecentItems.clear();

    const QStringList &entries = FRecentFiles.entries();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString &path = entries.at(i);
        QString caption = QLatin1Char('&') + QString::number(i) + QLatin1Char(' ');
        const qsizetype prefixLength = caption.size();
        caption += path;
        ShortenCaption(QLatin1Char('/'), RecentCaptionLimit, caption);
        // Qt takes "&" for the accelerator mark and a tab for the start of the shortcut
        // column: in the path, "&" is doubled to show as itself and a tab shows as a blank.
        QString shownPath = caption.mid(prefixLength);
        shownPath.replace(QLatin1Char('&'), QLatin1String("&&"));
        shownPath.replace(QLatin1Char('\t'), QLatin1Char(' '));

        auto *item = new QAction(ui->mmiRecentFiles);
        item->setIcon(ilToolbar(TRecentFiles::imageIndex(path)));
        item->setText(caption.left(prefixLength) + shownPath);
        item->setStatusTip(path); // the hint "|" + the full path: no tool tip
        connect(item, &QAction::triggered, this,
                [this, item] { guarded(this, [&] { RecentFileItemClick(item); }); });
        FRecentItems.append(item);
    }
    ui->mmiRecentFiles->addActions(FRecentItems);
}

// Opens the entry at the item's position. The list stays as it is: the file moves to the
// front only when it is left later.
void TKelvane::RecentFileItemClick(QAction *item)
{
    finishSaving();
    FDocument->finishLoading();
    if (!QuerySaveChanges())
        return;
    const qsizetype index = ui->mmiRecentFiles->actions().indexOf(item);
    if (index < 0 || index >= FRecentFiles.entries().size())
        return;
    OpenDocument(FRecentFiles.entries().at(index));
}

void TKelvane::ShortenCaption(QChar separator, int limit, QString &caption) const
{
    // Measured as one line in the window's font; "&" counts as an ordinary character.
    const QFontMetrics metrics(font(), this);
    ::ShortenCaption(separator, limit, caption,
                     [&metrics](const QString &text) { return metrics.horizontalAdvance(text); });
}
