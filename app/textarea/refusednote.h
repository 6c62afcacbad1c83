// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/textencoding.h"

#include <QString>

// What the window says when characters typed, pasted or put into the find field were left out
// because the document's table has no byte for them, naming that table: "2 characters have no
// Windows-1252 form and were left out."
QString refusedCharactersNote(TTextEncoding table, qsizetype count);
