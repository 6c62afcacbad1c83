// SPDX-License-Identifier: GPL-3.0-or-later
#include "document.h"

#include "encodingdetect.h"
#include "savesnapshot.h"
#include "textloader.h"

#include "base/errors.h"
#include "platform/atomicwrite.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Files up to this size are read at once; bigger ones in pieces from the event loop, the
// first piece at once so the first screen shows without waiting.
constexpr qsizetype kWholeLoadSize = qsizetype(4) << 20;
constexpr qsizetype kFirstPieceSize = qsizetype(256) << 10;
constexpr qsizetype kPieceSize = qsizetype(128) << 10;
// Time spent reading per turn of the event loop, so scrolling and painting stay smooth: at
// 1 ms the longest wait while a big file loads is about the first paint of the window.
constexpr qint64 kPieceTimeMs = 1;
// A save's worker copies the text in pieces of this size; an edit waits for one at most.
constexpr qsizetype kSaveCopyPiece = qsizetype(256) << 10;
constexpr qsizetype kPageSize = 4096;

// The next way of reading a file, once a loader found the file was not what it tried: UTF-8
// art in the next table when a character lacked a cell (missedCells is set), else the bytes
// as they are.
std::unique_ptr<TTextLoader> nextLoaderAfter(const TTextLoader &failed, qsizetype sizeLimit,
                                             bool &missedCells)
{
    if (failed.mayFitAnotherTable()) {
        missedCells = true;
        // Only a table that has the character that was missing can do better.
        bool later = false;
        for (const TTextEncoding table : TEncodingText::kTables) {
            if (later && TEncodingText::toByte(table, failed.missingCharacter()) >= 0)
                return std::make_unique<TTextLoader>(failed.path(), sizeLimit,
                                                     TTextLoader::TDecoding::Utf8Art, table);
            later = later || table == failed.encoding().table;
        }
    }
    return std::make_unique<TTextLoader>(failed.path(), sizeLimit, TTextLoader::TDecoding::Raw);
}

// The first way of reading a file: byte for byte through the table chosen, else as UTF-8 art
// in code page 437.
std::unique_ptr<TTextLoader> firstLoaderFor(const QString &path, qsizetype sizeLimit,
                                            std::optional<TEncodingChoice> choice)
{
    if (choice && *choice != TEncodingChoice::Utf8)
        return std::make_unique<TTextLoader>(path, sizeLimit, TTextLoader::TDecoding::Raw,
                                             TEncodingText::tableOf(*choice));
    return std::make_unique<TTextLoader>(path, sizeLimit);
}

// Reads the file's first piece, again by the next way each time the way tried cannot read it.
void readFirstPiece(std::unique_ptr<TTextLoader> &loader, TTextBuffer &piece, qsizetype pieceSize,
                    qsizetype sizeLimit, bool &missedCells)
{
    loader->readPiece(piece, pieceSize);
    while (loader->mustReadRaw()) {
        loader = nextLoaderAfter(*loader, sizeLimit, missedCells);
        piece = TTextBuffer();
        loader->readPiece(piece, pieceSize);
    }
}

} // namespace

// A file read ahead (TDocumentReadAhead): the thread reading it, and once it has ended, the
// loader at the file's end with the text it read (no loader: nothing was read).
struct TReadAheadState
{
    QString path;
    std::optional<TEncodingChoice> choice;
    qsizetype minSize = 0;
    std::thread thread;
    std::unique_ptr<TTextLoader> loader;
    TTextBuffer text;
    std::atomic<bool> stop {false};
    std::atomic<qsizetype> progress {0};
    std::atomic<bool> ended {false};

