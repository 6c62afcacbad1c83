// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The face name of the program's display font: every control that shows document text or
// style names asks for it.
inline QString nfoFontFaceName()
{
    return QStringLiteral("ZIR Ariz Udez-Ivadade...");
}

// Counts this instance in the counter file and, when no other instance runs (count 0),
// extracts the embedded font resource of that name to fontFile, read-only. Sets counted as
// soon as the count is raised. Throws TKelvaneError when a step fails.
void installNfoFont(const QString &fontFile, const QString &instanceFile,
                    const QString &resourceName, bool &counted);

// Makes the face available to this process: built from fontFile, or from the embedded
// resource when that file is missing or unreadable. Returns false when Qt refused it.
bool registerNfoFont(const QString &fontFile);
void unregisterNfoFont();

// Counts this instance out. Returns true when it was the last one: then the counter file and
// the font file are gone (attributes cleared first) and the face is withdrawn.
bool releaseNfoFont(const QString &fontFile, const QString &instanceFile);
