// SPDX-License-Identifier: GPL-3.0-or-later
#include "tempfolder.h"

#include "atomicwrite.h"
#include "base/errors.h"
#include "filename.h"

#include <QDir>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder we may keep files in: a real folder (not a link), ours, and closed to others.
bool isPrivateFolder(const QByteArray &path, bool groupMayRead)
{
    struct stat st
    {
    };
    if (::lstat(path.constData(), &st) != 0)
        return false;
    const mode_t forbidden = groupMayRead ? (S_IWGRP | S_IWOTH) : (S_IRWXG | S_IRWXO);
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & forbidden) == 0;
}

} // namespace

QString privateTempFolder(const QString &runtimeDir, const QString &fallbackBase)
{
    // A relative runtime folder is invalid: it would change with the working folder.
    if (QDir::isAbsolutePath(runtimeDir) && isPrivateFolder(fileNameBytes(runtimeDir), true))
        return withSlash(runtimeDir);

    const QString folder = withSlash(fallbackBase) + QStringLiteral("kelvane-%1").arg(::getuid());
    const QByteArray name = fileNameBytes(folder);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        throw TKelvaneError(fileErrorMessage(QStringLiteral("create the folder"), folder, errno));
    if (!isPrivateFolder(name, false))
        throw TKelvaneError(QStringLiteral("The temporary folder \"%1\" is not private to this "
                                           "user (it must be a folder, not a link, owned by "
                                           "the user and closed to others).")
                                .arg(folder));
    return withSlash(folder);
}

QString privateTempFolder()
{
    return privateTempFolder(fileNameFromBytes(qgetenv("XDG_RUNTIME_DIR")), QStringLiteral("/tmp"));
}
