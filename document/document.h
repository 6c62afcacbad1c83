// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "saucerecord.h"
#include "textbuffer.h"
#include "undohistory.h"
#include "utf8art.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class TTextLoader;
struct TReadAheadState;

// The document: its bytes (code page 437, lines separated by CR LF, never a lone CR or LF; a
// file whose lines all end in LF alone, or CR alone, is saved with them again),
// the loading of a file into them, the edits with their undo history, and saving. The text
// widget shows it and edits it; the main window opens and saves it.
//
// Big files load in pieces: loadFromFile() takes in the first piece at once and the rest from
// the event loop, so the first screen shows at once and the window never waits long. While a
// file loads, everything that needs the whole text (an edit, text(), saving) first finishes
// the load. The old text waits meanwhile: a load that fails, or brings the same bytes, puts
// it back.
//
// A file of UTF-8 text art is held as its code page 437 bytes and saved as UTF-8 again
// (encoding()); every other file is held and saved as its bytes.
//
// A record at the file's end (TSauceRecord) is not part of the text: it is not shown, found or
// copied, and a save writes its bytes back unchanged behind the text.
class TDocument : public QObject
{
    Q_OBJECT

public:
    explicit TDocument(QObject *parent = nullptr);
    ~TDocument() override;

    // The text as it stands; while a file loads in pieces, the part read so far.
    const TTextBuffer &buffer() const { return FBuffer; }
    // The whole text (a load in progress is finished first).
    QByteArray text();

    // Reads the file, turning every lone CR and lone LF into CR LF. Throws TFileError (file and
    // reason) when it cannot be opened or read, is a folder, is larger than the size limit or
    // is written to while it is read; the text stays as it was then. When the new text equals
    // the current one nothing happens but for the file's record (sauce()), which is taken.
    // Files of a few MiB are read at once; for bigger ones
    // isLoading() is true until loadFinished() or loadFailed().
    //
    // choice: how to read it (TEncodingChoice). Without one, the file is read as UTF-8 art in
    // the first table that has all its characters (code page 437, Windows-1252, ISO-8859-1),
    // else as its bytes in the table they suggest (detectByteTable). Utf8 reads it the same
    // way but keeps code page 437 for bytes; a table reads the bytes through that table.
    void loadFromFile(const QString &path, std::optional<TEncodingChoice> choice = std::nullopt);
    // After a load of a UTF-8 file that no table fits (it is held as its bytes): how many of
    // its characters no table has; -1 otherwise.
    qsizetype charactersWithoutForm() const { return FCharactersWithoutForm; }
    bool isLoading() const { return FLoad != nullptr; }
    // Completes a load in progress at once (its signals are emitted before this returns).
    void finishLoading();
    // Stops a load in progress: the old text comes back as after a failed load (restored()),
    // but without loadFailed(). Does nothing when no file is loading.
    void cancelLoading();
    // How much of the file loading in pieces has been read: 0 to 100.
    int loadPercent() const;
    // The largest file loadFromFile() takes: 512 MiB. Tests lower it to see a file refused or
    // growing beyond it while it loads.
    void setFileSizeLimit(qsizetype bytes) { FFileSizeLimit = bytes; }
    // Files of bytes from this size on (16 MiB) are read at once on worker threads, in parts
    // on all cores, while the window shows the first piece; smaller ones in pieces from the
    // event loop. Tests lower it.
    static constexpr qsizetype kWorkerLoadSize = qsizetype(16) << 20;
    void setWorkerLoadSize(qsizetype bytes) { FWorkerLoadSize = bytes; }
    // Tests: whether the last load read by workers took its text from a file read ahead
    // (TDocumentReadAhead).
    bool tookReadAhead() const { return FTookReadAhead; }

    // Writes the text exactly as held to the file (in the document's encoding), through a
    // temporary file and a rename (a load in progress is finished first). Throws TFileError
    // naming the file and the reason.
    void saveToFile(const QString &path);

