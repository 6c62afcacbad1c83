// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The list of up to ten recently left documents, most recent first, kept in the section
// "RecentFiles" of the settings file: "Count" and "File0", "File1", ... Paths are stored as
// the bytes of the file name (platform/filename.h), so names that are not UTF-8 come back as
// they were. Paths compare exactly: Linux file names differ by letter case.
//
// Nothing is cached between calls beyond the list itself; every change writes the file at
// once through the profile layer, so another instance that writes later wins.
class TRecentFiles
{
public:
    static constexpr int MaxCount = 10;

    // Image of a recent entry in the tool bar image list: a text art page for ".nfo" and
    // ".diz" files, a notepad page for everything else.
    static constexpr int NfoImage = 8;
    static constexpr int TextImage = 10;

    // Only remembers the settings file (kelvane.ini with its full path); reads nothing.
    explicit TRecentFiles(QString settingsFile);

    // Reads the list: "Count" taken as one byte (the stored value modulo 256), cut to ten
    // for a file edited by hand, then File0 to File<count-1>, a missing one as "-empty-".
    // Reading never fails: a missing or unreadable file gives an empty list.
    void load();

    const QStringList &entries() const { return FEntries; }

    // Puts the path of a document being left at the front and writes the list. A new path
    // pushes the others down (the tenth drops out of a full list) and writes all File keys,
    // then Count; a path already in the list moves to the front and only the File keys are
    // written. Returns true when the list was written (the menu must be built again), false
    // when nothing was done: an empty path (an untitled document), or a path the settings
    // file cannot give back exactly (a line break or NUL in it, or longer than a value may
    // be), which is left out rather than stored damaged. A failed write throws TFileError
    // naming the file; the list in memory has changed already.
    bool add(const QString &path);

    // NfoImage when the path's extension is exactly ".nfo" or ".diz" (letter case counts),
    // else TextImage. The extension runs from the last "." to the end, unless a "/" follows
    // that ".", when there is none.
    static int imageIndex(const QString &path);

    // What an entry reads as when its key is missing from the file.
    static QString emptyEntry() { return QStringLiteral("-empty-"); }

private:
    QString FSettingsFile;
    QStringList FEntries;
};
