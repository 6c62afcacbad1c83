// SPDX-License-Identifier: GPL-3.0-or-later
#include "colorshape.h"

#include <QMouseEvent>
#include <QPainter>

TColorShape::TColorShape(QWidget *parent) : QWidget(parent)
{
    // paintEvent covers the whole rectangle, so Qt need not clear it first; a change that leaves
    // pixels unpainted must drop this.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TColorShape::setBrushColor(const QColor &color)
{
    if (color == FBrushColor)
        return;
    FBrushColor = color;
    update();
}

void TColorShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.fillRect(rect().adjusted(1, 1, -1, -1), FBrushColor);
}

void TColorShape::mousePressEvent(QMouseEvent *event)
{
    // Accepted, so the press does not go on to the parent.
    event->accept();
    emit mouseDown();
}
