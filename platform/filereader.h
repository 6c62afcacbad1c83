// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <ctime>
#include <sys/types.h>

// Whether a symbolic link in the file's place is followed. Files in the private temporary
// folder are never read through a link: someone else may have put it there.
enum class TLinks { Follow, NotFollowed };

// The one way the program reads a file: the document, the profile files and the font file.
// Opening never blocks on a FIFO or a device, a folder is refused, and every read is bounded
// by the caller, so no file in a file's place can hang the program or make it read without
// end. Errors are TFileError naming the file and the reason.
class TFileReader
{
public:
    // Opens the file. Throws when it is missing, unreadable or a folder, and with
    // TLinks::NotFollowed when it is a symbolic link.
    explicit TFileReader(const QString &path, TLinks links = TLinks::Follow);
    ~TFileReader();
    TFileReader(const TFileReader &) = delete;
    TFileReader &operator=(const TFileReader &) = delete;

    const QString &path() const { return FPath; }
    // A regular file (not a FIFO, a device or a socket).
    bool isRegular() const { return FRegular; }
    // Throws TFileError naming the file and what it is when it is not a regular file: a
    // FIFO or a device would otherwise be read until a size limit, or for ever.
    void requireRegular() const;
    // The size of a regular file when it was opened; 0 for anything else.
    qsizetype size() const { return FSize; }
    // Whether a regular file was written to, cut or grown since it was opened (its size or
    // its time of last change differ), so that what was read of it may mix two versions. A
    // file renamed into its place does not count: the one opened is still read whole.
    bool changedSinceOpened() const;
    // Whether the other reader opened the same file as it stood when this one was opened
    // (the same file on the same device, with the same size and time of last change).
    bool isSameFileAs(const TFileReader &other) const;

    // Reads up to max bytes (at least one unless at the end); 0 at the end. Throws on a
    // failed read.
    qsizetype read(char *to, qsizetype max);
    // Reads up to max bytes at offset, without moving the position read() goes on from; 0 at
    // the end. Threads may call it at once on one reader. Throws on a failed read.
    qsizetype readAt(char *to, qsizetype max, qsizetype offset) const;
    // Reads the rest of the file, which must hold at most maxSize bytes: a bigger file throws
    // tooLargeMessage(). With `truncated` given, a bigger file instead gives its first
    // maxSize bytes and sets *truncated.
    QByteArray readAll(qsizetype maxSize, bool *truncated = nullptr);

    // "Cannot read "<path>": the file is larger than <n> <unit>, the most <what> can hold."
    static QString tooLargeMessage(const QString &path, qsizetype maxSize, const QString &what);

private:
    void close();

    QString FPath;
    int FFile = -1;
    bool FRegular = false;
    mode_t FMode = 0;
    qsizetype FSize = 0;
    timespec FModified {};
    dev_t FDevice = 0;
    ino_t FInode = 0;
};