    // The same write on a worker thread, so that the window goes on answering while a big
    // file is written. Returns at once (after finishing a load or a save in progress);
    // saveFinished() or saveFailed() follows from the event loop, and until then isSaving() is
    // true. The file gets the text as it stands now: edits meanwhile (replace(), undo(), ...)
    // go on at once, on the document's own bytes, and are not written. What replaces the
    // whole text (a load, setText()) first waits for the write to end.
    void startSaving(const QString &path);
    bool isSaving() const { return FSave != nullptr; }
    // Waits for a save in progress to end: its signal is emitted before either returns, and
    // either returns the message of its failure, nullopt when it wrote the file or no save was
    // running. The first blocks the thread; the second turns the event loop meanwhile, so that
    // the windows go on painting, but leaves the user's input waiting, so that no command
    // starts in between.
    std::optional<QString> waitForSaveBlocking();
    std::optional<QString> waitForSaveKeepingWindowPainted();
    // Counts the changes of the text: a save's file holds the text still when the count is
    // the same as when the save began.
    quint64 revision() const { return FRevision; }
    // Tests: the save's worker calls hook with the bytes copied so far before it copies each
    // piece of the text, so that a test can hold it there and edit at a known point. Saves
    // started later use it.
    void setSaveCopyHook(std::function<void(qsizetype copied)> hook)
    {
        FSaveCopyHook = std::move(hook);
    }
    // How the text is written to its file: Cp437 (the bytes as held) unless the file loaded
    // was UTF-8 text art. New text (setText(), clear()) is Cp437.
    TFileEncoding encoding() const { return FEncoding; }
    // The bytes a save writes: the text as held, in the document's encoding, and the record's
    // tail.
    QByteArray fileBytes() const;
    // The bytes held stand for the characters of another table from now on (encoding().table;
    // encodingChanged()). They stay as they are, and so does a file saved as its bytes; a
    // document saved as UTF-8 is written through the new table.
    void setTable(TTextEncoding table);
    // Saves from now on write the text as the encoding says (encodingChanged()).
    void setEncoding(TFileEncoding encoding);

    // Code page 437 art that was read as Windows-1252 and saved as UTF-8 (misreadCp437Art):
    // whether the file just loaded, not edited since, is such art, which
    // showAsRepairedCp437() shows as it was drawn. Decided when a load completes
    // (repairChanged()).
    bool canShowAsRepairedCp437() const { return FMisread && !FLoad; }
    // Holds the bytes the reverse steps give (the file's characters to their Windows-1252
    // bytes) and shows them through code page 437: encoding() becomes those bytes as they are,
    // in the file's line ends, which saves write from now on, unless told to keep the file's
    // own UTF-8 (setSavesKeepFileEncoding()). The document counts as unchanged (reset(),
    // encodingChanged(), repairChanged()). Does nothing unless canShowAsRepairedCp437().
    void showAsRepairedCp437();
    // While the text shows repaired: how the file was written, the UTF-8 of the bytes through
    // Windows-1252 (an unedited text gives the file back byte for byte); nothing otherwise. A
    // save of the repaired bytes ends it: the file then holds them.
    const std::optional<TFileEncoding> &misreadEncoding() const { return FMisreadEncoding; }
    // While the text shows repaired: whether saves write the file's own UTF-8 rather than the
    // repaired bytes (the default).
    void setSavesKeepFileEncoding(bool keep) { FKeepMisreadEncoding = keep; }

    // The record the file loaded ended with; none for new text (setText(), clear()) and for a
    // file without one. Set when a load completes.
    const std::optional<TSauceRecord> &sauce() const { return FSauce; }
    // The width in characters the record gives the art; 0 when there is none.
    int sauceWidth() const { return FSauce ? FSauce->width() : 0; }

    // Replaces the text (normalizing line breaks) without changed(); for the start-up text.
    void setText(const QByteArray &bytes);
    // The text becomes empty; changed() is not emitted.
    void clear() { setText(QByteArray()); }

    // Puts the bytes (line breaks normalized) in place of [start, start + length) and emits
    // changed(). A bound between CR and LF moves outward. The edit is recorded for undo, joined
    // to the step before it as its kind allows.
    TTextBuffer::TReplaced replace(qsizetype start, qsizetype length, const QByteArray &bytes,
                                   TUndoHistory::TKind kind);
    // The same for bytes whose line breaks are all CR LF already (the bytes of text that
    // TEncodingText::fromUnicode() gives): TTextBuffer::replaceWithCrLfBytes().
    TTextBuffer::TReplaced replaceWithCrLfBytes(qsizetype start, qsizetype length,
                                                QByteArray &&bytes, TUndoHistory::TKind kind);
    // The same as replace(), not undoable: the history is cleared, as its steps would no
    // longer fit.
    TTextBuffer::TReplaced replaceUnrecorded(qsizetype start, qsizetype length,
                                             const QByteArray &bytes);

