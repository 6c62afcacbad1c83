// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// This instance's part in the display font installed for all running instances
// (installNfoFont, releaseNfoFont): the font file and the instance counter in the temporary
// folder, and whether this instance raised the count, so that its close lowers it.
class TNfoFontInstance
{
public:
    // Without a private temporary folder ("") nothing is installed there.
    explicit TNfoFontInstance(const QString &tempFolder);

    bool hasFolder() const { return !FFontFile.isEmpty(); }
    bool isCounted() const { return FCounted; }
    // installNfoFont with this instance's files; throws as it does.
    void install(const QString &resourceName);
    // releaseNfoFont with this instance's files, once it was counted: true when it was the
    // last instance.
    bool release(QString &failure);

private:
    QString FFontFile;
    QString FInstanceFile;
    bool FCounted = false;
};
