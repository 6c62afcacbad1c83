// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "font/characterglyphs.h"

#include <QByteArray>
#include <QString>

// The face name of the program's display font: every control that shows document text or
// style names asks for it.
inline QString nfoFontFaceName()
{
    return QStringLiteral("ZIR Ariz Udez-Ivadade...");
}

// Counts this instance in the counter file (section "InstanceCount", key "Instances") and,
// when no other instance runs (count 0), extracts the embedded font resource of that name to
// fontFile, read-only. The font file is written beside its final name and renamed into place,
// so another instance never sees half of it, and a link of that name is replaced, never
// followed; a file that another user put at either name is left alone (the step fails).
// Instances take turns at their counter steps (a lock on the folder), so that instances that
// start or close together lose no count. Sets counted as soon as the count is raised. Then
// registers the face for this process (registerNfoFont), also when a step before failed. The
// main window has registered it from the program's own copy by then (before any font is
// loaded), so for the program this changes nothing; it builds the face from fontFile only for
// a caller that has not registered it yet. Throws TKelvaneError naming the file when a step fails.
void installNfoFont(const QString &fontFile, const QString &instanceFile,
                    const QString &resourceName, bool &counted);
// How long a counter step waits for another instance's lock before it goes on without it:
// 3 seconds. Tests shorten it.
void setCounterLockWaitMs(int ms);

// Makes the face available to this process: built from fontFile, or from the embedded
// resource of that name when fontFile is empty (as the main window asks at start), missing,
// unreadable, damaged or a link. Registering again while the face is registered does
// nothing, whatever file is named. Returns false when no sound font could be had or Qt
// refused it (the text then shows in a substitute font); never throws.
bool registerNfoFont(const QString &fontFile,
                     const QString &resourceName = QStringLiteral("NFOFONT"));
void unregisterNfoFont();

// Counts this instance out. Returns true when it was the last one: then the counter file and
// the font file are gone (whatever another user put at their names stays) and the face is
// withdrawn. Every step of the
// last instance's release runs even when one before failed; the message of the first
// failure goes to `failure` (which stays empty when all went well), so that the caller can
// finish its own last steps before it reports it. Throws TFileError when the lowered count
// cannot be written.
bool releaseNfoFont(const QString &fontFile, const QString &instanceFile, QString &failure);

// The bytes of the embedded font resource of that name (":/FONTS/<name>"). Throws
// TKelvaneError when the program does not carry it.
QByteArray nfoFontResource(const QString &resourceName);

// The glyphs of the characters that the program's other tables have and code page 437 lacks,
// read once from their resource (":/FONTS/CHARGLYPHS"). Throws TKelvaneError when the program
// does not carry them whole.
const TCharacterGlyphs &characterGlyphs();