    ~TReadAheadState()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }

    void run()
    {
        read();
        ended = true;
        ended.notify_all();
    }

    // On the thread: what loadFromFile() does before it hands a file to the workers (the same
    // loaders on the same first piece), then what the workers do.
    void read()
    {
        try {
            auto reader = firstLoaderFor(path, TTextLoader::kMaxFileSize, choice);
            if (reader->fileSize() < minSize)
                return;
            TTextBuffer first;
            bool missedCells = false;
            readFirstPiece(reader, first, kFirstPieceSize, TTextLoader::kMaxFileSize, missedCells);
            if (reader->atEnd() || !reader->readsRaw())
                return;
            first = TTextBuffer();
            text = reader->readWhole(stop, progress);
            if (!stop)
                loader = std::move(reader);
        } catch (...) {
            // The load reads the file itself, and says what is wrong with it.
        }
    }
};

namespace {

// The file read ahead that no load has taken yet.
std::mutex readAheadLock;
std::shared_ptr<TReadAheadState> readAheadSlot;

std::shared_ptr<TReadAheadState> takeReadAhead()
{
    const std::lock_guard<std::mutex> locked(readAheadLock);
    return std::move(readAheadSlot);
}

} // namespace

TDocumentReadAhead::TDocumentReadAhead(const QString &path, std::optional<TEncodingChoice> choice,
                                       qsizetype minSize)
{
    if (path.isEmpty())
        return;
    auto state = std::make_shared<TReadAheadState>();
    state->path = path;
    state->choice = choice;
    state->minSize = minSize;
    try {
        state->thread = std::thread([ahead = state.get()] { ahead->run(); });
    } catch (const std::system_error &) {
        return; // no thread to be had: the load reads the file as always
    }
    FState = state;
    const std::lock_guard<std::mutex> locked(readAheadLock);
    readAheadSlot = std::move(state);
}

TDocumentReadAhead::~TDocumentReadAhead()
{
    // Dropped here unless a load took it.
    std::shared_ptr<TReadAheadState> left = takeReadAhead();
    if (left && left != FState.lock()) { // another one's: it stays
        const std::lock_guard<std::mutex> locked(readAheadLock);
        readAheadSlot = std::move(left);
    }
}

void TDocumentReadAhead::wait() const
{
    if (const std::shared_ptr<TReadAheadState> state = FState.lock())
        state->ended.wait(false);
}

// A load going on in pieces: the file, and the old text that comes back when the load fails
// or brings the same bytes.
struct TDocument::TPendingLoad
{
    std::unique_ptr<TTextLoader> loader;
    TTextBuffer oldBuffer;
    TFileEncoding oldEncoding = TFileEncoding::Cp437;
    bool same = true; // the bytes loaded so far equal the old text's first bytes
    qsizetype compared = 0;
    // A big file of raw bytes is read whole by a worker into a text of its own, which then
    // takes the place of the first piece; until then the worker alone touches the loader.
    std::unique_ptr<QThread> worker;
    quint64 number = 0;
    // The file read ahead, which the worker waits for; taken (its loader in place of the
    // load's) when it read this file.
    std::shared_ptr<TReadAheadState> ahead;
    bool tookAhead = false;
    TTextBuffer read;
    std::optional<TTextEncoding> detected; // the table the read bytes suggest, when none was chosen
    QString failure;
    std::atomic<bool> stop {false};
    std::atomic<qsizetype> progress {0};

    void compare(const TTextBuffer &loaded)
    {
        const qsizetype size = loaded.size();
        if (same) {
            same = size <= oldBuffer.size()
                && std::memcmp(loaded.data() + compared, oldBuffer.data() + compared,
                               std::size_t(size - compared))
                    == 0;
        }
        compared = size;
    }
};

TDocument::TDocument(QObject *parent)
    : QObject(parent), FFileSizeLimit(TTextLoader::kMaxFileSize), FWorkerLoadSize(kWorkerLoadSize)
{
    FLoadTimer.setInterval(0);
    connect(&FLoadTimer, &QTimer::timeout, this, &TDocument::loadNextPieces);
}

// A save going on in a worker thread. The worker writes `failure` before it ends; it is read
// only after the thread has been waited for. Edits meanwhile go through the snapshot.
struct TDocument::TPendingSave
{
    quint64 number = 0;
    QString path;
    QString failure;
    TFileEncoding encoding;
    std::shared_ptr<TSaveSnapshot> snapshot;
    std::unique_ptr<QThread> worker;
};

