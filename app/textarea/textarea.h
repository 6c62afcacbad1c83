// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "document/document.h"
#include "links/linkscan.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QKeySequence>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class QInputMethodEvent;
class QKeyEvent;
class QMenu;
class QMimeData;
class TPrimarySelection;

// The document's text area (the main window's meNFOFile): a view of a TDocument and the
// controller of its edits. It shows each byte as the glyph of its code in the widget's font,
// in cells as wide as "M" and lines as high as the font, so box art joins; tabs reach the
// next multiple of 8 cells, NUL shows blank. It edits with the usual keys, the mouse and the
// context menu; the document fires changed() on every change the user makes and on
// replaceSelection().
//
// Only the lines in view are laid out, so big documents cost little more than their bytes.
// While a big file loads, the part read so far shows and can be scrolled; an edit or a copy
// first finishes the load.
//
// What Linux users expect of a text widget is there too: assistive technology reads and
// edits it (TTextAreaAccessible), selecting offers the primary selection and a middle click
// pastes it, and input methods compose text with their pre-edit shown at the caret. Typed or
// pasted characters that the document's table lacks are left out with a beep and
// charactersRefused().
//
// The cells can be shown 1 to 4 times their size (Ctrl+plus, Ctrl+minus, Ctrl+0, Ctrl+wheel):
// every font pixel becomes a square of whole device pixels, never smoothed, so text art
// stays sharp and joined at every size.
//
// Web addresses in the text (as the link scan finds them, links/linkscan.h) show as links
// under the mouse: a pointing hand and an underline in the text colour. Ctrl+click, a click
// while read-only, or Ctrl+Enter with the caret in one reports it (linkActivated()); opening
// it is the window's decision. Only the line under the mouse is looked at, near the mouse.
class TTextArea : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TTextArea(QWidget *parent = nullptr);
    ~TTextArea() override;

    // The document shown; the text area makes one of its own until it is given another.
    TDocument *document() const { return FDocument; }
    // Shows another document, which must outlive the text area or be replaced first.
    void setDocument(TDocument *document);

    // Puts the bytes in place of the selection (or at the caret); the caret stands behind
    // them; the document emits changed(). Undoable as a step of its own, as a paste is. Works
    // while read-only; refused with a beep while the document is being saved.
    void replaceSelection(const QByteArray &bytes);

    // While set, nothing the user does changes the text; the functions above still work.
    // While the document is being saved (TDocument::isSaving()) the user's edits are refused
    // with a beep.
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);

    QColor textColor() const;
    void setTextColor(const QColor &color);
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color);

    // How many times its own size each cell is shown: 1 to kMaxZoom, set to the nearest of
    // them. The scroll bars, the caret, the mouse and a page of Page Down follow it; the top
    // line stays, and a caret that was in view stays in view.
    static constexpr int kMaxZoom = 4;
    int zoom() const { return FZoom; }
    void setZoom(int zoom);

    // The viewport's size, in its own pixels, that shows every line of the document and every
    // column of its widest line (and the cell behind it, for the caret) at the current zoom.
    // Taken from the line index: nothing of the text is read.
    QSize fittingViewportSize() const;

    // The web address under the mouse, as [start, end) of text(); start == end when none.
    TLinkSpan hoveredLink() const { return FHoveredLink; }

    // The caret and the selection as byte positions in text(). The selection runs from the
    // anchor to the caret; a position between CR and LF moves behind the LF.
    qsizetype cursorPosition() const { return FCaret; }
    qsizetype selectionStart() const;
    qsizetype selectionEnd() const;
    bool hasSelection() const { return FCaret != FAnchor; }
    QByteArray selectedBytes() const;
    // The selection as Qt text.
    QString selectedText() const;
    void setSelection(qsizetype anchor, qsizetype caret);
    void setCursorPosition(qsizetype pos) { setSelection(pos, pos); }

    // Puts the Qt text in place of [start, end) as the user would (for assistive
    // technology): nothing while read-only, undoable, the caret behind it, characters without
    // a byte left out as a paste leaves them.
    void replaceRange(qsizetype start, qsizetype end, const QString &text);

    // Geometry, in viewport coordinates: the cell (or cells, for a tab) of the byte at pos;
    // the byte whose cell holds the point, or -1 where there is none. ensureVisible()
    // scrolls the position into view.
    QRect cellRect(qsizetype pos) const;
    // The caret's rectangle (while composing, inside the pre-edit).
    QRect cursorRect() const { return caretRect(); }
    qsizetype positionUnder(const QPoint &point) const;
    void ensureVisible(qsizetype pos);
    // The document's lines in view, the last one whole or in part: the first of them, and
    // how many (at least one).
    qsizetype firstLineInView() const { return firstVisibleLine(); }
    qsizetype lineCountInView() const;

    // The table through which the document's bytes are shown, typed, copied and told: the
    // document's (TFileEncoding::table).
    TTextEncoding table() const { return FDocument->encoding().table; }

    // Test seam: where the primary selection is taken from and offered to. By default the
    // desktop's (TPrimarySelection); a test gives one of its own where the platform has none.
    void setPrimarySelection(std::unique_ptr<TPrimarySelection> selection);

    bool isUndoAvailable() const { return FDocument->canUndo(); }
    bool isRedoAvailable() const { return FDocument->canRedo(); }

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
    // Characters typed, pasted or composed had no byte in the document's table and were left
    // out (the text area has beeped).
    void charactersRefused(qsizetype count);
    // A key that would change the text was pressed while read-only; the text area has
    // beeped and changed nothing.
    void readOnlyRefused();
    // The user asked to open the web address (its bytes as they stand in the text).
    void linkActivated(const QByteArray &link);
    // zoom() changed.
    void zoomChanged(int zoom);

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
    bool viewportEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    // What the user does with keys: one table says which keys they are (for the shortcut
    // override as well as for the key press) and what each does.
    enum class TKeyAction {
        Cut,
        Copy,
        Paste,
        Undo,
        Redo,
        SelectAll,
        DeleteWordBackward,
        DeleteWordForward,
        DeleteForward,
        DeleteBackward,
        NewLine,
        Tab,
        Move,
        Type,
        ZoomIn,
        ZoomOut,
        ZoomReset,
        OpenLink,
    };
    struct TKeyCommand
    {
        TKeyAction action;
        QKeySequence::StandardKey move = QKeySequence::UnknownKey; // for Move
        bool select = false; // for Move: extend the selection
    };
    static std::optional<TKeyCommand> keyCommandOf(const QKeyEvent *event);
    static bool changesText(TKeyAction action);
    void runKeyCommand(const TKeyCommand &command, const QKeyEvent *event);
    void moveByKey(QKeySequence::StandardKey move, bool select);
    void zoomAround(int zoom, const QPoint &point);

    // Web addresses in the text
    std::optional<TLinkSpan> linkAt(qsizetype pos) const;
    void hoverAt(const QPoint &point);
    void setHoveredLink(TLinkSpan link);
    void activateLink(TLinkSpan link);
    void openLinkAtCaret();
    void underlineHoveredLink(QPainter &painter, qsizetype start, qsizetype end, int y);

    // The document
    void connectDocument();
    void documentReset();
    void documentAppended();
    void documentEdited(const TTextBuffer::TReplaced &done);
    void documentTableChanged();
    void rememberView();
    void restoreView();
    void announceWholeText();

    // Editing
    bool beginUserEdit();
    // bytes: line breaks all CR LF (bytesOfUserText() gives them so), moved into the document.
    void userReplace(qsizetype start, qsizetype end, QByteArray &&bytes, TUndoHistory::TKind kind);
    void afterEdit(qsizetype caret);
    QByteArray bytesOfUserText(const QString &text);
    void typeText(const QString &text);
    void pastePrimaryAt(qsizetype pos);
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
    void selectionMoved();
    void offerPrimarySelection();

    // Input methods: the pre-edit shows at the caret until its text is committed.
    void takeInputMethodEvent(const QInputMethodEvent &event);
    void commitInputMethodText(const QInputMethodEvent &event);
    void clearPreedit();
    // The part of the caret's line an input method sees as the surrounding text (a window
    // around the caret, so a line of many megabytes is not converted whole).
    struct TSurrounding
    {
        qsizetype from;
        qsizetype to;
    };
    TSurrounding surrounding() const;
    QRect caretRect() const;
    QRect rasterCaretRect() const;

    // View. Lines are laid out and painted in font pixels (the raster), which the zoom and
    // the screen's scale enlarge by a whole number of device pixels (pixelFactor()).
    const TTextBuffer &buffer() const { return FDocument->buffer(); }
    int pixelFactor() const;
    QRectF deviceRect() const;
    QSize rasterSize() const;
    QPointF gridShift() const;
    QPoint toRaster(const QPoint &point) const;
    QRect toViewport(const QRect &raster) const;
    QRect rasterCellRect(qsizetype pos) const;
    bool isCaretInView() const;
    // The font's cells are measured when first needed: the font may change a few times
    // while a window is made, and each measure loads the font.
    void fontChanged();
    void measureFont() const;
    int cellWidth() const { return measured().FCellWidth; }
    int lineHeight() const { return measured().FLineHeight; }
    int cellAscent() const { return measured().FAscent; }
    const QFont &paintFont() const { return measured().FPaintFont; }
    const TTextArea &measured() const
    {
        if (FFontUnmeasured)
            measureFont();
        return *this;
    }
    void updateScrollBars();
    void ensureCaretVisible() { ensureVisible(FCaret); }
    void resetView();
    void caretMoved();
    int visibleLines() const;
    int visibleColumns() const;
    qsizetype firstVisibleLine() const;
    qsizetype firstVisibleColumn() const;
    void paintText(QPainter &painter, const QRect &area);
    void paintLine(QPainter &painter, int y, const char *data, qsizetype start, qsizetype end,
                   bool hasBreak, qsizetype selStart, qsizetype selEnd);
    void paintPreeditLine(QPainter &painter, int y, qsizetype start, qsizetype end, bool hasBreak);
    void drawCells(QPainter &painter, int x, int y, const uchar *cells, qsizetype count);
    bool isExactGlyph(uchar byte);

    TDocument *FDocument = nullptr;
    std::unique_ptr<TDocument> FOwnDocument; // until another document is given
    qsizetype FCaret = 0;
    qsizetype FAnchor = 0;
    qsizetype FDesiredColumn = -1; // kept while moving up and down
    bool FReadOnly = false;
    QColor FTextColor;
    QColor FBackgroundColor;

    // Read through cellWidth() and the like, which measure the font first when it changed.
    mutable bool FFontUnmeasured = true;
    mutable QFont FPaintFont; // the widget's font without kerning
    mutable int FCellWidth = 8;
    mutable int FLineHeight = 12;
    mutable int FAscent = 10;
    // Whether the byte's glyph is exactly one cell wide in FPaintFont, measured when first drawn.
    enum TGlyphFit : quint8 { kUnmeasured, kExact, kInexact };
    mutable std::array<TGlyphFit, 256> FGlyphFit {};
    TTextEncoding FShownTable = TTextEncoding::Cp437; // the table FGlyphFit was measured in

    int FZoom = 1;
    int FWheelZoom = 0; // wheel turned with Ctrl, in eighths of a degree, short of a step

    QImage FRasterImage; // the cells painted at their own pixels, when they are enlarged

    bool FCaretShown = true;
    QBasicTimer FBlinkTimer;
    bool FMouseSelecting = false;
    QPoint FMousePoint;
    QBasicTimer FAutoScrollTimer;
    TLinkSpan FHoveredLink; // start == end: none
    TLinkSpan FPressedLink; // a click while read-only opens it when released over it
    // Where the zoom keys last kept the caret: the same point again while the caret and the
    // view stay as that zoom left them, so zooming in and back out returns to the same view.
    struct TZoomAnchor
    {
        QPoint point;
        qsizetype caret = -1;
        QPoint scroll;
    };
    TZoomAnchor FZoomAnchor;

    // Where the view was when a big file began to load: a load that brings back the old text
    // (the same bytes, or a failure) returns the caret and the scroll position there.
    struct TViewState
    {
        qsizetype caret = 0;
        qsizetype anchor = 0;
        int scrollX = 0;
        int scrollY = 0;
    };
    TViewState FBeforeLoad;
    qsizetype FShownLines = 0; // the document's lines when the view last took in a piece

    // What assistive technology was last told: the characters shown, the caret and the
    // selection (byte positions; -1 for not told).
    qsizetype FShownCharacters = 0;
    struct TAnnounced
    {
        qsizetype caret = -1;
        qsizetype selectionStart = -1;
        qsizetype selectionEnd = -1;
    };
    TAnnounced FAnnounced;

    std::unique_ptr<TPrimarySelection> FPrimary;
    QPointer<QMimeData> FOfferedSelection; // ours while it is the primary selection

    QString FPreedit; // the input method's text being composed
    qsizetype FPreeditCursor = 0; // the caret's cell in it; -1 hides the caret
};
