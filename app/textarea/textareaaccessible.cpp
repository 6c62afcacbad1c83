// SPDX-License-Identifier: GPL-3.0-or-later
#include "textareaaccessible.h"
#include "clampedint.h"

#include "textarea.h"

#include "platform/gui/errorbox.h"
#include "platform/textencoding.h"

#include <QScrollBar>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <climits>

namespace {

// Words and sentences are looked for this far around an offset inside its line, so that a
// line of many megabytes is not converted whole.
constexpr qsizetype kWordReach = 4096;

// Qt reports that an assistive technology starts or stops listening to the observers; the
// platform's own flag may not be told in every setting (a bridge of its own, a test).
class TActivation : public QAccessible::ActivationObserver
{
public:
    // Stays false until Qt calls the observer with a change; isActive() therefore asks QAccessible
    // as well.
    bool active = false;
    void accessibilityActiveChanged(bool isActive) override { active = isActive; }
};

TActivation &activation()
{
    // Created on first use, by install() or isActive(), and alive from then on, because Qt keeps
    // the pointer that install() registers.
    static TActivation observer;
    return observer;
}

TTextAreaAccessible::TListener gListener = nullptr;

void send(QAccessibleEvent &event)
{
    // The listener comes first and gets the event even when Qt passes it on to nobody. The events
    // live on the stack of the caller, so the pointer is good only during the call.
    if (gListener)
        gListener(&event);
    QAccessible::updateAccessibility(&event);
}

QAccessibleInterface *textAreaFactory(const QString &className, QObject *object)
{
    // Qt tries the class names of an object from its own class up through its base classes, so a
    // subclass of TTextArea is matched here as well. Returning null lets Qt go on with other
    // factories.
    if (className == QLatin1String("TTextArea")) {
        if (auto *area = qobject_cast<TTextArea *>(object))
            return new TTextAreaAccessible(area);
    }
    return nullptr;
}

} // namespace

TTextAreaAccessible::TTextAreaAccessible(TTextArea *area)
    : QAccessibleWidget(area, QAccessible::EditableText)
{ }

void TTextAreaAccessible::install()
{
    // The initializer of a local static runs once, so each text area can call install() while the
    // factory and the observer are registered a single time.
    static const bool installed = [] {
        QAccessible::installFactory(textAreaFactory);
        QAccessible::installActivationObserver(&activation());
        return true;
    }();
    Q_UNUSED(installed)
}

bool TTextAreaAccessible::isActive()
{
    // Either source is enough: the observer's flag covers a change Qt has announced, QAccessible's
    // own flag a state that was set without the observer hearing of it.
    return activation().active || QAccessible::isActive();
}

// ---- Events

void TTextAreaAccessible::setListener(TListener listener)
{
    gListener = listener;
}

void TTextAreaAccessible::textChanged(TTextArea *area, qsizetype offset, const QString &removed,
                                      const QString &inserted)
{
    // One edit becomes one event, its kind chosen by which side is empty: "ab" replaced by "" is a
    // removal, "" by "x" an insertion, "ab" by "x" an update. An edit that changed nothing sends
    // none.
    if (removed.isEmpty() && inserted.isEmpty())
        return;
    if (removed.isEmpty()) {
        QAccessibleTextInsertEvent event(area, clampedInt(offset), inserted);
        send(event);
    } else if (inserted.isEmpty()) {
        QAccessibleTextRemoveEvent event(area, clampedInt(offset), removed);
        send(event);
    } else {
        QAccessibleTextUpdateEvent event(area, clampedInt(offset), removed, inserted);
        send(event);
    }
}

void TTextAreaAccessible::caretMoved(TTextArea *area, qsizetype offset)
{
    QAccessibleTextCursorEvent event(area, clampedInt(offset));
    send(event);
}

void TTextAreaAccessible::selectionChanged(TTextArea *area, qsizetype start, qsizetype end,
                                           qsizetype caret)
{
    QAccessibleTextSelectionEvent event(area, clampedInt(start), clampedInt(end));
    // Without this the event takes the end of the selection as the caret, which is wrong when the
    // user selected backwards and the caret stands at the start.
    event.setCursorPosition(clampedInt(caret));
    send(event);
}

void TTextAreaAccessible::readOnlyChanged(TTextArea *area)
{
    // The event's state marks which flags changed, not their new values. Both are marked because
    // state() reports them as opposites, so they flip together; a client reads the new values from
    // state().
    QAccessible::State changed;
    changed.readOnly = true;
    changed.editable = true;
    QAccessibleStateChangeEvent event(area, changed);
    send(event);
}

QString TTextAreaAccessible::characters(const TTextBuffer &buffer, TTextEncoding table,
                                        qsizetype start, qsizetype end)
{
    // Only the bytes of the asked range are converted, so the cost follows the length of the
    // range. An empty or reversed range ends in the test below, before a view of negative length
    // could be made.
    const qsizetype from = buffer.positionOfCharacter(start);
    const qsizetype to = buffer.positionOfCharacter(end);
    if (from >= to)
        return QString();
    return TEncodingText::toUnicode(table, QByteArrayView(buffer.data() + from, to - from));
}

