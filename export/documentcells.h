// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// The bytes the text area holds for a file's bytes, the cells that are drawn: UTF-8 text art
// as the code page 437 bytes it stands for, decided as the text area decides it, anything
// else as it is; a record at the file's end (SAUCE) is left out of a whole file. With `whole` false
// the bytes are only the start of the file: the decision is made on them, and a character cut at
// their end is left out.
QByteArray documentCells(const QByteArray &fileBytes, bool whole = true);
