// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QToolButton>

// A flat button that takes no focus: its frame shows only under the mouse or while pressed.
// The glyph and the caption are centred together, 4 pixels apart, with no more margin than
// the frame needs, so that a caption laid out for a narrow dialog font still fits when the
// desktop's substitute is wider.
class TSpeedButton : public QToolButton
{
    Q_OBJECT

public:
    static constexpr int Spacing = 4;

    explicit TSpeedButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