// A file being written is finished: it is never left half written behind.
TDocument::~TDocument()
{
    if (FSave)
        FSave->worker->wait();
    if (FLoad && FLoad->worker) {
        FLoad->stop = true;
        if (FLoad->ahead)
            FLoad->ahead->stop = true;
        FLoad->worker->wait();
    }
}

QByteArray TDocument::text()
{
    finishLoading();
    return FBuffer.bytes();
}

// The first way of reading a file, for a load that starts: nothing missed yet.
std::unique_ptr<TTextLoader> TDocument::firstLoader(const QString &path)
{
    FCharactersWithoutForm = -1;
    FMissedCells = false;
    return firstLoaderFor(path, FFileSizeLimit, FLoadChoice);
}

// The next way, once a loader found the file was not what it tried: UTF-8 art in the next
// table when a character lacked a cell, else the bytes as they are.
std::unique_ptr<TTextLoader> TDocument::nextLoader(const TTextLoader &failed)
{
    return nextLoaderAfter(failed, FFileSizeLimit, FMissedCells);
}

// How the loaded file is held: as the loader read it; a file of bytes the user chose no table
// for gets the one its bytes suggest.
TFileEncoding TDocument::loadedEncoding(const TTextLoader &loader, const TTextBuffer &loaded,
                                        std::optional<TTextEncoding> detected)
{
    TFileEncoding encoding = loader.encoding();
    if (encoding.utf8)
        return encoding;
    const QByteArrayView bytes(loaded.data(), loaded.size());
    if (!FLoadChoice)
        encoding.table = detected ? *detected : detectByteTable(bytes);
    if (FMissedCells && (!FLoadChoice || *FLoadChoice == TEncodingChoice::Utf8))
        FCharactersWithoutForm = utf8CharactersWithoutTable(bytes);
    return encoding;
}

void TDocument::loadFromFile(const QString &path, std::optional<TEncodingChoice> choice)
{
    waitForSaveBlocking();
    finishLoading();
    // Only the first load may take a file read ahead.
    std::shared_ptr<TReadAheadState> ahead = takeReadAhead();
    if (ahead && (ahead->path != path || ahead->choice != choice))
        ahead.reset();
    FLoadChoice = choice;
    auto loader = firstLoader(path);
    TTextBuffer loaded;
    const bool small = loader->fileSize() > 0 && loader->fileSize() <= kWholeLoadSize;
    // One byte more than the file has, so its end is seen in the same call.
    const qsizetype firstPiece = small ? kWholeLoadSize + 1 : kFirstPieceSize;
    readFirstPiece(loader, loaded, firstPiece, FFileSizeLimit, FMissedCells);
    if (loader->atEnd()) {
        FSauce = loader->sauce();
        const TFileEncoding encoding = loadedEncoding(*loader, loaded);
        // The same text from a file in another encoding changes only how it is saved.
        if (loaded.bytes() == FBuffer.bytes()) {
            setEncoding(encoding);
            decideMisread();
            return;
        }
        replaceAll(std::move(loaded));
        setEncoding(encoding);
        decideMisread();
        emit changed();
        return;
    }
    FLoad = std::make_unique<TPendingLoad>();
    FLoad->loader = std::move(loader);
    FLoad->oldBuffer = std::move(FBuffer);
    FLoad->oldEncoding = FEncoding;
    FLoad->compare(loaded);
    emit loadStarted();
    FBuffer = std::move(loaded);
    emit reset();
    setEncoding(FLoad->loader->encoding());
    if (FLoad->loader->readsRaw() && FLoad->loader->fileSize() >= FWorkerLoadSize)
        startLoadWorker(std::move(ahead));
    else
        FLoadTimer.start();
}

