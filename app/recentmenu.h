// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/recentfiles.h"

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QWidget;

// The recent files submenu (mmiRecentFiles): the list of documents recently left, kept in the
// settings file, and one item per entry, most recent first, built again whenever the list
// changes.
class TRecentMenu : public QObject
{
    Q_OBJECT

public:
    // Fills menu, a submenu of window, from the list in settingsFile.
    TRecentMenu(const QString &settingsFile, QMenu *menu, QWidget *window);

    // Reads the list from the settings file and builds the submenu.
    void load();
    // Puts path at the front of the list and writes it; nothing for an untitled document, nor
    // for a name the settings file could not give back as it is. Throws TFileError naming the
    // settings file when the list cannot be written; the submenu shows the list all the same.
    void add(const QString &path);
    // The entry that item opens, or "" when it is no item of the submenu.
    QString pathOf(QAction *item) const;

signals:
    // An item was chosen.
    void itemClicked(QAction *item);

private:
    void build();

    QMenu *mmiRecentFiles;
    QWidget *FWindow;
    TRecentFiles FRecentFiles; // the documents recently left, most recent first
    QList<QAction *> FRecentItems; // the items of mmiRecentFiles, one per entry, in order
};
