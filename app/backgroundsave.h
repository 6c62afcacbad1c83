// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QStatusBar;
class QWidget;
class TDocument;

// The window's saves of its document. A big document is written in the background
// (TDocument::startSaving), so that the window goes on painting and answering while it is
// written: save() returns at once, the status bar says "Saving...", and what follows the save
// runs once the file is in place. A failure then is shown in the error box, unless a caller
// waits for the save (wait()) and takes it.
class TBackgroundSave : public QObject
{
    Q_OBJECT

public:
    TBackgroundSave(QWidget *window, QStatusBar *bar, TDocument *document);

    // Writes the text to path, then runs saved, telling it whether the text was edited while
    // it was written (the file then lacks those edits). A big document is written in the
    // background: this returns at once, saved runs once the file is in place, and a failure
    // is shown then instead. A small one is written at once, and a failure thrown
    // (TFileError naming the file and the reason).
    void save(const QString &path, std::function<void(bool editedMeanwhile)> saved);
    // Returns once no save is running, the window painting meanwhile (the user's input
    // waits), with the failure of the save that ended, which is then not shown.
    std::optional<QString> wait();

private:
    void ended(const QString &failure);

    QWidget *FWindow;
    QStatusBar *FBar;
    TDocument *FDocument;
    std::function<void()> FAfterSaving; // what follows the save in the background
    bool FFailureTaken = false; // a caller waits for the save and takes its failure
};
