// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTextEdit>

// A memo in the flat look: no sunken edge, a one-pixel frame around a face in the flat color
// that turns to the focused color while the memo has the focus or the mouse is over it.
class TFlatMemo : public QTextEdit
{
    Q_OBJECT

public:
    explicit TFlatMemo(QWidget *parent = nullptr);

    // The face while neither focused nor under the mouse; the button face by default.
    QColor flatColor() const { return FFlatColor; }
    void setFlatColor(const QColor &color);
    // The face while focused or under the mouse; RGB 239, 233, 224 by default.
    QColor focusedColor() const { return FFocusedColor; }
    void setFocusedColor(const QColor &color);
    // The frame; the button shadow by default.
    QColor borderColor() const { return FBorderColor; }
    void setBorderColor(const QColor &color);

    // Replaces the text by the lines, each aligned as given.
    void setLines(const QStringList &lines, Qt::Alignment alignment);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateColors();

    QColor FFlatColor;
    QColor FFocusedColor;
    QColor FBorderColor;
    bool FUnderMouse = false;
    bool FUpdating = false;
};
