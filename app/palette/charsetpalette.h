// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/textencoding.h"

#include <QAccessible>
#include <QFont>
#include <QPointer>
#include <QWidget>

class QToolButton;

// The character palette pmCharset: a popup of 96 items, "0160" to "0255", each showing its
// character (in the table of setTable(), the document's) in the display font beside its
// code, in seven columns (six of 15 items and one
// of 6) with a bar before each column after the first. It behaves like a menu: it opens below
// its tool button, the mouse and the arrow keys highlight an item, a click, Enter or Return
// chooses it and Escape closes it. It only reports the choice; whether the character may be
// inserted is the main window's decision.
//
// A popup of its own because a QMenu cannot break its columns at fixed items.
class TCharsetPalette : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kFirstCode = 160;
    static constexpr int kLastCode = 255;
    static constexpr int kItemCount = kLastCode - kFirstCode + 1;
    static constexpr int kItemWidth = 50;
    static constexpr int kItemHeight = 18;
    static constexpr int kColumnItems = 15; // items of a full column
    static constexpr int kColumns = (kItemCount + kColumnItems - 1) / kColumnItems;
    static constexpr int kFrame = 3; // the popup's edge around the items
    static constexpr int kBarWidth = 6; // the separator bar before a column

    explicit TCharsetPalette(QWidget *parent = nullptr);
    ~TCharsetPalette() override;

    // An item's caption: its code as four decimal digits, "0160" to "0255".
    static QString caption(int code);
    // The long hint of every item, for the status bar while it is highlighted.
    static QString hint();

    // The table whose characters the items show; code page 437 until another is set.
    TTextEncoding table() const { return FTable; }
    void setTable(TTextEncoding table);
    // The character the item of that code stands for in the table.
    QString character(int code) const;
    // An item's name for assistive technology: its character and its caption ("╔ 0201").
    QString itemName(int code) const;

    // Opens with its top-left corner at globalPos, moved as far as needed to stay on the
    // screen. Opened by the keyboard, the first item is highlighted at once (as a menu does),
    // so that the keys and screen readers have an item to start from.
    void popup(const QPoint &globalPos, bool byKeyboard = false);
    // Opens below anchor (above it when the screen has no room below).
    void popupBelow(QWidget *anchor, bool byKeyboard = false);
    // Makes the palette the drop-down of the button: a left press, or Space, Enter, Return or
    // Down while the button has the focus, opens it below the button, and the button shows
    // pressed while it is open. The button runs no command of its own then.
    void attachTo(QToolButton *button);

    // The highlighted item's code, or -1.
    int highlightedCode() const;
    // Highlights the item of that code; any other value clears the highlight.
    void setHighlightedCode(int code);

    // Layout, in the palette's own coordinates.
    static QRect itemRect(int code);
    // The bar before a column, for columns 1 to kColumns - 1.
    static QRect separatorRect(int column);
    // The code of the item at pos, or -1 (the frame, a bar, the space under the last column).
    static int codeAt(const QPoint &pos);

    QSize sizeHint() const override;

    // Chooses the item as a click does: closes the palette and reports the code.
    void choose(int code);

    // Test seam: every event by which the palette tells screen readers what happens (the
    // popup opens and closes, an item takes the focus) goes through this function. It is
    // QAccessible::updateAccessibility; a test puts its own in to see the events, since the
    // offscreen platform that tests run on passes none on.
    static inline void (*sendAccessibleEvent)(QAccessibleEvent *event)
        = &QAccessible::updateAccessibility;

signals:
    // An item was chosen; the palette has closed already.
    void characterChosen(uchar code);
    // An item became highlighted; statusText is its long hint.
    void highlighted(const QString &statusText);
    void aboutToShow();
    void aboutToHide();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void paintItem(QPainter &painter, int code, bool selected) const;
    void moveHighlight(int key);

    TTextEncoding FTable = TTextEncoding::Cp437;
    QFont FCharacterFont;
    QFont FCaptionFont;
    int FHighlighted = -1;
    QPointer<QWidget> FAnchor; // the widget it opened from: a press there only closes it
    QPointer<QToolButton> FButton;
};
