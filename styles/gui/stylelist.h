// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "styles/colorstyle.h"

#include <QComboBox>
#include <QStyledItemDelegate>

#include <functional>

class QPainter;
class TStyleList;

// Draws one item of a style list: the whole rectangle in the style's background, and the
// style's name between its two frames (styleItemText, mirrored when selected) centred on it
// in the foreground, in the display face at the size of the list's font. Inverted, the two
// colors change places. The colors never depend on the selection.
void drawStyleItem(QPainter &canvas, const QRect &rect, const QFont &listFont,
                   const TColorStyle &style, bool selected, bool inverted);

// Draws the items of a TStyleList's drop-down part through the list's draw handler, all of
// one height.
class TStyleListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int ItemHeight = 16;

    explicit TStyleListDelegate(TStyleList *list);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TStyleList *FList;
};

// A drop-down list without an edit field whose items are drawn by its owner: the items of
// the opened list and the closed field (which shows the selected item, as selected while the
// list has the focus) are drawn by one handler.
class TStyleList : public QComboBox
{
    Q_OBJECT

public:
    // Draws item index into rect; selected picks the mirrored frames.
    using TDrawItem
        = std::function<void(QPainter &canvas, int index, const QRect &rect, bool selected)>;

    explicit TStyleList(QWidget *parent = nullptr);

    void setDrawItem(TDrawItem drawItem) { FDrawItem = std::move(drawItem); }
    // Runs the draw handler for an item that exists; anything else is left as it is.
    void drawItem(QPainter &canvas, int index, const QRect &rect, bool selected) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TDrawItem FDrawItem;
};
