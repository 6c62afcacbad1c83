// SPDX-License-Identifier: GPL-3.0-or-later
#include "recentmenu.h"

#include "app/menucaption.h"
#include "widgets/toolbarimages.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

// A recent entry's caption may be this wide in the window's font before it is shortened.
constexpr int RecentCaptionLimit = 220;

} // namespace

TRecentMenu::TRecentMenu(const QString &settingsFile, QMenu *menu, QWidget *window)
    : QObject(window), mmiRecentFiles(menu), FWindow(window), FRecentFiles(settingsFile)
{ }

void TRecentMenu::load()
{
    FRecentFiles.load();
    build();
}

void TRecentMenu::add(const QString &path)
{
    try {
        if (!FRecentFiles.add(path))
            return;
    } catch (...) {
        // The list has changed although the file could not be written. The submenu is built
        // again all the same, so that each item still opens the path it shows.
        build();
        throw;
    }
    build();
}

// The entry at the item's position.
QString TRecentMenu::pathOf(QAction *item) const
{
    const qsizetype index = mmiRecentFiles->actions().indexOf(item);
    if (index < 0 || index >= FRecentFiles.entries().size())
        return QString();
    return FRecentFiles.entries().at(index);
}

void TRecentMenu::build()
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
        ShortenCaption(*FWindow, QLatin1Char('/'), RecentCaptionLimit, caption);
        // Qt takes "&" for the accelerator mark and a tab for the start of the shortcut
        // column: in the path, "&" is doubled to show as itself and a tab shows as a blank.
        QString shownPath = caption.mid(prefixLength);
        shownPath.replace(QLatin1Char('&'), QLatin1String("&&"));
        shownPath.replace(QLatin1Char('\t'), QLatin1Char(' '));

        auto *item = new QAction(mmiRecentFiles);
        item->setIcon(ilToolbar(TRecentFiles::imageIndex(path)));
        item->setText(caption.left(prefixLength) + shownPath);
        item->setStatusTip(path); // the hint "|" + the full path: no tool tip
        connect(item, &QAction::triggered, this, [this, item] { emit itemClicked(item); });
        FRecentItems.append(item);
    }
    mmiRecentFiles->addActions(FRecentItems);
}
