// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "styles/colorstyle.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The color styles of one settings folder: the style file "kelvanecolors.ini" (one section
// per style, in list order, with the keys FG and BG) and its one-level backup
// "kelvanecolors.ini.bak", a copy of the style file taken just before each change.
//
// Every change rewrites the style file at once and then reloads the list; the windows show
// styles() afterwards (keeping the selected position through selectionAfterReload()).
// Nothing is cached between calls beyond that list, since other running instances of the
// program change the same files.
//
// Failures: reads never fail (a missing or unreadable style file means no styles). A change
// that cannot be written throws TFileError naming the file and the reason, and then leaves
// the style file, the backup and the list exactly as they were: a backup refreshed for the
// failed change is put back as it was (or removed again when there was none), so that undo
// still takes back the last change that did happen. A backup that cannot be taken before a
// change is not reported, and the change goes on.
class TStyleStore
{
public:
    // The folder ends in "/".
    explicit TStyleStore(const QString &settingsFolder);

    const QString &styleFile() const { return FStyleFile; }
    const QString &backupFile() const { return FBackupFile; }

    // One style per section of the style file, in file order, each name cut or filled up
    // with spaces to StyleNameLength. Empty until the first load().
    const QList<TColorStyle> &styles() const { return FStyles; }

    // Reads the style file afresh. The colors are read under the section's full name, also
    // when the name in the list is cut.
    void load();

    // The styles of a style file of any name, as load() reads them: none when it is missing
    // or unreadable.
    static QList<TColorStyle> readStyles(const QString &styleFile);
    // The style of that name in the list, the name compared as the list shows it (cut or
    // filled up with spaces to StyleNameLength); nothing when there is none.
    static std::optional<TColorStyle> findStyle(const QList<TColorStyle> &styles,
                                                const QByteArray &name);

    // For a first start whose starter styles could not be written (installStarterStyles()
    // threw): until a style file is there, load() gives the starter styles from memory, and
    // the first save() or remove() writes them to the style file along with its change.
    void holdStarterStyles() { FStarterHeld = true; }

    // Writes the style's colors into the section named exactly style.Name (no filling spaces
    // added or removed): a section of that name in any letter case keeps its place, else a
    // new one goes after the last. Creates the style file when it is missing. Then load().
    // A name with a nameProblem() throws TKelvaneError with that message and writes nothing.
    void save(const TColorStyle &style);

    // Erases the section at that position of the style file as it is now (with any other
    // section of the same name), then load(). A position outside the file's sections (-1:
    // nothing selected) does nothing at all: no error, no backup, no reload.
    void remove(int index);

    // Puts the backup back over the style file and deletes it, then load(). Without a
    // backup the style file stays as it is.
    void undo();

    bool hasBackup() const;
    // For the last running instance when it closes; a missing backup is no error.
    void deleteBackup();

    // The position to select after a reload that was remembered before it: clamped to the
    // last style (-1, nothing, for an empty list); -1 stays -1.
    static int selectionAfterReload(int remembered, int count);

    // "" when the name can be stored as a section name and read back exactly, else one
    // sentence for the user on what is wrong with it.
    static QString nameProblem(const QByteArray &name);

private:
    template <typename Change>
    void change(Change &&write);
    bool startsFromStarterStyles() const;
    void writeHeldStarterStyles() const;

    QString FStyleFile;
    QString FBackupFile;
    QList<TColorStyle> FStyles;
    bool FStarterHeld = false;
};

// On the very first start in a settings folder (neither "kelvane.ini" nor
// "kelvanecolors.ini" is there) writes the program's starter styles as the style file and
// returns true; otherwise does nothing and returns false. Throws TFileError when the file
// cannot be written.
bool installStarterStyles(const QString &settingsFolder);
