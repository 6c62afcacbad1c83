// SPDX-License-Identifier: GPL-3.0-or-later
#include "stylelist.h"

#include "displayfont/nfofont.h"
#include "platform/bytetext.h"
#include "styles/styleitem.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStylePainter>

// Paints color styles as the items of a drop-down list. Rows of the opened list arrive through the
// delegate and the closed field through paintEvent(); both end in TStyleList::drawItem(), which
// hands them to the handler set by the list's owner. drawStyleItem() does the painting for one
// style and restores the painter afterwards, so a clip set by the caller still holds.
void drawStyleItem(QPainter &canvas, const QRect &rect, const QFont &listFont,
                   const TColorStyle &style, bool selected, bool inverted)
{
    QFont font = listFont;
    font.setFamily(nfoFontFaceName());
    const QColor text = colorFromValue(inverted ? style.Background : style.Foreground);
    const QColor brush = colorFromValue(inverted ? style.Foreground : style.Background);

    canvas.save();
    canvas.fillRect(rect, brush);
    const QString item = TByteText::toUnicode(styleItemText(style.Name, selected));
    // Measured for the canvas's own device, so that the widths match what is drawn there.
    const QFontMetrics metrics(font, canvas.device());
    const int x = centredStart(rect.left(), rect.width(), metrics.horizontalAdvance(item));
    const int y = centredStart(rect.top(), rect.height(), metrics.height());
    canvas.setFont(font);
    canvas.setPen(text);
    canvas.setBackground(brush);
    canvas.setBackgroundMode(Qt::OpaqueMode);
    // drawText() takes the baseline, hence the ascent: a font 12 high with ascent 9 in a 16-pixel
    // item at top 0 gives y 2 and baseline 11.
    canvas.drawText(x, y + metrics.ascent(), item);
    canvas.restore();
}

TStyleListDelegate::TStyleListDelegate(TStyleList *list)
    : QStyledItemDelegate(list), FList(list) { }

void TStyleListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    FList->drawItem(*painter, index.row(), option.rect, option.state & QStyle::State_Selected);
}

QSize TStyleListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), ItemHeight);
}

TStyleList::TStyleList(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    setItemDelegate(new TStyleListDelegate(this));
}

void TStyleList::drawItem(QPainter &canvas, int index, const QRect &rect, bool selected) const
{
    // currentIndex() is -1 while nothing is selected, and calling an empty std::function would
    // throw.
    if (FDrawItem && index >= 0 && index < count())
        FDrawItem(canvas, index, rect, selected);
}

// The frame and the arrow as the desktop draws them, the field by the draw handler; an empty
// field keeps the desktop's own background.
void TStyleList::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field
        = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // Keeps an item wider than the field from painting over the frame and the arrow.
    painter.setClipRect(field);
    drawItem(painter, currentIndex(), field, hasFocus());
}
