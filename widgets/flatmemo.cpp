// SPDX-License-Identifier: GPL-3.0-or-later
#include "flatmemo.h"

#include <QEvent>
#include <QTextBlockFormat>
#include <QTextCursor>

TFlatMemo::TFlatMemo(QWidget *parent)
    : QTextEdit(parent), FFlatColor(palette().color(QPalette::Button)),
      FFocusedColor(239, 233, 224), FBorderColor(palette().color(QPalette::Dark))
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAcceptRichText(false);
    updateColors();
}

void TFlatMemo::setFlatColor(const QColor &color)
{
    FFlatColor = color;
    updateColors();
}

void TFlatMemo::setFocusedColor(const QColor &color)
{
    FFocusedColor = color;
    updateColors();
}

void TFlatMemo::setBorderColor(const QColor &color)
{
    FBorderColor = color;
    updateColors();
}

void TFlatMemo::setLines(const QStringList &lines, Qt::Alignment alignment)
{
    setPlainText(lines.join(QLatin1Char('\n')));
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(alignment);
    cursor.mergeBlockFormat(format);
}

void TFlatMemo::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    updateColors();
}

void TFlatMemo::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    updateColors();
}

void TFlatMemo::enterEvent(QEnterEvent *event)
{
    QTextEdit::enterEvent(event);
    FUnderMouse = true;
    updateColors();
}

void TFlatMemo::leaveEvent(QEvent *event)
{
    QTextEdit::leaveEvent(event);
    FUnderMouse = false;
    updateColors();
}

void TFlatMemo::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    // A palette given from outside (the dialog's) keeps the memo's own colors.
    if (event->type() == QEvent::PaletteChange && !FUpdating)
        updateColors();
}

// The face is the viewport's base color; the plain frame is drawn in the window text color,
// which the memo's text (drawn in the text color) does not use.
void TFlatMemo::updateColors()
{
    QPalette colors = palette();
    colors.setColor(QPalette::Base, FUnderMouse || hasFocus() ? FFocusedColor : FFlatColor);
    colors.setColor(QPalette::WindowText, FBorderColor);
    if (colors == palette())
        return;
    FUpdating = true;
    setPalette(colors);
    FUpdating = false;
}
