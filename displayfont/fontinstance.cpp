// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontinstance.h"

#include "nfofont.h"

// Fixes both paths once, so install and release work on the same files.
TNfoFontInstance::TNfoFontInstance(const QString &tempFolder)
{
    if (tempFolder.isEmpty())
        return;
    // Joined as is, so tempFolder must end in a separator.
    FFontFile = tempFolder + QStringLiteral("nfofont.tmp");
    FInstanceFile = tempFolder + QStringLiteral("nfoinst.tmp");
}

void TNfoFontInstance::install(const QString &resourceName)
{
    installNfoFont(FFontFile, FInstanceFile, resourceName, FCounted);
}

bool TNfoFontInstance::release(QString &failure)
{
    // FCounted is not consulted here; check isCounted() before calling.
    return releaseNfoFont(FFontFile, FInstanceFile, failure);
}
