// SPDX-License-Identifier: GPL-3.0-or-later
#include "charsetpalette.h"

#include "app/palette/charsetpaletteaccessible.h"
#include "displayfont/nfofont.h"
#include "widgets/kelvanestyle.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>

namespace {

// The character at 9 points at the 96 dots per inch the palette was drawn for: 12 pixels, the
// one size the display face has.
constexpr int kTextPixels = 12;
// Where the character stands in its item, and the gap between it and the code.
constexpr int kTextLeft = 5;
constexpr int kTextTop = 3;
constexpr int kCaptionGap = 10;

int columnOf(int code)
{
    return (code - TCharsetPalette::kFirstCode) / TCharsetPalette::kColumnItems;
}

int rowOf(int code)
{
    return (code - TCharsetPalette::kFirstCode) % TCharsetPalette::kColumnItems;
}

int columnLeft(int column)
{
    return TCharsetPalette::kFrame
        + column * (TCharsetPalette::kItemWidth + TCharsetPalette::kBarWidth);
}

// The items of a column: 15, the last one fewer.
int itemsIn(int column)
{
    return qMin(TCharsetPalette::kColumnItems,
                TCharsetPalette::kItemCount - column * TCharsetPalette::kColumnItems);
}

bool isCode(int code)
{
    return code >= TCharsetPalette::kFirstCode && code <= TCharsetPalette::kLastCode;
}

} // namespace

TCharsetPalette::TCharsetPalette(QWidget *parent) : QWidget(parent, Qt::Popup)
{
    installCharsetPaletteAccessibility();
    setObjectName(QStringLiteral("pmCharset"));
    setAttribute(Qt::WA_X11NetWmWindowTypePopupMenu);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setStatusTip(hint());
    setAccessibleName(QStringLiteral("Character Set"));

    FCharacterFont.setFamilies({nfoFontFaceName()});
    FCharacterFont.setPixelSize(kTextPixels);
    // The dialog font at its own size: the desktop's substitute for it is wider than the
    // original face, and at the character's 12 pixels the code would not fit in the item.
    FCaptionFont = msSansSerifFont();
    resize(sizeHint());
}

TCharsetPalette::~TCharsetPalette() = default;

QString TCharsetPalette::caption(int code)
{
    return QStringLiteral("%1").arg(code, 4, 10, QLatin1Char('0'));
}

QString TCharsetPalette::hint()
{
    return QStringLiteral("Click on a character to insert it. Only possible if not read only.");
}

void TCharsetPalette::setTable(TTextEncoding table)
{
    if (table == FTable)
        return;
    FTable = table;
    update();
}

QString TCharsetPalette::character(int code) const
{
    return isCode(code) ? QString(QChar(TEncodingText::toChar(FTable, uchar(code)))) : QString();
}

QString TCharsetPalette::itemName(int code) const
{
    return isCode(code) ? character(code) + QLatin1Char(' ') + caption(code) : QString();
}

QRect TCharsetPalette::itemRect(int code)
{
    if (!isCode(code))
        return QRect();
    return QRect(columnLeft(columnOf(code)), kFrame + rowOf(code) * kItemHeight, kItemWidth,
                 kItemHeight);
}

QRect TCharsetPalette::separatorRect(int column)
{
    if (column < 1 || column >= kColumns)
        return QRect();
    return QRect(columnLeft(column) - kBarWidth, kFrame, kBarWidth, kColumnItems * kItemHeight);
}

int TCharsetPalette::codeAt(const QPoint &pos)
{
    const int x = pos.x() - kFrame;
    const int y = pos.y() - kFrame;
    if (x < 0 || y < 0)
        return -1;
    const int column = x / (kItemWidth + kBarWidth);
    const int row = y / kItemHeight;
    if (column >= kColumns || x % (kItemWidth + kBarWidth) >= kItemWidth || row >= itemsIn(column))
        return -1;
    return kFirstCode + column * kColumnItems + row;
}

QSize TCharsetPalette::sizeHint() const
{
    return QSize(2 * kFrame + kColumns * kItemWidth + (kColumns - 1) * kBarWidth,
                 2 * kFrame + kColumnItems * kItemHeight);
}

