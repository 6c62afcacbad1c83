// SPDX-License-Identifier: GPL-3.0-or-later
#include "settingsfolder.h"

#include "platform/filename.h"

#include <QByteArray>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder of mode 0700 unless it is there already. The mode is set again after mkdir, since
// a umask may have taken away the owner's own rights.
void makeFolder(const QByteArray &path)
{
    if (::mkdir(path.constData(), 0700) == 0)
        ::chmod(path.constData(), 0700);
}

// Makes the folder with its missing parents, each private (the base folders of the user's own
// configuration are private too). Failures are left for the first write to report.
void makeFolders(const QByteArray &path)
{
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
        makeFolder(path.first(slash));
    makeFolder(path);
}

QString executableFolder()
{
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", target.data(), target.size());
    if (length <= 0 || length >= target.size())
        return QString();
    target.truncate(length);
    return fileNameFromBytes(target.first(target.lastIndexOf('/') + 1));
}

// The real path of a folder, or nothing when it is not there.
QByteArray realFolder(const QByteArray &path)
{
    char resolved[PATH_MAX];
    if (::realpath(path.constData(), resolved) == nullptr)
        return QByteArray();
    return QByteArray(resolved);
}

} // namespace

bool isSharedProgramFolder(const QString &folder)
{
    const QByteArray real = realFolder(fileNameBytes(folder));
    if (real.isEmpty())
        return false;
    for (const char *shared : {"/usr/bin", "/usr/local/bin", "/bin", "/usr/sbin", "/usr/local/sbin",
                               "/sbin", "/usr/games", "/usr/local/games"}) {
        if (real == realFolder(shared))
            return true;
    }
    return false;
}

bool isWritableFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QByteArray name = fileNameBytes(folder);
    struct stat info
    {
    };
    return ::stat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && ::access(name.constData(), W_OK | X_OK) == 0;
}

QString settingsFolder(const QString &executableFolder, const QString &configHome,
                       bool executableFolderWritable)
{
    if (executableFolderWritable)
        return withSlash(executableFolder);
    QString folder = withSlash(configHome) + QStringLiteral("kelvane");
    makeFolders(fileNameBytes(folder));
    return withSlash(folder);
}

QString settingsFolder(const QString &executableFolder, const QString &configHome)
{
    return settingsFolder(executableFolder, configHome,
                          isWritableFolder(executableFolder)
                              && !isSharedProgramFolder(executableFolder));
}

QString settingsFolder()
{
    QString configHome = fileNameFromBytes(qgetenv("XDG_CONFIG_HOME"));
    // A relative setting is not valid: it would change with the working folder.
    if (!configHome.startsWith(QLatin1Char('/')))
        configHome = withSlash(fileNameFromBytes(qgetenv("HOME"))) + QStringLiteral(".config");
    return settingsFolder(executableFolder(), configHome);
}