// The rest of a big file is read by a worker, in parts on all cores, while the window shows
// the first piece and goes on answering. The worker also compares the text with the old one.
void TDocument::startLoadWorker(std::shared_ptr<TReadAheadState> ahead)
{
    TPendingLoad *const load = FLoad.get();
    load->number = ++FWorkerLoads;
    load->ahead = std::move(ahead);
    // The table the bytes suggest is wanted only when the user chose none (loadedEncoding()).
    const bool detect = !FLoadChoice;
    load->worker.reset(QThread::create([load, detect] {
        try {
            if (load->ahead) {
                load->ahead->thread.join();
                const TTextLoader *const read = load->ahead->loader.get();
                load->tookAhead = read && !load->stop && read->readsSameFileAs(*load->loader)
                    && read->encoding().table == load->loader->encoding().table;
            }
            if (load->tookAhead)
                load->read = std::move(load->ahead->text);
            else
                load->read = load->loader->readWhole(load->stop, load->progress);
            if (detect)
                load->detected
                    = detectByteTable(QByteArrayView(load->read.data(), load->read.size()));
            load->same = !load->stop && load->read.size() == load->oldBuffer.size()
                && std::memcmp(load->read.data(), load->oldBuffer.data(),
                               std::size_t(load->read.size()))
                    == 0;
        } catch (...) {
            load->failure = currentExceptionMessage();
        }
    }));
    // Queued to this thread; a load completed by finishLoading() meanwhile is not completed
    // twice.
    connect(load->worker.get(), &QThread::finished, this, [this, number = load->number] {
        if (FLoad && FLoad->worker && FLoad->number == number)
            completeWorkerLoad();
    });
    load->worker->start();
}

// The worker has ended: its text takes the place of the first piece.
void TDocument::completeWorkerLoad()
{
    FLoad->worker->wait();
    FTookReadAhead = FLoad->tookAhead;
    if (FLoad->tookAhead)
        FLoad->loader = std::move(FLoad->ahead->loader);
    FLoad->ahead.reset();
    if (!FLoad->failure.isEmpty()) {
        failLoad(FLoad->failure);
        return;
    }
    FBuffer = std::move(FLoad->read); // the old text comes back when it is the same
    setEncoding(loadedEncoding(*FLoad->loader, FBuffer, FLoad->detected));
    completeLoad();
}

void TDocument::finishLoading()
{
    if (FLoad && FLoad->worker)
        completeWorkerLoad();
    else if (FLoad)
        readMore(-1);
}

void TDocument::loadNextPieces()
{
    if (!FLoad) {
        FLoadTimer.stop();
        return;
    }
    readMore(kPieceTimeMs);
    if (FLoad)
        emit appended();
}

// Reads pieces for up to budgetMs (all of the file for a negative budget); completes or
// fails the load at its end.
void TDocument::readMore(qint64 budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    try {
        do {
            FLoad->loader->readPiece(FBuffer, budgetMs < 0 ? kPieceSize * 16 : kPieceSize);
            if (FLoad->loader->mustReadRaw())
                readAgainAsRaw();
            else
                FLoad->compare(FBuffer);
        } while (!FLoad->loader->atEnd() && (budgetMs < 0 || clock.elapsed() < budgetMs));
    } catch (...) {
        failLoad(currentExceptionMessage());
        return;
    }
    if (FLoad->loader->atEnd()) {
        setEncoding(loadedEncoding(*FLoad->loader, FBuffer));
        completeLoad();
    } else {
        setEncoding(FLoad->loader->encoding());
    }
}

// The file was taken for UTF-8 text art until a character without a cell (or a byte that is
// not UTF-8) came: what was read so far is dropped and the file is read again, as its bytes.
void TDocument::readAgainAsRaw()
{
    FLoad->loader = nextLoader(*FLoad->loader);
    FLoad->same = true;
    FLoad->compared = 0;
    FBuffer = TTextBuffer();
    emit reset();
}

