// SPDX-License-Identifier: GPL-3.0-or-later
#include "speedbutton.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QStyleOptionToolButton>
#include <QStylePainter>

// Draws a tool button in two layers: the style paints an empty frame, then the glyph and caption
// are placed over it by hand. Nothing is kept between paints; the text, icon, font and state are
// read afresh each time, while clicks and the pressed state stay with QToolButton. The
// text-beside-icon setting still counts for the size hint, though the painting here does not
// consult it.
TSpeedButton::TSpeedButton(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void TSpeedButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);

    // The frame as the desktop draws it, without content.
    QStyleOptionToolButton frame = option;
    frame.text.clear();
    frame.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, frame);

    const QRect room = rect().adjusted(1, 1, -1, -1);
    const QSize glyph = icon().isNull() ? QSize() : iconSize();
    // The gap counts only when there is a caption too: a 16-pixel glyph takes 20 pixels beside
    // text, 16 alone.
    const int glyphRoom = glyph.isEmpty() ? 0 : glyph.width() + (text().isEmpty() ? 0 : Spacing);
    // A caption too wide for the button is drawn smaller, down to 8 pixels, and only then cut.
    QFont font = this->font();
    // QFontInfo gives the size in pixels even for a font set in points, where QFont::pixelSize()
    // returns -1.
    int size = QFontInfo(font).pixelSize();
    QString caption;
    for (;;) {
        // Eliding returns the text unchanged only when it fits, which ends the loop. An 11-pixel
        // font is tried at 11, 10, 9 and 8, and the cut caption is kept at 8.
        caption = QFontMetrics(font).elidedText(text(), Qt::ElideRight, room.width() - glyphRoom);
        if (caption == text() || size <= 8)
            break;
        font.setPixelSize(--size);
    }
    painter.setFont(font);
    const int width = glyphRoom + QFontMetrics(font).horizontalAdvance(caption);
    // For a button 80 wide the room is 78; content 60 wide then starts at 1 + 9 = 10.
    int x = room.left() + (room.width() - width) / 2;
    // A pressed button shows its content moved by the desktop's shift.
    const bool down = option.state & QStyle::State_Sunken;
    const int shiftX
        = down ? style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this) : 0;
    const int shiftY
        = down ? style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this) : 0;
    x += shiftX;
    if (!glyph.isEmpty()) {
        const QRect glyphRect(x, room.top() + (room.height() - glyph.height()) / 2 + shiftY,
                              glyph.width(), glyph.height());
        icon().paint(&painter, glyphRect, Qt::AlignCenter,
                     isEnabled() ? QIcon::Normal : QIcon::Disabled);
        x += glyphRoom;
    }
    if (!caption.isEmpty()) {
        // QRect::right() is the last pixel inside, hence the + 1 to reach the room's edge.
        const QRect textRect(x, room.top() + shiftY, room.right() - x + 1, room.height());
        style()->drawItemText(&painter, textRect, Qt::AlignLeft | Qt::AlignVCenter, palette(),
                              isEnabled(), caption, QPalette::ButtonText);
    }
}