int TCharsetPalette::highlightedCode() const
{
    return FHighlighted;
}

void TCharsetPalette::setHighlightedCode(int code)
{
    if (!isCode(code))
        code = -1;
    if (code == FHighlighted)
        return;
    if (FHighlighted >= 0)
        update(itemRect(FHighlighted));
    FHighlighted = code;
    if (code < 0)
        return;
    update(itemRect(code));
    emit highlighted(hint());
    if (isVisible()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(code - kFirstCode);
        sendAccessibleEvent(&focus);
    }
}

void TCharsetPalette::popup(const QPoint &globalPos, bool byKeyboard)
{
    const QSize size = sizeHint();
    QPoint pos = globalPos;
    QScreen *screen = QGuiApplication::screenAt(globalPos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect room = screen->availableGeometry();
        pos.setX(qMax(room.left(), qMin(pos.x(), room.right() + 1 - size.width())));
        pos.setY(qMax(room.top(), qMin(pos.y(), room.bottom() + 1 - size.height())));
    }
    setHighlightedCode(-1);
    setGeometry(QRect(pos, size));
    emit aboutToShow();
    show();
    QAccessibleEvent start(this, QAccessible::PopupMenuStart);
    sendAccessibleEvent(&start);
    if (byKeyboard)
        setHighlightedCode(kFirstCode);
}

void TCharsetPalette::popupBelow(QWidget *anchor, bool byKeyboard)
{
    FAnchor = anchor;
    QPoint pos = anchor->mapToGlobal(QPoint(0, anchor->height()));
    QScreen *screen = anchor->screen();
    if (screen) {
        const QRect room = screen->availableGeometry();
        const QPoint above = anchor->mapToGlobal(QPoint(0, 0)) - QPoint(0, sizeHint().height());
        if (pos.y() + sizeHint().height() > room.bottom() + 1 && above.y() >= room.top())
            pos = above;
    }
    popup(pos, byKeyboard);
}

void TCharsetPalette::attachTo(QToolButton *button)
{
    if (FButton)
        FButton->removeEventFilter(this);
    FButton = button;
    button->installEventFilter(this);
}

void TCharsetPalette::choose(int code)
{
    if (!isCode(code))
        return;
    close();
    emit characterChosen(uchar(code));
}

bool TCharsetPalette::eventFilter(QObject *watched, QEvent *event)
{
    // Only the presses and keys of the button are looked at, and only those go near FButton:
    // a button being destroyed still sends events through the filter, and it is no longer a
    // tool button then.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        break;
    default:
        return QWidget::eventFilter(watched, event);
    }
    if (!FButton || watched != FButton.data() || !FButton->isEnabled())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            break;
        FButton->setDown(true);
        popupBelow(FButton, false);
        return true;
    case QEvent::KeyPress:
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down:
            FButton->setDown(true);
            popupBelow(FButton, true);
            return true;
        default:
            break;
        }
        break;
    case QEvent::KeyRelease:
        // The release of the key that opened the palette must not click the button.
        return static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool TCharsetPalette::event(QEvent *event)
{
    if (event->type() == QEvent::Leave)
        setHighlightedCode(-1);
    return QWidget::event(event);
}

void TCharsetPalette::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus(Qt::PopupFocusReason);
}

void TCharsetPalette::hideEvent(QHideEvent *event)
{
    emit aboutToHide();
    if (FButton)
        FButton->setDown(false);
    QAccessibleEvent end(this, QAccessible::PopupMenuEnd);
    sendAccessibleEvent(&end);
    setHighlightedCode(-1);
    QWidget::hideEvent(event);
}

void TCharsetPalette::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose(FHighlighted);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        moveHighlight(event->key());
        break;
    default:
        // Every other key is swallowed, as an open menu does.
        break;
    }
    event->accept();
}

