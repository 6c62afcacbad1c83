// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "document/textbuffer.h"
#include "document/undohistory.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QString>
#include <QTimer>

#include <array>
#include <memory>

class QMenu;
class TTextLoader;

// The document's text area (the main window's meNFOFile). It holds the document as bytes:
// code page 437, lines separated by CR LF, never a lone CR or LF. It shows each byte as the
// glyph of its code in the widget's font, in cells as wide as "M" and lines as high as the
// font, so box art joins; tabs reach the next multiple of 8 cells, NUL shows blank. It edits
// with the usual keys and context menu and fires textChanged() on every change made by the
// user, on replaceSelection() and on a load that changed the text; never on clear(),
// setText() or a load of identical text.
//
// Only the lines in view are laid out, so big documents cost little more than their bytes.
// Big files load in pieces: loadFromFile() puts in the first piece at once and the rest from
// the event loop, while the user can already scroll. Everything that needs the whole document
// (editing, copying, saving, text()) first finishes the load.
class TTextArea : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TTextArea(QWidget *parent = nullptr);
    ~TTextArea() override;

    // Reads the file, turning every lone CR and lone LF into CR LF. Throws TFileError (file
    // and reason) when the file cannot be opened or read, is a folder or is larger than
    // 512 MiB; the text stays as it was then. When the new text equals the current one
    // nothing happens. Files of up to a few MiB are read at once; for bigger ones isLoading()
    // is true until loadFinished() or loadFailed().
    void loadFromFile(const QString &path);
    bool isLoading() const;
    // The largest file loadFromFile() takes: 512 MiB. Tests lower it to see a file refused
    // or growing beyond it while it loads.
    qsizetype fileSizeLimit() const { return FFileSizeLimit; }
    void setFileSizeLimit(qsizetype bytes) { FFileSizeLimit = bytes; }
    // Completes a load in progress at once (its signals are emitted before this returns).
    void finishLoading();

    // Writes the text exactly as held to the file (through a temporary file and a rename).
    // Throws TFileError naming the file and the reason.
    void saveToFile(const QString &path);

    // The text becomes empty; textChanged() is not emitted.
    void clear();
    // Sets the text (normalizing line breaks) without emitting textChanged(); for the
    // start-up text.
    void setText(const QByteArray &bytes);
    // The whole text, lines separated by CR LF.
    QByteArray text();

    // Puts the bytes in place of the selection (or at the caret); the caret stands behind
    // them; textChanged() is emitted. Not undoable: the undo history is cleared. Works while
    // read-only.
    void replaceSelection(const QByteArray &bytes);

    // While set, nothing the user does changes the text; the functions above still work.
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);

    QColor textColor() const;
    void setTextColor(const QColor &color);
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color);

    // The caret and the selection as byte positions in text(). The selection runs from the
    // anchor to the caret; a position between CR and LF moves behind the LF.
    qsizetype cursorPosition() const { return FCaret; }
    qsizetype selectionStart() const;
    qsizetype selectionEnd() const;
    bool hasSelection() const { return FCaret != FAnchor; }
    QByteArray selectedBytes() const;
    void setSelection(qsizetype anchor, qsizetype caret);
    void setCursorPosition(qsizetype pos) { setSelection(pos, pos); }

    bool isUndoAvailable() const;
    bool isRedoAvailable() const;

    // The context menu: Undo, Cut, Copy, Paste, Delete, Select All, enabled as they apply.
    // The caller owns it.
    QMenu *createStandardContextMenu();

public slots:
    // The user's commands (keys and context menu); those that change the text do nothing
    // while read-only.
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void deleteSelection();
    void selectAll();

signals:
    void textChanged();
    // A load that went on in pieces is complete; textChanged() came first if the text changed.
    void loadFinished();
    // A load that went on in pieces failed; the previous text is back.
    void loadFailed(const QString &message);

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    // Loading
    void loadNextPieces();
    void readMore(qint64 budgetMs);
    void compareLoaded();
    void completeLoad();
    void failLoad(const QString &message);
    void replaceDocument(TTextBuffer &&buffer);

    // Editing
    bool handleKey(QKeyEvent *event);
    bool isEditingKey(QKeyEvent *event) const;
    bool beginUserEdit();
    void userReplace(qsizetype start, qsizetype end, const QByteArray &bytes,
                     TUndoHistory::TKind kind);
    void typeText(const QString &text);
    void applyStep(qsizetype position, qsizetype length, const QByteArray &bytes);
    void deleteBackward(bool word);
    void deleteForward(bool word);

    // Caret movement
    void moveCaret(qsizetype pos, bool select);
    void moveVertically(qsizetype lines, bool select);
    qsizetype previousUnit(qsizetype pos) const;
    qsizetype nextUnit(qsizetype pos) const;
    qsizetype previousWord(qsizetype pos) const;
    qsizetype nextWord(qsizetype pos) const;
    qsizetype positionAt(const QPoint &point) const;
    void selectWordAt(qsizetype pos);

    // View
    void updateMetrics();
    void updateScrollBars();
    void ensureCaretVisible();
    void resetView();
    void caretMoved();
    int visibleLines() const;
    int visibleColumns() const;
    qsizetype firstVisibleLine() const;
    qsizetype firstVisibleColumn() const;
    void paintText(QPainter &painter, const QRect &area);
    void paintLine(QPainter &painter, int y, qsizetype start, qsizetype end, bool hasBreak,
                   qsizetype selStart, qsizetype selEnd);
    void drawCells(QPainter &painter, int x, int y, const uchar *cells, qsizetype count);
    bool isExactGlyph(uchar byte);

    TTextBuffer FBuffer;
    TUndoHistory FUndo;
    qsizetype FCaret = 0;
    qsizetype FAnchor = 0;
    qsizetype FDesiredColumn = -1; // kept while moving up and down
    bool FReadOnly = false;
    QColor FTextColor;
    QColor FBackgroundColor;

    QFont FPaintFont; // the widget's font without kerning
    int FCellWidth = 8;
    int FLineHeight = 12;
    int FAscent = 10;
    // Whether the byte's glyph is exactly one cell wide in FPaintFont, measured when first drawn.
    enum TGlyphFit : quint8 { kUnmeasured, kExact, kInexact };
    std::array<TGlyphFit, 256> FGlyphFit {};

    bool FCaretShown = true;
    QBasicTimer FBlinkTimer;
    bool FMouseSelecting = false;
    QPoint FMousePoint;
    QBasicTimer FAutoScrollTimer;

    // A load in pieces: FBuffer receives the new text while the old one waits in FOldBuffer
    // (it comes back when the load fails or brings the same bytes).
    qsizetype FFileSizeLimit;
    std::unique_ptr<TTextLoader> FLoader;
    QTimer FLoadTimer;
    TTextBuffer FOldBuffer;
    qsizetype FOldCaret = 0;
    qsizetype FOldAnchor = 0;
    int FOldScrollX = 0;
    int FOldScrollY = 0;
    bool FLoadSame = true; // the bytes loaded so far equal the old text's first bytes
    qsizetype FLoadCompared = 0;
};
