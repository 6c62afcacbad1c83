// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "glyphset.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The line form shared by the glyph sources (font/glyphs/README.md): a header line per glyph,
// then its twelve rows of eight '#' (set) or '.' (clear) pixels; lines starting with "//" and
// empty lines between glyphs are skipped. The sources differ only in what their header names
// (a byte code, a character), which the form below says.
struct TGlyphSourceForm
{
    // The key of a header line (a code, a character), or -1 when the line is no header at all;
    // throws TKelvaneError (through failGlyphSource) for a header that names nothing valid.
    std::function<int(const QByteArray &line, int lineNumber)> headerKey;
    // Starts the glyph of a header: throws when the key was drawn before, else returns where
    // its rows go.
    std::function<TGlyphSet::TRows &(int key, int lineNumber)> startGlyph;
    QString headerExample; // "glyph 0xNN", for the message about a line that is no header
    std::function<QString(int key)> keyName; // "0x41", "U+00A4", for messages
};

// Reads one source through its form. Throws TKelvaneError naming the file and line of the
// first fault: a line where a header belongs, a row that is not 8 of '#' and '.', a glyph cut
// short by the end of the file.
void readGlyphSource(const QByteArray &text, const QString &fileName, const TGlyphSourceForm &form);

// "file:line: what" as a TKelvaneError.
[[noreturn]] void failGlyphSource(const QString &fileName, int line, const QString &what);