void TDocument::completeLoad()
{
    FLoadTimer.stop();
    const std::unique_ptr<TPendingLoad> load = std::move(FLoad);
    const QString path = load->loader->path();
    FSauce = load->loader->sauce();
    const bool same = load->same && FBuffer.size() == load->oldBuffer.size();
    if (same) {
        FBuffer = std::move(load->oldBuffer);
        emit restored();
    } else {
        ++FRevision;
        FUndo.clear();
        emit appended();
        emit changed();
    }
    decideMisread();
    emit loadFinished(path);
}

void TDocument::failLoad(const QString &message)
{
    const QString path = putBackOldText();
    emit loadFailed(path, message);
}

void TDocument::cancelLoading()
{
    if (!FLoad)
        return;
    if (FLoad->worker) {
        FLoad->stop = true;
        if (FLoad->ahead)
            FLoad->ahead->stop = true;
        FLoad->worker->wait();
    }
    putBackOldText();
}

int TDocument::loadPercent() const
{
    if (!FLoad || FLoad->loader->fileSize() <= 0)
        return 0;
    const qsizetype read = !FLoad->worker ? FLoad->loader->bytesRead()
        : FLoad->ahead                    ? FLoad->ahead->progress + FLoad->progress
                                          : FLoad->progress.load();
    return int(std::min<qsizetype>(read * 100 / FLoad->loader->fileSize(), 100));
}

// Ends the load in progress with the text from before it; returns the file's name.
QString TDocument::putBackOldText()
{
    FLoadTimer.stop();
    const std::unique_ptr<TPendingLoad> load = std::move(FLoad);
    const QString path = load->loader->path();
    FBuffer = std::move(load->oldBuffer);
    setEncoding(load->oldEncoding);
    emit restored();
    return path;
}

void TDocument::replaceAll(TTextBuffer &&buffer)
{
    ++FRevision;
    FBuffer = std::move(buffer);
    FUndo.clear();
    emit reset();
}

void TDocument::saveToFile(const QString &path)
{
    waitForSaveBlocking();
    finishLoading();
    const TFileEncoding encoding = savingEncoding();
    writeFileAtomically(path, fileBytes());
    saved(encoding);
}

QByteArray TDocument::fileBytes() const
{
    QByteArray bytes = encodedForFile(FBuffer.bytes(), savingEncoding());
    if (FSauce)
        bytes += FSauce->tail();
    return bytes;
}

void TDocument::startSaving(const QString &path)
{
    waitForSaveBlocking();
    finishLoading();
    auto save = std::make_unique<TPendingSave>();
    save->number = ++FSavesStarted;
    save->path = path;
    save->encoding = savingEncoding();
    save->snapshot = std::make_shared<TSaveSnapshot>(FBuffer);
    TPendingSave *const pending = save.get();
    // The worker copies the text as it stands now into bytes of its own, while the window goes
    // on editing the document's bytes in place: nothing is copied on the window's thread, and
    // the copy's new memory is taken on the worker's. UTF-8 art is encoded there too.
    save->worker.reset(
        QThread::create([pending, snapshot = save->snapshot, encoding = save->encoding,
                         hook = FSaveCopyHook, tail = FSauce ? FSauce->tail() : QByteArray()] {
            try {
                // Room for the record's tail behind the text, which then needs no second copy.
                QByteArray bytes;
                bytes.reserve(snapshot->size() + tail.size());
                bytes.resize(snapshot->size());
                for (qsizetype copied = 0; copied < bytes.size();) {
                    if (hook)
                        hook(copied);
                    char *const to = bytes.data() + copied;
                    const qsizetype most = std::min(kSaveCopyPiece, bytes.size() - copied);
                    // Its pages are made before the text is held, so an edit never waits for them.
                    for (qsizetype page = 0; page < most; page += kPageSize)
                        to[page] = 0;
                    copied += snapshot->copyNext(to, most);
                }
                QByteArray file = encodedForFile(bytes, encoding);
                bytes = QByteArray(); // for UTF-8 art, the code page 437 copy goes first
                file += tail;
                writeFileAtomically(pending->path, file);
            } catch (...) {
                pending->failure = currentExceptionMessage();
            }
        }));
    // Queued to this thread; a save completed by waitForSaveBlocking() meanwhile is not completed
    // twice.
    connect(save->worker.get(), &QThread::finished, this, [this, number = save->number] {
        if (FSave && FSave->number == number)
            completeSave();
    });
    FSave = std::move(save);
    FSave->worker->start();
}

