// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the profile layer lands: reads defaults, writes nothing.
#include "profile.h"

TProfile::TProfile(QString path) : FPath(std::move(path)) { }
QByteArray TProfile::ReadString(const QByteArray &, const QByteArray &,
                                const QByteArray &defaultValue) const
{
    return defaultValue;
}
void TProfile::WriteString(const QByteArray &, const QByteArray &, const QByteArray &) { }
qint32 TProfile::ReadInteger(const QByteArray &, const QByteArray &, qint32 defaultValue) const
{
    return defaultValue;
}
void TProfile::WriteInteger(const QByteArray &, const QByteArray &, qint32) { }
bool TProfile::ReadBool(const QByteArray &, const QByteArray &, bool defaultValue) const
{
    return defaultValue;
}
void TProfile::WriteBool(const QByteArray &, const QByteArray &, bool) { }
QList<QByteArray> TProfile::ReadSections() const { return {}; }
void TProfile::EraseSection(const QByteArray &) { }
qint32 TProfile::parseInteger(const QByteArray &, qint32 defaultValue) { return defaultValue; }
