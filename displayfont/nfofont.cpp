// SPDX-License-Identifier: GPL-3.0-or-later
// Installing the display font for the life of the running instances: the instance counter,
// extracting the font file and removing both files after the last instance.
#include "nfofont.h"

#include "base/errors.h"
#include "platform/atomicwrite.h"
#include "platform/filename.h"
#include "settings/profile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long an instance waits for another one's counter step before it goes on without.
int &lockWaitMs()
{
    static int wait = 3000;
    return wait;
}

// An exclusive lock on the folder of the counter file for the length of one counter step.
// Instances that start or close at the same moment would otherwise read the same count and
// lose an update: too low, and the first to close removes the files while others run; too
// high, and the files stay after the last one. The folder itself is locked, so no lock file
// is left behind. Should the lock not come within a few seconds (a process of another user
// holding a folder it may read), the step runs without it rather than never.
class TCounterLock
{
public:
    explicit TCounterLock(const QString &counterFile)
    {
        QByteArray folder = fileNameBytes(counterFile);
        folder.truncate(folder.lastIndexOf('/') + 1);
        if (folder.isEmpty())
            folder = QByteArrayLiteral(".");
        FFolder = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const QDeadlineTimer deadline(lockWaitMs());
        while (FFolder >= 0 && ::flock(FFolder, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
                ::close(FFolder);
                FFolder = -1;
                break;
            }
            QThread::usleep(1000);
        }
    }
    ~TCounterLock()
    {
        if (FFolder >= 0)
            ::close(FFolder); // and with it the lock
    }
    TCounterLock(const TCounterLock &) = delete;
    TCounterLock &operator=(const TCounterLock &) = delete;

private:
    int FFolder = -1;
};

const QByteArray kCounterSection = QByteArrayLiteral("InstanceCount");
const QByteArray kCounterKey = QByteArrayLiteral("Instances");

// Creates the counter file empty when nothing of that name exists, so that the profile layer,
// which keeps a file's permissions, writes it private to this user.
void createEmptyIfMissing(const QString &path)
{
    const int fd = ::open(fileNameBytes(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    else if (errno != EEXIST)
        throw TFileError(fileErrorMessage(QStringLiteral("create"), path, errno));
}

// Sets or clears write permission on a plain file of this user's with no other name. A link,
// a second name of a file elsewhere (a hard link) or another user's file is left as it is:
// its permissions are not the program's to change. Returns the errno value of a failure, or 0.
int changeWritable(const QString &path, bool writable)
{
    const QByteArray name = fileNameBytes(path);
    struct stat entry = {};
    if (::lstat(name.constData(), &entry) != 0)
        return errno;
    if (!S_ISREG(entry.st_mode)) // not even opened: a device may act on being opened
        return 0;
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ELOOP ? 0 : errno;
    struct stat st = {};
    int error = ::fstat(fd, &st) != 0 ? errno : 0;
    if (error == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == ::geteuid()) {
        const mode_t mode = writable ? ((st.st_mode & 07777) | S_IWUSR) : (st.st_mode & 07555);
        if (::fchmod(fd, mode) != 0)
            error = errno;
    }
    ::close(fd);
    return error;
}

void extractFont(const QString &fontFile, const QByteArray &bytes)
{
    // A stale copy left by an instance that never ran its release is replaced like any other
    // file: the rename does not care that the old copy is read-only.
    writeFileAtomically(fontFile, bytes, TFilePlace::PrivateTemporary);
    if (const int error = changeWritable(fontFile, false))
        throw TFileError(fileErrorMessage(QStringLiteral("write-protect"), fontFile, error));
}

void countAndExtract(const QString &fontFile, const QString &instanceFile,
                     const QString &resourceName, bool &counted)
{
    const TCounterLock lock(instanceFile);
    createEmptyIfMissing(instanceFile);
    TProfile counter(instanceFile, TFilePlace::PrivateTemporary);
    const qint32 running = counter.ReadInteger(kCounterSection, kCounterKey, 0);
    // The count is a 32-bit value in the file; it wraps rather than overflows.
    counter.WriteInteger(kCounterSection, kCounterKey, qint32(quint32(running) + 1u));
    counted = true;
    // A count that is not 0, even a negative one, means another instance installed the font.
    if (running != 0)
        return;
    extractFont(fontFile, nfoFontResource(resourceName));
}

// Removes the program's own file; whatever another user put in its place stays, unreported:
// the start has said so already when it met it.
void removeFile(const QString &path, QString &firstFailure)
{
    const QByteArray name = fileNameBytes(path);
    struct stat st = {};
    if (::lstat(name.constData(), &st) == 0 && st.st_uid != ::geteuid())
        return;
    if (::unlink(name.constData()) != 0 && errno != ENOENT && firstFailure.isEmpty())
        firstFailure = fileErrorMessage(QStringLiteral("delete"), path, errno);
}

} // namespace

void setCounterLockWaitMs(int ms)
{
    lockWaitMs() = ms;
}

void installNfoFont(const QString &fontFile, const QString &instanceFile,
                    const QString &resourceName, bool &counted)
{
    // Unlike a system-wide registration, Qt's lasts only for this process: every instance
    // registers the face for itself. The main window has done so from the program's own copy
    // before this runs, and these calls then change nothing.
    try {
        countAndExtract(fontFile, instanceFile, resourceName, counted);
    } catch (...) {
        registerNfoFont(fontFile, resourceName);
        throw;
    }
    registerNfoFont(fontFile, resourceName);
}

bool releaseNfoFont(const QString &fontFile, const QString &instanceFile, QString &failure)
{
    const TCounterLock lock(instanceFile);
    TProfile counter(instanceFile, TFilePlace::PrivateTemporary);
    // A missing counter file or value counts as this one instance.
    const qint32 running = counter.ReadInteger(kCounterSection, kCounterKey, 1);
    if (running > 1) {
        counter.WriteInteger(kCounterSection, kCounterKey, running - 1);
        return false;
    }

    // The last instance: every step runs, so that one file that cannot go does not keep the
    // other in place.
    failure.clear();
    changeWritable(instanceFile, true);
    removeFile(instanceFile, failure);
    changeWritable(fontFile, true);
    unregisterNfoFont();
    removeFile(fontFile, failure);
    return true;
}