// ---- The interface

TTextArea *TTextAreaAccessible::area() const
{
    // The constructor accepts nothing but a TTextArea, so the static_cast names the type the
    // object was created with.
    return static_cast<TTextArea *>(object());
}

const TTextBuffer &TTextAreaAccessible::buffer() const
{
    return area()->document()->buffer();
}

qsizetype TTextAreaAccessible::positionOf(int offset) const
{
    // A line break is one character but two bytes. In "ab", CR LF, "cd" the offset 3 (the "c") is
    // byte position 4.
    return buffer().positionOfCharacter(offset);
}

void *TTextAreaAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The casts to the exact base matter: with several base classes each has its own address
    // inside the object, and the void pointer returned here can no longer be adjusted by the
    // caller.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TTextAreaAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    const bool readOnly = area()->isReadOnly();
    state.readOnly = readOnly;
    state.editable = !readOnly;
    state.multiLine = true;
    state.selectableText = true;
    state.focusable = true;
    return state;
}

int TTextAreaAccessible::childCount() const
{
    return 0;
}

QAccessibleInterface *TTextAreaAccessible::child(int) const
{
    return nullptr;
}

int TTextAreaAccessible::indexOfChild(const QAccessibleInterface *) const
{
    return -1;
}

QAccessibleInterface *TTextAreaAccessible::childAt(int, int) const
{
    return nullptr;
}

// -- Selection and caret

void TTextAreaAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // An unknown index or a missing selection leaves both offsets at 0, an empty range. Otherwise
    // the text area's byte positions are turned into character offsets.
    if (selectionIndex != 0 || !area()->hasSelection())
        return;
    *startOffset = clampedInt(buffer().characterOffset(area()->selectionStart()));
    *endOffset = clampedInt(buffer().characterOffset(area()->selectionEnd()));
}

int TTextAreaAccessible::selectionCount() const
{
    return area()->hasSelection() ? 1 : 0;
}

// The text area has one selection: adding one replaces it.
void TTextAreaAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void TTextAreaAccessible::removeSelection(int selectionIndex)
{
    // Setting the caret to where it already stands keeps its place; this relies on
    // setCursorPosition() dropping the selection.
    if (selectionIndex == 0 && area()->hasSelection())
        area()->setCursorPosition(area()->cursorPosition());
}

void TTextAreaAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // Index 0 is the one selection there is; a request for any other index is ignored.
    if (selectionIndex == 0)
        area()->setSelection(positionOf(startOffset), positionOf(endOffset));
}

int TTextAreaAccessible::cursorPosition() const
{
    return clampedInt(buffer().characterOffset(area()->cursorPosition()));
}

void TTextAreaAccessible::setCursorPosition(int position)
{
    area()->setCursorPosition(positionOf(position));
}

// -- Text

int TTextAreaAccessible::characterCount() const
{
    return clampedInt(buffer().characterCount());
}

QString TTextAreaAccessible::text(int startOffset, int endOffset) const
{
    const qsizetype count = buffer().characterCount();
    // A negative end means the end of the text, and both ends are brought into range. With 10
    // characters, text(3, -1) gives 3 to 10 and text(-2, 50) gives 0 to 10.
    const qsizetype end = endOffset < 0 ? count : std::min<qsizetype>(endOffset, count);
    return characters(buffer(), area()->table(), std::max(startOffset, 0), end);
}

// Lines (and paragraphs, which are lines here) end behind their "\n"; words and sentences
// stay inside a line, and a line break is a piece of its own.
TTextAreaAccessible::TSegment
TTextAreaAccessible::segmentAt(qsizetype offset, QAccessible::TextBoundaryType type) const
{
    const TTextBuffer &text = buffer();
    const qsizetype count = text.characterCount();
    // The offset equal to the count is valid: it is where the caret stands behind the last
    // character. There a character segment comes out empty, as {count, count}.
    if (offset < 0 || offset > count)
        return {};
    switch (type) {
    case QAccessible::NoBoundary:
        return {0, count};
    case QAccessible::CharBoundary:
        return {offset, std::min(offset + 1, count)};
    default:
        break;
    }
    const qsizetype pos = text.positionOfCharacter(offset);
    const qsizetype line = text.lineOf(pos);
    const qsizetype lineStart = text.lineStart(line);
    const qsizetype lineEnd = text.lineEnd(line);
    const qsizetype first = lineStart - line; // the offset of the line's first character
    const qsizetype textEnd = first + (lineEnd - lineStart);
    const qsizetype next = line + 1 < text.lineCount() ? textEnd + 1 : textEnd;
    if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary)
        return {first, next};
    // The offset is on the line break, or at the very end of the text, where the segment is empty.
    // Returning here keeps the byte arithmetic below inside the line's own text.
    if (offset >= textEnd)
        return {offset, next};

    // Inside a line, bytes and characters are one to one.
    const qsizetype from = std::max(lineStart, pos - kWordReach);
    const qsizetype to = std::min(lineEnd, pos + kWordReach);
    const QString around
        = TEncodingText::toUnicode(area()->table(), QByteArrayView(text.data() + from, to - from));
    QTextBoundaryFinder finder(type == QAccessible::SentenceBoundary ? QTextBoundaryFinder::Sentence
                                                                     : QTextBoundaryFinder::Word,
                               around);
    // The finder works on indexes into the converted window, which equal byte distances from its
    // start. In "one two" with the offset at 5, the boundaries around it are 4 and 7, so the word
    // is {4, 7}. An offset already on a boundary starts its own segment. A word or sentence
    // reaching beyond the window is cut at the window's edge.
    const qsizetype at = pos - from;
    finder.setPosition(at);
    const qsizetype start = finder.isAtBoundary() ? at : finder.toPreviousBoundary();
    finder.setPosition(at);
    const qsizetype end = finder.toNextBoundary();
    // Turns an index in the window back into an offset in the whole text: the line's first offset
    // plus the distance of the window from the line's start.
    const qsizetype base = first + (from - lineStart);
    return {base + std::max<qsizetype>(start, 0), base + (end < 0 ? around.size() : end)};
}

