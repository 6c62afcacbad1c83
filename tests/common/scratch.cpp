// SPDX-License-Identifier: GPL-3.0-or-later
#include "scratch.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace TScratch {

QString folder(const QString &name)
{
    QDir dir(QDir::currentPath() + QLatin1Char('/') + name);
    dir.removeRecursively();
    if (!QDir().mkpath(dir.path()))
        qFatal("cannot create the scratch folder %s", qPrintable(dir.path()));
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

QString fixture(const QString &relativePath)
{
    return qEnvironmentVariable("KELVANE_TEST_DATA") + QLatin1Char('/') + relativePath;
}

} // namespace TScratch
