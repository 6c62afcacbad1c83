// SPDX-License-Identifier: GPL-3.0-or-later
// The embedded font's bytes and character glyphs, apart from its installation and registration:
// reading them needs nothing of Qt's fonts, so programs without a window read them without those.
#include "nfofont.h"

#include "base/errors.h"

#include <QFile>

QByteArray nfoFontResource(const QString &resourceName)
{
    QFile resource(QStringLiteral(":/FONTS/") + resourceName);
    if (!resource.open(QIODevice::ReadOnly))
        throw TKelvaneError(QStringLiteral("The display font \"%1\" is missing from the program "
                                           "(resource \"%2\").")
                                .arg(nfoFontFaceName(), resource.fileName()));
    return resource.readAll();
}

const TCharacterGlyphs &characterGlyphs()
{
    static const TCharacterGlyphs glyphs = readCharacterGlyphFile(
        nfoFontResource(QStringLiteral("CHARGLYPHS")), QStringLiteral(":/FONTS/CHARGLYPHS"));
    return glyphs;
}
