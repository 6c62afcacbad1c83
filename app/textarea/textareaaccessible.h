// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/textencoding.h"

#include <QAccessibleWidget>

class TTextArea;
class TTextBuffer;

// What assistive technology (screen readers, magnifiers) sees of a text area: an editable,
// multi-line text whose characters are the Unicode text the document shows (box drawing as
// box drawing, a CR LF as one "\n"), with its caret, its selection and its edits.
//
// Offsets are character offsets in that text; the buffer's line index turns them into byte
// positions, so asking about the caret or a line costs no conversion of the whole document.
class TTextAreaAccessible : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface
{
public:
    explicit TTextAreaAccessible(TTextArea *area);

    // Makes Qt ask this class for every text area; the text areas call it when they are made.
    static void install();
    // Whether assistive technology listens: only then do the text areas send their events.
    static bool isActive();

    // The events the text areas send (only while isActive()).
    static void textChanged(TTextArea *area, qsizetype offset, const QString &removed,
                            const QString &inserted);
    static void caretMoved(TTextArea *area, qsizetype offset);
    static void selectionChanged(TTextArea *area, qsizetype start, qsizetype end, qsizetype caret);
    static void readOnlyChanged(TTextArea *area);

    // Test seam: every event the text areas send goes to the listener as well. Qt hands
    // events on only while the platform's bridge to assistive technology is active, which a
    // headless test cannot make it; QAccessible::setActive(true) opens the gate above.
    using TListener = void (*)(QAccessibleEvent *event);
    static void setListener(TListener listener);

    // The Unicode text between two character offsets.
    static QString characters(const TTextBuffer &buffer, TTextEncoding table, qsizetype start,
                              qsizetype end);

    // QAccessibleInterface
    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    // The scroll bars and the viewport are parts of the widget, not children of the text.
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    // QAccessibleTextInterface (its text() of a range beside the widget's text() of a role)
    using QAccessibleWidget::text;
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // QAccessibleEditableTextInterface: edits as the user's own (undoable, refused while
    // read-only, characters without a byte left out as a paste leaves them).
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    // A piece of the text in character offsets; start -1 when there is none.
    struct TSegment
    {
        qsizetype start = -1;
        qsizetype end = -1;
    };

    TTextArea *area() const;
    const TTextBuffer &buffer() const;
    qsizetype positionOf(int offset) const;
    TSegment segmentAt(qsizetype offset, QAccessible::TextBoundaryType type) const;
    QString segmentText(TSegment segment, int *startOffset, int *endOffset) const;
};