std::optional<QString> TDocument::waitForSaveBlocking()
{
    if (!FSave)
        return std::nullopt;
    return completeSave();
}

std::optional<QString> TDocument::waitForSaveKeepingWindowPainted()
{
    if (!FSave)
        return std::nullopt;
    std::optional<QString> failure;
    QEventLoop wait;
    connect(this, &TDocument::saveFinished, &wait, &QEventLoop::quit);
    connect(this, &TDocument::saveFailed, &wait, [&](const QString &, const QString &message) {
        failure = message;
        wait.quit();
    });
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    return failure;
}

std::optional<QString> TDocument::completeSave()
{
    const std::unique_ptr<TPendingSave> save = std::move(FSave);
    save->worker->wait();
    if (save->failure.isEmpty()) {
        saved(save->encoding);
        emit saveFinished(save->path);
        return std::nullopt;
    }
    emit saveFailed(save->path, save->failure);
    return save->failure;
}

void TDocument::setText(const QByteArray &bytes)
{
    waitForSaveBlocking();
    finishLoading();
    replaceAll(TTextBuffer(bytes));
    setEncoding(TFileEncoding::Cp437);
    setMisread(false, std::nullopt);
    FSauce.reset();
}

TTextBuffer::TReplaced TDocument::replaceInBuffer(qsizetype start, qsizetype length,
                                                  const QByteArray &bytes)
{
    finishLoading();
    TTextBuffer::TReplaced done = FSave ? FSave->snapshot->change(FBuffer, start, length, bytes)
                                        : FBuffer.replace(start, length, bytes);
    bufferEdited(done);
    return done;
}

TTextBuffer::TReplaced TDocument::replaceCrLfBytesInBuffer(qsizetype start, qsizetype length,
                                                           QByteArray &&bytes)
{
    finishLoading();
    TTextBuffer::TReplaced done = FSave
        ? FSave->snapshot->changeWithCrLfBytes(FBuffer, start, length, std::move(bytes))
        : FBuffer.replaceWithCrLfBytes(start, length, std::move(bytes));
    bufferEdited(done);
    return done;
}

void TDocument::bufferEdited(const TTextBuffer::TReplaced &done)
{
    if (!done.removed.isEmpty() || !done.inserted.isEmpty()) {
        ++FRevision;
        setMisread(false, FMisreadEncoding);
    }
}

void TDocument::setTable(TTextEncoding table)
{
    TFileEncoding encoding = FEncoding;
    encoding.table = table;
    setEncoding(encoding);
}

// After a load: whether the file is code page 437 art misread as Windows-1252. The bytes held
// through Windows-1252 are already those the reverse steps give; through another table (art
// whose every character code page 437 has too, say) its file is read back through 1252.
// Decided on the first MiB, whole lines, as the table a file is shown in: the end of a big
// file's load must not stall the window. The repair itself reads the whole file.
void TDocument::decideMisread()
{
    bool misread = false;
    if (FEncoding.utf8) {
        constexpr qsizetype kSample = qsizetype(1) << 20;
        qsizetype size = FBuffer.size();
        if (size > kSample) {
            const qsizetype lineEnd = QByteArrayView(FBuffer.data(), kSample).lastIndexOf('\n');
            size = lineEnd > 0 ? lineEnd + 1 : kSample;
        }
        const QByteArray sample = QByteArray::fromRawData(FBuffer.data(), size);
        misread = FEncoding.table == TTextEncoding::Windows1252
            ? looksLikeMisreadCp437(sample)
            : misreadCp437Art(encodedForFile(sample, FEncoding)).has_value();
    }
    FKeepMisreadEncoding = false;
    setMisread(misread, std::nullopt);
}

