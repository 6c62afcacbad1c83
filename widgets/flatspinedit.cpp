// SPDX-License-Identifier: GPL-3.0-or-later
#include "flatspinedit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

const QColor TFlatSpinEdit::HotColor = QColor(239, 233, 224);

namespace {

bool allDigits(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

} // namespace

TFlatSpinEdit::TFlatSpinEdit(QWidget *parent) : QSpinBox(parent)
{
    // The range must come before the value: a QSpinBox starts with 0 to 99 and would cut 255 down
    // to 99.
    setRange(0, 255);
    setSingleStep(10);
    setValue(255);
    setAccelerated(false);
    lineEdit()->setMaxLength(3);
    // Makes Qt send the hover events that event() waits for.
    setAttribute(Qt::WA_Hover);
    updateFill();
}

// Digits only; the number they make is shown clamped into 0..255 and without leading zeros,
// with the caret kept at the same distance from the end.
QValidator::State TFlatSpinEdit::validate(QString &input, int &pos) const
{
    if (!allDigits(input))
        return QValidator::Invalid;
    // With "025" and the caret at 2, one character follows it; the text becomes "25" and the caret
    // goes to 1.
    const qsizetype fromEnd = input.size() - pos;
    qsizetype zeros = 0;
    while (zeros < input.size() && input.at(zeros) == QLatin1Char('0'))
        ++zeros;
    const QStringView digits = QStringView(input).mid(zeros);
    // More than three digits count as the maximum without being converted, so toInt can't
    // overflow. Empty text or zeros alone give 0.
    const int number = digits.size() > 3 ? maximum() : (digits.isEmpty() ? 0 : digits.toInt());
    input = QString::number(std::clamp(number, minimum(), maximum()));
    pos = int(std::clamp<qsizetype>(input.size() - fromEnd, 0, input.size()));
    return QValidator::Acceptable;
}

void TFlatSpinEdit::fixup(QString &input) const
{
    int pos = int(input.size());
    // validate refuses only text with other characters than digits; the current value then takes
    // its place.
    if (validate(input, pos) == QValidator::Invalid)
        input = QString::number(value());
}

bool TFlatSpinEdit::event(QEvent *event)
{
    const bool handled = QSpinBox::event(event);
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::Enter:
    case QEvent::Leave:
        updateFill();
        break;
    default:
        break;
    }
    return handled;
}

void TFlatSpinEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    // Backspace and Enter carry text that is not printable, and shortcuts carry a modifier, so
    // both still reach the spin box.
    const bool typesText = !text.isEmpty() && text.front().isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typesText && !allDigits(text)) {
        QApplication::beep();
        event->accept();
        return;
    }
    QSpinBox::keyPressEvent(event);
}

// The fill of the field: lit while focused or under the mouse, else the window's color.
void TFlatSpinEdit::updateFill()
{
    const bool hot = hasFocus() || underMouse();
    QPalette fill = palette();
    const QColor color = hot ? HotColor : palette().color(QPalette::Window);
    // Leaves early when the color already fits, since several of the events can arrive for one
    // move of the mouse.
    if (fill.color(QPalette::Base) == color)
        return;
    fill.setColor(QPalette::Base, color);
    setPalette(fill);
}
