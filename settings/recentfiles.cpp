// SPDX-License-Identifier: GPL-3.0-or-later
#include "recentfiles.h"

#include "platform/filename.h"
#include "profile.h"

#include <algorithm>

namespace {

const QByteArray Section = QByteArrayLiteral("RecentFiles");

QByteArray fileKey(qsizetype index)
{
    return QByteArrayLiteral("File") + QByteArray::number(index);
}

// Whether the settings file gives the path back exactly: a line break or NUL would break the
// line (the profile layer refuses them), a longer value would be cut on reading, and a lone
// surrogate that stands for no byte has no bytes to store.
bool isStorable(const QString &path)
{
    const QByteArray bytes = fileNameBytes(path);
    return TProfile::isStorableValue(bytes) && fileNameFromBytes(bytes) == path;
}

} // namespace

TRecentFiles::TRecentFiles(QString settingsFile) : FSettingsFile(std::move(settingsFile)) { }

void TRecentFiles::load()
{
    const TProfile ini(FSettingsFile);
    const int count = std::min(int(quint8(ini.ReadInteger(Section, "Count", 0))), MaxCount);
    const QByteArray missing = fileNameBytes(emptyEntry());
    FEntries.clear();
    for (int i = 0; i < count; ++i)
        FEntries.append(fileNameFromBytes(ini.ReadString(Section, fileKey(i), missing)));
}

bool TRecentFiles::add(const QString &path)
{
    if (path.isEmpty() || !isStorable(path))
        return false;

    const qsizetype found = FEntries.lastIndexOf(path);
    const bool isNew = found < 0;
    if (isNew) {
        if (FEntries.size() >= MaxCount)
            FEntries.removeLast();
        FEntries.prepend(path);
    } else {
        FEntries.move(found, 0);
    }

    TProfile ini(FSettingsFile);
    for (qsizetype i = 0; i < FEntries.size(); ++i)
        ini.WriteString(Section, fileKey(i), fileNameBytes(FEntries.at(i)));
    if (isNew)
        ini.WriteInteger(Section, "Count", qint32(FEntries.size()));
    return true;
}

int TRecentFiles::imageIndex(const QString &path)
{
    // An extension that is exactly ".nfo" or ".diz" holds no "/" and no other ".", so it is
    // the last "." of the path with nothing but those letters after it: the path ends in it.
    const bool textArt
        = path.endsWith(QLatin1String(".nfo")) || path.endsWith(QLatin1String(".diz"));
    return textArt ? NfoImage : TextImage;
}
