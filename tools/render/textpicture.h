// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "font/glyphset.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>

// A document's cells drawn through the glyph source, with nothing of Qt's text layout or fonts
// in between: one 8 x 12 cell per byte, lines 12 pixels apart, tabs to the next multiple of 8
// cells, NUL and 0xFF blank.

// The bytes the text area holds for a file's bytes: UTF-8 text art as the code page 437 bytes
// it stands for, decided as the text area decides it, anything else as it is. With `whole`
// false the bytes are only the start of the file: the decision is made on them, and a
// character cut at their end is left out.
QByteArray documentCells(const QByteArray &fileBytes, bool whole = true);

struct TTextPicture
{
    QImage image;
    QSize needed; // the picture the whole document needs, in pixels
    bool cut = false; // lines were cut: the document needs more than the largest picture
};

// The largest side of a picture, in pixels.
constexpr int kMaxPictureSide = 32767;

// The lines drawn into a picture of the given size; text beyond it is cut off, room left over
// is background. Without a size, the picture is as wide as the widest line and 12 pixels high
// per line, and as much of it as fits whole cells into the largest picture.
TTextPicture drawText(const QList<QByteArrayView> &lines, const TGlyphSet &glyphs, QColor fg,
                      QColor bg, QSize size = QSize());

// The largest thumbnail side, in pixels.
constexpr int kMaxThumbnailSide = 4096;

// The small picture file managers show: the first 100 lines of the cells that draw anything
// (blank lines at the top are left out), each cut at 80 columns, without their blank margins,
// fitted into a side x side square (its longest side is `side`).
QImage drawThumbnail(QByteArrayView cells, const TGlyphSet &glyphs, QColor fg, QColor bg, int side);