    bool canUndo() const { return FUndo.canUndo(); }
    bool canRedo() const { return FUndo.canRedo(); }
    // Takes back, or does again, one step and emits changed(). Returns the position behind
    // the bytes it put in, for the caret; -1 when there was nothing to do.
    qsizetype undo();
    qsizetype redo();
    // The next edit starts a step of its own (the caret moved elsewhere).
    void breakUndoJoining() { FUndo.breakJoining(); }

signals:
    // The text was changed by an edit, or by a load that brought other bytes.
    void changed();
    // An edit (replace(), replaceUnrecorded(), undo(), redo()) took out and put in these
    // bytes; changed() follows.
    void edited(const TTextBuffer::TReplaced &done);
    // The whole text was replaced (a load, setText(), clear()): views start at the top.
    void reset();
    // A big file starts loading in pieces; reset() follows. Views remember where they were.
    void loadStarted();
    // More of a file loading in pieces has arrived.
    void appended();
    // A load in pieces ended with the old text back (the same bytes, or it failed): views
    // return to where they were.
    void restored();
    // A load in pieces is complete; changed() came first if the text changed.
    void loadFinished(const QString &path);
    // A load in pieces failed; the old text is back.
    void loadFailed(const QString &path, const QString &message);
    // A save started by startSaving() has written the file whole.
    void saveFinished(const QString &path);
    // A save started by startSaving() could not write the file, which is as it was; the
    // message names the file and the reason.
    void saveFailed(const QString &path, const QString &message);
    // encoding() changed.
    void encodingChanged();
    // canShowAsRepairedCp437() or misreadEncoding() changed.
    void repairChanged();

private:
    struct TPendingLoad;
    struct TPendingSave;

    void loadNextPieces();
    void startLoadWorker(std::shared_ptr<TReadAheadState> ahead);
    void completeWorkerLoad();
    void readMore(qint64 budgetMs);
    void completeLoad();
    void failLoad(const QString &message);
    QString putBackOldText();
    void readAgainAsRaw();
    void replaceAll(TTextBuffer &&buffer);
    // Every edit changes the buffer here: while a save runs, through its snapshot.
    TTextBuffer::TReplaced replaceInBuffer(qsizetype start, qsizetype length,
                                           const QByteArray &bytes);
    TTextBuffer::TReplaced replaceCrLfBytesInBuffer(qsizetype start, qsizetype length,
                                                    QByteArray &&bytes);
    void bufferEdited(const TTextBuffer::TReplaced &done);
    TTextBuffer::TReplaced recordEdit(TTextBuffer::TReplaced &&done, TUndoHistory::TKind kind);
    std::optional<QString> completeSave();
    std::unique_ptr<TTextLoader> firstLoader(const QString &path);
    std::unique_ptr<TTextLoader> nextLoader(const TTextLoader &failed);
    // detected: the table detectByteTable() gave the bytes, when it was asked already.
    TFileEncoding loadedEncoding(const TTextLoader &loader, const TTextBuffer &loaded,
                                 std::optional<TTextEncoding> detected = std::nullopt);
    void decideMisread();
    void setMisread(bool misread, std::optional<TFileEncoding> encoding);
    // How a save writes the text now.
    TFileEncoding savingEncoding() const;
    // A save in that encoding wrote its file.
    void saved(const TFileEncoding &encoding);

    TTextBuffer FBuffer;
    TUndoHistory FUndo;
    qsizetype FFileSizeLimit;
    qsizetype FWorkerLoadSize;
    TFileEncoding FEncoding = TFileEncoding::Cp437;
    std::optional<TSauceRecord> FSauce;
    std::optional<TEncodingChoice> FLoadChoice; // of the load in progress or the last one
    bool FMissedCells = false; // a UTF-8 character lacked a cell in a table tried
    qsizetype FCharactersWithoutForm = -1;
    bool FMisread = false; // the loaded file is misread code page 437 art, not edited since
    std::optional<TFileEncoding> FMisreadEncoding; // the file's own while shown repaired
    bool FKeepMisreadEncoding = false;
    std::unique_ptr<TPendingLoad> FLoad;
    QTimer FLoadTimer;
    std::unique_ptr<TPendingSave> FSave;
    quint64 FSavesStarted = 0;
    quint64 FWorkerLoads = 0;
    bool FTookReadAhead = false;
    quint64 FRevision = 0;
    std::function<void(qsizetype)> FSaveCopyHook;
};

// A file named when the program starts is read ahead: from the program's first moments, on
// threads of its own, while Qt starts and the window is made, when it is a file that
// TDocument::loadFromFile() reads whole on workers (a regular file of minSize bytes or more
// whose first bytes show it is no UTF-8 art). The first load of the program, when it is that
// file (the same name, and the same file, unchanged since), then takes the text read instead
// of reading it again; any other first load drops it. Whatever goes wrong here is left to
// that load to find and say: a file that cannot be read is read by the load itself.
class TDocumentReadAhead
{
public:
    TDocumentReadAhead(const QString &path, std::optional<TEncodingChoice> choice,
                       qsizetype minSize = TDocument::kWorkerLoadSize);
    // Stops and waits for a read no load took.
    ~TDocumentReadAhead();
    TDocumentReadAhead(const TDocumentReadAhead &) = delete;
    TDocumentReadAhead &operator=(const TDocumentReadAhead &) = delete;
    // Tests: returns once the read has ended (or was never started).
    void wait() const;

private:
    std::weak_ptr<TReadAheadState> FState;
};
