// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "utf8art.h"

#include "platform/textencoding.h"

#include <QByteArrayView>

#include <optional>

// Which table a file's bytes are shown through when the user did not say. Code page 437
// unless the bytes read plainly as Western prose: letters 0xC0-0xFF beside ASCII letters
// ("f\xFCr", "Stra\xDF" "e"), and no runs of the box and block bytes 0xB0-0xDF that code page
// 437 art is drawn with. Windows-1252 when the file uses one of its signs 0x80-0x9F (€ „ “ ”
// – …), ISO-8859-1 otherwise. A byte 1252 leaves undefined, or many code page 437 letters
// 0x80-0xA5 between ASCII letters, keep it code page 437: when in doubt, code page 437. Decided on
// the first MiB. (UTF-8 files and those with a byte order mark are read as UTF-8 before this is
// asked.)
TTextEncoding detectByteTable(QByteArrayView bytes);

// How many characters of a UTF-8 file no table has, when it is strict UTF-8 with at least one
// character beyond ASCII; -1 when it is not.
qsizetype utf8CharactersWithoutTable(QByteArrayView bytes);

// Code page 437 art that a program read as Windows-1252 and saved as UTF-8: its blocks show
// as ÜÛßÝ, its shades as °±². The reverse steps (each UTF-8 character of the file to its
// Windows-1252 byte) give the art's own bytes back, and how to write them as the file had them
// (TUtf8Art::encoding, through Windows-1252). Nothing unless the file is strict UTF-8 with
// characters beyond ASCII, every one of them has a byte that Windows-1252 defines, and the
// bytes are art (looksLikeMisreadCp437).
std::optional<TUtf8Art> misreadCp437Art(QByteArrayView fileBytes);

// Whether bytes given back by the reverse steps are code page 437 art, conservatively: no byte
// that Windows-1252 leaves undefined, runs of the box and block bytes 0xB0-0xDF (one of three
// at least, eight such bytes at least), most bytes above 0x7F in such runs, and nothing that
// reads as Western prose.
bool looksLikeMisreadCp437(QByteArrayView bytes);
