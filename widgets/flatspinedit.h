// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSpinBox>

// A color byte in the flat look: a whole number from 0 to 255 in at most three digits, 10 a
// step on the buttons and the arrow keys (a step beyond a bound stops at it). What is typed
// counts at once: a number above 255 shows as 255, an emptied field as 0, so the field always
// shows the value that is used. Keys that would type anything but digits are refused with a
// beep. The field lights up (RGB 239, 233, 224) while it has the focus or the mouse is over
// it. textChanged() follows only a real change of the shown number.
class TFlatSpinEdit : public QSpinBox
{
    Q_OBJECT

public:
    static const QColor HotColor;

    explicit TFlatSpinEdit(QWidget *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateFill();
};
