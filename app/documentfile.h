// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/textencoding.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QStatusBar;
class QWidget;
class TBackgroundSave;
class TDocument;
class TLoadProgress;
class TRepairOffer;
class TTextArea;

// The window's document and the file it stands for: the document itself (shown and edited by
// the text area), its file's name ("" while untitled), whether it has changes not saved yet,
// a big file loading in pieces (its progress in the status bar, Escape stops it:
// TLoadProgress), its saves, a big one in the background (TBackgroundSave), and the offer to
// show misread code page 437 art repaired, whose save asks which bytes to write
// (TRepairOffer).
//
// Until a save or a load in progress has ended, the name and the text are still those of the
// document before it: a command that uses them settles the document first (settle()).
class TDocumentFile : public QObject
{
    Q_OBJECT

public:
    // Makes the document, the window's child (so that it goes after the text area when the
    // window goes), and shows it in textArea.
    TDocumentFile(QWidget *window, TTextArea *textArea, QStatusBar *bar);

    TDocument *document() const { return FDocument; }
    const QString &fileName() const { return FFileName; }
    void setFileName(const QString &path) { FFileName = path; }
    bool isModified() const { return FModified; }
    void setModified(bool modified) { FModified = modified; }

    // Starts loading path, read as choice says (else as its bytes suggest). True when the file
    // is loaded already; false when it goes on loading from the event loop, and the
    // document's loadFinished() completes it.
    bool load(const QString &path, std::optional<TEncodingChoice> choice);
    // Ends what the document is still doing: a save in progress (its failure shown) and a
    // load in progress.
    void settle();
    // Writes the text to path, then runs saved (TBackgroundSave::save), once the document has
    // settled.
    void save(const QString &path, std::function<void(bool editedMeanwhile)> saved);
    // Writes the text to path and returns once it is written, the window painting meanwhile;
    // an edit made meanwhile keeps the document changed. Throws TFileError naming the file
    // and the reason when it could not be written.
    void write(const QString &path);

private:
    QWidget *FWindow;
    TDocument *FDocument;
    QString FFileName;
    bool FModified = false;
    TLoadProgress *FLoadProgress; // a long load's progress; Escape stops it
    TBackgroundSave *FSave;
    TRepairOffer *FRepair;
};
