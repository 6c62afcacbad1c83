// SPDX-License-Identifier: GPL-3.0-or-later
#include "scratch.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace TScratch {

QString folder(const QString &name)
{
    QDir dir(QDir::currentPath() + QLatin1Char('/') + name);
    // Whatever an earlier run left under this name goes first, as mkpath() also succeeds on a
    // folder that already exists.
    dir.removeRecursively();
    if (!QDir().mkpath(dir.path()))
        qFatal("cannot create the scratch folder %s", qPrintable(dir.path()));
    // QDir::path() has no "/" at its end; with it added, callers can append a file name directly.
    return dir.path() + QLatin1Char('/');
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void writeRawFile(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // The message shows a byte such as 0xFF as %FF, so that names not in UTF-8 stay readable.
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
        qFatal("cannot write %s", path.toPercentEncoding("/").constData());
    ::close(fd);
}

QByteArray readRawFile(const QByteArray &path)
{
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[65536];
    ssize_t n;
    // One read gives at most 65536 bytes, so 100000 bytes take at least two; 0 marks the end.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

QList<QByteArray> rawNames(const QByteArray &folder)
{
    QList<QByteArray> names;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        // Copied, since the next readdir() may overwrite the entry.
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    // readdir() promises no order; sorting lets a test compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace TScratch
