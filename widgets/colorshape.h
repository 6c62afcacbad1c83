// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QWidget>

// A rectangle filled with one color inside a black line of one pixel: the color swatches of
// the style editor and the background of its note. mouseDown() follows a press of any button.
class TColorShape : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor brushColor READ brushColor WRITE setBrushColor)

public:
    explicit TColorShape(QWidget *parent = nullptr);

    QColor brushColor() const { return FBrushColor; }
    void setBrushColor(const QColor &color);

signals:
    void mouseDown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QColor FBrushColor = Qt::white;
};