// Up and Down go item by item in code order, wrapping from "0255" to "0160" and back. Left
// and Right go to the same row of the neighbouring column, wrapping from the last column to
// the first; a row that the short last column lacks goes to its last item.
void TCharsetPalette::moveHighlight(int key)
{
    const int current = FHighlighted;
    int next = current;
    switch (key) {
    case Qt::Key_Home:
        next = kFirstCode;
        break;
    case Qt::Key_End:
        next = kLastCode;
        break;
    case Qt::Key_Down:
        next = current < 0 || current == kLastCode ? kFirstCode : current + 1;
        break;
    case Qt::Key_Up:
        next = current < 0 || current == kFirstCode ? kLastCode : current - 1;
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (current < 0) {
            next = kFirstCode;
            break;
        }
        const int step = key == Qt::Key_Right ? 1 : kColumns - 1;
        const int column = (columnOf(current) + step) % kColumns;
        const int row = qMin(rowOf(current), itemsIn(column) - 1);
        next = kFirstCode + column * kColumnItems + row;
        break;
    }
    default:
        break;
    }
    setHighlightedCode(next);
}

void TCharsetPalette::mouseMoveEvent(QMouseEvent *event)
{
    setHighlightedCode(
        rect().contains(event->position().toPoint()) ? codeAt(event->position().toPoint()) : -1);
}

void TCharsetPalette::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (!rect().contains(pos)) {
        // A press on the widget it opened from only closes it, as with a menu: it must not
        // reach that widget again and open the palette anew.
        if (FAnchor
            && QRect(FAnchor->mapToGlobal(QPoint(0, 0)), FAnchor->size())
                   .contains(event->globalPosition().toPoint()))
            setAttribute(Qt::WA_NoMouseReplay);
        close();
        return;
    }
    setHighlightedCode(codeAt(pos));
}

// A release over an item chooses it: after a click inside the palette, and after a press on
// the tool button that was dragged onto the item, as in a menu. The release of the press that
// opened the palette, still over the button, does nothing.
void TCharsetPalette::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int code = rect().contains(pos) ? codeAt(pos) : -1;
    if (event->button() == Qt::LeftButton && code >= 0)
        choose(code);
}

void TCharsetPalette::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QPalette &colors = palette();
    painter.fillRect(rect(), colors.color(QPalette::Window));
    // A raised edge around the items, as a menu has.
    painter.setPen(colors.color(QPalette::Light));
    painter.drawLine(0, 0, width() - 2, 0);
    painter.drawLine(0, 0, 0, height() - 2);
    painter.setPen(colors.color(QPalette::Dark));
    painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    // Each bar is an etched line in its middle.
    for (int column = 1; column < kColumns; ++column) {
        const QRect bar = separatorRect(column);
        const int x = bar.left() + kBarWidth / 2 - 1;
        painter.setPen(colors.color(QPalette::Mid));
        painter.drawLine(x, bar.top(), x, bar.bottom());
        painter.setPen(colors.color(QPalette::Light));
        painter.drawLine(x + 1, bar.top(), x + 1, bar.bottom());
    }
    for (int code = kFirstCode; code <= kLastCode; ++code) {
        if (event->rect().intersects(itemRect(code)))
            paintItem(painter, code, code == FHighlighted);
    }
}

// The character in the display face at (left + 5, top + 3), then its code in the dialog
// face, 10 pixels behind the character's advance, on the same top line.
void TCharsetPalette::paintItem(QPainter &painter, int code, bool selected) const
{
    const QPalette &colors = palette();
    const QRect item = itemRect(code);
    // An item draws inside its own rectangle only, never on the bar beside it.
    painter.setClipRect(item);
    painter.fillRect(item, colors.color(selected ? QPalette::Highlight : QPalette::Window));
    painter.setPen(colors.color(selected ? QPalette::HighlightedText : QPalette::WindowText));

    // As the text area draws it: a character without a glyph of its own (a soft hyphen) as
    // its box.
    const QString character(QChar(TEncodingText::drawnChar(FTable, uchar(code))));
    const QFontMetrics characterMetrics(FCharacterFont, this);
    const int x = item.left() + kTextLeft;
    const int top = item.top() + kTextTop;
    painter.setFont(FCharacterFont);
    painter.drawText(QPoint(x, top + characterMetrics.ascent()), character);

    const QFontMetrics captionMetrics(FCaptionFont, this);
    painter.setFont(FCaptionFont);
    painter.drawText(QPoint(x + characterMetrics.horizontalAdvance(character) + kCaptionGap,
                            top + captionMetrics.ascent()),
                     caption(code));
}
