// SPDX-License-Identifier: GPL-3.0-or-later
// Installing the display font for the life of the running instances: the instance counter,
// extracting the font file and removing both files after the last instance.
#include "nfofont.h"

#include "platform/atomicwrite.h"
#include "platform/errors.h"
#include "platform/filename.h"
#include "settings/profile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

// Sets or clears write permission on a plain file, never through a link. Returns the errno
// value of a failure, or 0.
int changeWritable(const QString &path, bool writable)
{
    const QByteArray name = fileNameBytes(path);
    struct stat st = {};
    if (::lstat(name.constData(), &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return 0;
    const mode_t mode = writable ? ((st.st_mode & 07777) | S_IWUSR) : (st.st_mode & 07555);
    if (::fchmodat(AT_FDCWD, name.constData(), mode, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    return 0;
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

void removeFile(const QString &path, QString &firstFailure)
{
    if (::unlink(fileNameBytes(path).constData()) != 0 && errno != ENOENT && firstFailure.isEmpty())
        firstFailure = fileErrorMessage(QStringLiteral("delete"), path, errno);
}

} // namespace

QByteArray nfoFontResource(const QString &resourceName)
{
    QFile resource(QStringLiteral(":/FONTS/") + resourceName);
    if (!resource.open(QIODevice::ReadOnly))
        throw TKelvaneError(QStringLiteral("The display font \"%1\" is missing from the program "
                                           "(resource \"%2\").")
                                .arg(nfoFontFaceName(), resource.fileName()));
    return resource.readAll();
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