QString TTextAreaAccessible::segmentText(TSegment segment, int *startOffset, int *endOffset) const
{
    // The one place where "no such segment" becomes the answer for a client: both offsets -1 and
    // no text. The three text...Offset() methods all end here.
    if (segment.start < 0) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    *startOffset = clampedInt(segment.start);
    *endOffset = clampedInt(segment.end);
    return characters(buffer(), area()->table(), segment.start, segment.end);
}

QString TTextAreaAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int *startOffset, int *endOffset) const
{
    return segmentText(segmentAt(offset, boundaryType), startOffset, endOffset);
}

QString TTextAreaAccessible::textBeforeOffset(int offset,
                                              QAccessible::TextBoundaryType boundaryType,
                                              int *startOffset, int *endOffset) const
{
    const TSegment at = segmentAt(offset, boundaryType);
    // The segment before is the one holding the character just in front of this one. In "ab\ncd"
    // with offset 4 and lines, the segment is {3, 5}, and offset 2 leads to {0, 3}. A start of 0
    // or -1 has nothing before it.
    const TSegment before = at.start > 0 ? segmentAt(at.start - 1, boundaryType) : TSegment();
    return segmentText(before, startOffset, endOffset);
}

QString TTextAreaAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int *startOffset, int *endOffset) const
{
    const TSegment at = segmentAt(offset, boundaryType);
    // The end of a segment is the first offset of the next, so it can be looked up directly: in
    // "ab\ncd" line {0, 3} leads to offset 3 and {3, 5}. A segment that reaches the end of the
    // text has none after it.
    const bool more = at.start >= 0 && at.end > at.start && at.end < buffer().characterCount();
    return segmentText(more ? segmentAt(at.end, boundaryType) : TSegment(), startOffset, endOffset);
}

// The document has one font and one pair of colors: one run without attributes of its own.
QString TTextAreaAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    const qsizetype count = buffer().characterCount();
    if (offset < 0 || offset > count) {
        *startOffset = *endOffset = -1;
    } else {
        *startOffset = 0;
        *endOffset = clampedInt(count);
    }
    return QString();
}

// -- Geometry

QRect TTextAreaAccessible::characterRect(int offset) const
{
    // The offset behind the last character is allowed, so that a magnifier can follow the caret to
    // the end of the text.
    if (offset < 0 || offset > buffer().characterCount())
        return QRect();
    const QRect cell = area()->cellRect(positionOf(offset));
    return QRect(area()->viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

int TTextAreaAccessible::offsetAtPoint(const QPoint &point) const
{
    // The reverse of characterRect(): from screen to viewport coordinates, then to a byte
    // position, then to a character offset. A negative position, no text under the point, is
    // passed on as -1.
    const qsizetype pos = area()->positionUnder(area()->viewport()->mapFromGlobal(point));
    return pos < 0 ? -1 : clampedInt(buffer().characterOffset(pos));
}

void TTextAreaAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The start is made visible last, so it wins when the range is too large to fit in the view.
    area()->ensureVisible(positionOf(endIndex));
    area()->ensureVisible(positionOf(startIndex));
}

// -- Editing

void TTextAreaAccessible::deleteText(int startOffset, int endOffset)
{
    // Deleting is replacing with nothing and inserting is replacing an empty range, so all edits
    // by a client take the one path through replaceText().
    replaceText(startOffset, endOffset, QString());
}

void TTextAreaAccessible::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void TTextAreaAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    TTextArea *const textArea = area();
    // Both offsets are turned into positions before replaceRange() changes the text, so both refer
    // to the text the client saw.
    guarded(textArea,
            [&] { textArea->replaceRange(positionOf(startOffset), positionOf(endOffset), text); });
}