void TDocument::setMisread(bool misread, std::optional<TFileEncoding> encoding)
{
    if (misread == FMisread && encoding == FMisreadEncoding)
        return;
    FMisread = misread;
    FMisreadEncoding = encoding;
    emit repairChanged();
}

void TDocument::showAsRepairedCp437()
{
    if (!canShowAsRepairedCp437())
        return;
    waitForSaveBlocking();
    TFileEncoding own = FEncoding;
    if (own.table != TTextEncoding::Windows1252) {
        const std::optional<TUtf8Art> art = misreadCp437Art(encodedForFile(FBuffer.bytes(), own));
        if (!art) { // beyond its first MiB, the file is no misread art after all
            setMisread(false, std::nullopt);
            return;
        }
        TFileEncoding read = art->encoding;
        read.lfLineEnds = own.lfLineEnds;
        read.crLineEnds = own.crLineEnds;
        own = read;
        replaceAll(TTextBuffer(art->cp437));
    }
    TFileEncoding repaired = TFileEncoding::Cp437;
    repaired.lfLineEnds = own.lfLineEnds;
    repaired.crLineEnds = own.crLineEnds;
    FKeepMisreadEncoding = false;
    setMisread(false, own);
    setEncoding(repaired);
}

TFileEncoding TDocument::savingEncoding() const
{
    return FMisreadEncoding && FKeepMisreadEncoding ? *FMisreadEncoding : FEncoding;
}

void TDocument::saved(const TFileEncoding &encoding)
{
    if (FMisreadEncoding && encoding != *FMisreadEncoding)
        setMisread(FMisread, std::nullopt);
}

void TDocument::setEncoding(TFileEncoding encoding)
{
    if (encoding == FEncoding)
        return;
    FEncoding = encoding;
    emit encodingChanged();
}

TTextBuffer::TReplaced TDocument::replace(qsizetype start, qsizetype length,
                                          const QByteArray &bytes, TUndoHistory::TKind kind)
{
    return recordEdit(replaceInBuffer(start, length, bytes), kind);
}

TTextBuffer::TReplaced TDocument::replaceWithCrLfBytes(qsizetype start, qsizetype length,
                                                       QByteArray &&bytes, TUndoHistory::TKind kind)
{
    return recordEdit(replaceCrLfBytesInBuffer(start, length, std::move(bytes)), kind);
}

TTextBuffer::TReplaced TDocument::recordEdit(TTextBuffer::TReplaced &&done,
                                             TUndoHistory::TKind kind)
{
    if (done.removed.isEmpty() && done.inserted.isEmpty())
        return std::move(done);
    // The step shares the bytes with done: nothing is copied.
    FUndo.record(done.start, done.removed, done.inserted, kind);
    emit edited(done);
    emit changed();
    return std::move(done);
}

TTextBuffer::TReplaced TDocument::replaceUnrecorded(qsizetype start, qsizetype length,
                                                    const QByteArray &bytes)
{
    TTextBuffer::TReplaced done = replaceInBuffer(start, length, bytes);
    FUndo.clear();
    if (!done.removed.isEmpty() || !done.inserted.isEmpty())
        emit edited(done);
    emit changed();
    return done;
}

qsizetype TDocument::undo()
{
    finishLoading();
    if (!FUndo.canUndo())
        return -1;
    const TUndoHistory::TStep step = FUndo.undo();
    const TTextBuffer::TReplaced done
        = replaceCrLfBytesInBuffer(step.position, step.inserted.size(), QByteArray(step.removed));
    emit edited(done);
    emit changed();
    return done.start + done.inserted.size();
}

qsizetype TDocument::redo()
{
    finishLoading();
    if (!FUndo.canRedo())
        return -1;
    const TUndoHistory::TStep step = FUndo.redo();
    const TTextBuffer::TReplaced done
        = replaceCrLfBytesInBuffer(step.position, step.removed.size(), QByteArray(step.inserted));
    emit edited(done);
    emit changed();
    return done.start + done.inserted.size();
}
