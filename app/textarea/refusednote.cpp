// SPDX-License-Identifier: GPL-3.0-or-later
#include "refusednote.h"

// Builds the whole sentence from the table's name and the count, with Cp437 worded here.
QString refusedCharactersNote(TTextEncoding table, qsizetype count)
{
    // The table's name within a sentence.
    const QString name = table == TTextEncoding::Cp437 ? QStringLiteral("code page 437")
                                                       : TEncodingText::name(table);
    // Only 1 is singular; 0 would read "0 characters have". Each arg() fills the lowest marker
    // left, so count must precede name.
    return count == 1
        ? QStringLiteral("1 character has no %1 form and was left out.").arg(name)
        : QStringLiteral("%1 characters have no %2 form and were left out.").arg(count).arg(name);
}
