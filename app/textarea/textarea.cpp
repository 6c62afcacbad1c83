// SPDX-License-Identifier: GPL-3.0-or-later
#include "textarea.h"
#include "clampedint.h"

#include "primaryselection.h"
#include "textareaaccessible.h"

#include "base/errors.h"
#include "platform/gui/errorbox.h"
#include "platform/textencoding.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr int kCaretWidth = 2;
constexpr int kAutoScrollMs = 50;
// One notch of a mouse wheel, in eighths of a degree; a zoom step takes one.
constexpr int kWheelNotch = 120;
// Below any difference a screen's scale makes in a pixel count.
constexpr qreal kPixelSlack = 1e-6;

// The device pixels wholly inside a rectangle of device coordinates.
QRect wholeDevicePixels(const QRectF &rect)
{
    const QPoint topLeft(int(std::ceil(rect.left() - kPixelSlack)),
                         int(std::ceil(rect.top() - kPixelSlack)));
    const QPoint end(int(std::floor(rect.right() + kPixelSlack)),
                     int(std::floor(rect.bottom() + kPixelSlack)));
    return QRect(topLeft,
                 QSize(std::max(0, end.x() - topLeft.x()), std::max(0, end.y() - topLeft.y())));
}

// How far the text an input method sees reaches on each side of the caret.
constexpr qsizetype kSurroundingReach = 1024;

enum class TCharClass { Space, Word, Other };

TCharClass classOf(TTextEncoding table, char byte)
{
    const uchar b = uchar(byte);
    const char16_t ch = TEncodingText::toChar(table, b);
    if (b == ' ' || b == '\t' || b == 0x00 || ch == 0xA0)
        return TCharClass::Space;
    if (b == '_' || QChar(ch).isLetterOrNumber())
        return TCharClass::Word;
    return TCharClass::Other;
}

// The byte drawn in a cell: tabs and NUL are blank cells.
uchar cellByte(char byte)
{
    return byte == '\t' || byte == '\0' ? uchar(' ') : uchar(byte);
}

// The character drawn for each byte in each table.
const QString &glyphText(TTextEncoding table, uchar byte)
{
    static const std::array<std::array<QString, 256>, 3> kTexts = [] {
        std::array<std::array<QString, 256>, 3> texts;
        for (const TTextEncoding t : TEncodingText::kTables) {
            for (int b = 0; b < 256; ++b)
                texts[size_t(t)][size_t(b)]
                    = QString(QChar(TEncodingText::drawnChar(t, cellByte(char(b)))));
        }
        return texts;
    }();
    return kTexts[size_t(table)][byte];
}

// The standard keys that move the caret, and their selecting twins.
constexpr QKeySequence::StandardKey kMoves[][2] = {
    {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar},
    {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar},
    {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord},
    {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord},
    {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine},
    {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine},
    {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage},
    {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage},
    {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine},
    {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine},
    {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument},
    {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument},
};

bool withoutCommandModifiers(const QKeyEvent *event)
{
    // With Ctrl, Alt or Meta a key is a shortcut or a menu key (AltGr is not Alt here).
    return !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// Ctrl+Y is Redo here whatever the desktop's key scheme says.
bool isRedoKey(const QKeyEvent *event)
{
    return event->matches(QKeySequence::Redo)
        || (event->key() == Qt::Key_Y
            && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier);
}

// Text of a key press that is typing (not a control character, not a shortcut).
bool isTyping(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty() || !withoutCommandModifiers(event))
        return false;
    for (QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool isPlainKey(const QKeyEvent *event, std::initializer_list<int> keys)
{
    return withoutCommandModifiers(event)
        && std::find(keys.begin(), keys.end(), event->key()) != keys.end();
}

// Ctrl with one of the keys, from the main keys or the keypad. Shift may be held too: plus is
// a shifted key on many keyboards.
bool isControlKey(const QKeyEvent *event, std::initializer_list<int> keys)
{
    return (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::ControlModifier
        && std::find(keys.begin(), keys.end(), event->key()) != keys.end();
}

// What the text area offers as the primary selection: its selected text, converted only when
// another program or a middle click asks for it, so that selecting costs nothing however
// much is selected. It lives while the selection does.
class TSelectedText : public QMimeData
{
public:
    explicit TSelectedText(const TTextArea *area) : FArea(area) { }

    QStringList formats() const override
    {
        if (FArea && FArea->hasSelection())
            return {kTextPlain};
        return {};
    }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType) const override
    {
        if (mimeType != kTextPlain || !FArea)
            return QVariant();
        return FArea->selectedText();
    }

private:
    static inline const QString kTextPlain = QStringLiteral("text/plain");
    QPointer<const TTextArea> FArea;
};

} // namespace

TTextArea::TTextArea(QWidget *parent)
    : QAbstractScrollArea(parent), FTextColor(192, 192, 192), FBackgroundColor(Qt::black),
      FPrimary(std::make_unique<TPrimarySelection>())
{
    TTextAreaAccessible::install();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true); // for the web address under the mouse
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
    // The display font may be registered after the font was set: measure the cells again.
    connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, &TTextArea::fontChanged);
    FOwnDocument = std::make_unique<TDocument>();
    FDocument = FOwnDocument.get();
    connectDocument();
    // An empty document at any size; the font is measured when it is first needed, by then
    // the one the window gives.
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setRange(0, 0);
}

TTextArea::~TTextArea()
{
    // The selection offered reads this text area: it goes with it.
    if (FOfferedSelection)
        FPrimary->setMimeData(nullptr);
}

void TTextArea::setPrimarySelection(std::unique_ptr<TPrimarySelection> selection)
{
    if (FOfferedSelection)
        FPrimary->setMimeData(nullptr);
    FPrimary = std::move(selection);
    offerPrimarySelection();
}

// ---- The document

void TTextArea::setDocument(TDocument *document)
{
    if (document == FDocument)
        return;
    disconnect(FDocument, nullptr, this, nullptr);
    FDocument = document;
    if (FDocument != FOwnDocument.get())
        FOwnDocument.reset();
    connectDocument();
    clearPreedit();
    FShownTable = table();
    FGlyphFit.fill(kUnmeasured);
    announceWholeText();
    resetView();
}

void TTextArea::connectDocument()
{
    connect(FDocument, &TDocument::reset, this, &TTextArea::documentReset);
    connect(FDocument, &TDocument::loadStarted, this, &TTextArea::rememberView);
    connect(FDocument, &TDocument::appended, this, &TTextArea::documentAppended);
    connect(FDocument, &TDocument::restored, this, &TTextArea::restoreView);
    connect(FDocument, &TDocument::edited, this, &TTextArea::documentEdited);
    connect(FDocument, &TDocument::encodingChanged, this, &TTextArea::documentTableChanged);
    // Edits made elsewhere (undo from the menu, a character from the palette) show at once.
    connect(FDocument, &TDocument::changed, this, [this] {
        updateScrollBars();
        setHoveredLink(TLinkSpan());
        viewport()->update();
    });
    connect(FDocument, &TDocument::reset, this, [this] { setHoveredLink(TLinkSpan()); });
}

void TTextArea::documentReset()
{
    clearPreedit();
    announceWholeText();
    resetView();
    FShownLines = buffer().lineCount();
}

// More of a big file came in: the scroll range grows, and the view is painted again only
// when the lines in view were still coming in.
void TTextArea::documentAppended()
{
    const qsizetype shown = FShownLines;
    FShownLines = buffer().lineCount();
    updateScrollBars();
    if (firstVisibleLine() + visibleLines() >= shown - 1)
        viewport()->update();
    const qsizetype before = std::exchange(FShownCharacters, buffer().characterCount());
    if (FShownCharacters > before && TTextAreaAccessible::isActive())
        TTextAreaAccessible::textChanged(
            this, before, QString(),
            TTextAreaAccessible::characters(buffer(), table(), before, FShownCharacters));
}

void TTextArea::documentEdited(const TTextBuffer::TReplaced &done)
{
    FShownCharacters = buffer().characterCount();
    FAnnounced.caret = -1; // its offset may have moved with the text before it
    if (TTextAreaAccessible::isActive())
        TTextAreaAccessible::textChanged(this, buffer().characterOffset(done.start),
                                         TEncodingText::toUnicode(table(), done.removed),
                                         TEncodingText::toUnicode(table(), done.inserted));
}

// The same bytes may stand for other characters now: they are measured, drawn and told again.
void TTextArea::documentTableChanged()
{
    if (FDocument->encoding().table == FShownTable)
        return;
    FShownTable = FDocument->encoding().table;
    FGlyphFit.fill(kUnmeasured);
    announceWholeText();
    viewport()->update();
}

// The whole text was replaced. Its old characters are gone by now; assistive technology is
// told how many went, as spaces.
void TTextArea::announceWholeText()
{
    const qsizetype before = std::exchange(FShownCharacters, buffer().characterCount());
    FAnnounced = TAnnounced();
    if (TTextAreaAccessible::isActive())
        TTextAreaAccessible::textChanged(this, 0, QString(before, QLatin1Char(' ')),
                                         TEncodingText::toUnicode(table(), buffer().bytes()));
}

void TTextArea::rememberView()
{
    FBeforeLoad = {FCaret, FAnchor, horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void TTextArea::restoreView()
{
    announceWholeText();
    FCaret = FBeforeLoad.caret;
    FAnchor = FBeforeLoad.anchor;
    FDesiredColumn = -1;
    FShownLines = buffer().lineCount();
    updateScrollBars();
    horizontalScrollBar()->setValue(FBeforeLoad.scrollX);
    verticalScrollBar()->setValue(FBeforeLoad.scrollY);
    viewport()->update();
    selectionMoved();
}

void TTextArea::replaceSelection(const QByteArray &bytes)
{
    FDocument->finishLoading();
    // A step of its own, taken back by Undo as a paste is.
    const TTextBuffer::TReplaced done = FDocument->replace(
        selectionStart(), selectionEnd() - selectionStart(), bytes, TUndoHistory::TKind::Other);
    afterEdit(done.start + done.inserted.size());
}

bool TTextArea::isReadOnly() const
{
    return FReadOnly;
}

void TTextArea::setReadOnly(bool readOnly)
{
    if (readOnly == FReadOnly)
        return;
    FReadOnly = readOnly;
    if (readOnly)
        clearPreedit();
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    if (TTextAreaAccessible::isActive())
        TTextAreaAccessible::readOnlyChanged(this);
}

QColor TTextArea::textColor() const
{
    return FTextColor;
}

void TTextArea::setTextColor(const QColor &color)
{
    FTextColor = color;
    viewport()->update();
}

QColor TTextArea::backgroundColor() const
{
    return FBackgroundColor;
}

void TTextArea::setBackgroundColor(const QColor &color)
{
    FBackgroundColor = color;
    viewport()->update();
}

// The caret stays where it is on the screen when it is in view, else the top-left cell does.
void TTextArea::setZoom(int zoom)
{
    if (!isCaretInView()) {
        zoomAround(zoom, QPoint());
        return;
    }
    // Each step would otherwise start from the caret cell's corner on the grid the last one
    // left, and the view would drift.
    const QRect caret = rasterCaretRect();
    const QRect cell = toViewport(QRect(caret.topLeft(), QSize(cellWidth(), lineHeight())));
    const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const bool again = FZoomAnchor.caret == FCaret && FZoomAnchor.scroll == scroll
        && cell.contains(FZoomAnchor.point);
    const QPoint point = again ? FZoomAnchor.point : cell.topLeft();
    zoomAround(zoom, point);
    FZoomAnchor
        = {point, FCaret, QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value())};
}

// Sets the zoom keeping the cell at the viewport's point under it, as far as the scroll
// range allows; a caret that was in view stays in view.
void TTextArea::zoomAround(int zoom, const QPoint &point)
{
    zoom = std::clamp(zoom, 1, kMaxZoom);
    if (zoom == FZoom)
        return;
    const bool caretInView = isCaretInView();
    const auto cellAt = [this](const QPoint &at) {
        const QPoint raster = toRaster(at);
        return QPoint(raster.x() >= 0 ? raster.x() / cellWidth() : -1,
                      raster.y() >= 0 ? raster.y() / lineHeight() : -1);
    };
    const QPoint before = cellAt(point);
    const qsizetype line = firstVisibleLine() + before.y();
    const qsizetype column = firstVisibleColumn() + before.x();
    FZoom = zoom;
    updateScrollBars();
    const QPoint after = cellAt(point);
    verticalScrollBar()->setValue(clampedInt(line - after.y()));
    horizontalScrollBar()->setValue(clampedInt(column - after.x()));
    if (caretInView)
        ensureCaretVisible();
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
    viewport()->update();
    emit zoomChanged(FZoom);
}

QSize TTextArea::fittingViewportSize() const
{
    const qreal scale = viewport()->devicePixelRatioF();
    const qint64 factor = pixelFactor();
    // On a screen scaled by a fraction the cells start at the first whole device pixel, up to
    // one pixel in.
    const qreal slack = scale == std::floor(scale) ? 0 : 1;
    const auto length = [&](qsizetype cells, int cell) {
        const qreal device = qreal(cells) * cell * factor;
        return int(
            std::min<qreal>(std::ceil(device / scale - kPixelSlack) + slack, QWIDGETSIZE_MAX));
    };
    return QSize(length(buffer().widestLine() + 1, cellWidth()),
                 length(buffer().lineCount(), lineHeight()));
}

// ---- Caret and selection

qsizetype TTextArea::selectionStart() const
{
    return std::min(FCaret, FAnchor);
}

qsizetype TTextArea::selectionEnd() const
{
    return std::max(FCaret, FAnchor);
}

QByteArray TTextArea::selectedBytes() const
{
    return buffer().bytes().mid(selectionStart(), selectionEnd() - selectionStart());
}

QString TTextArea::selectedText() const
{
    return TEncodingText::toUnicode(
        table(),
        QByteArrayView(buffer().data() + selectionStart(), selectionEnd() - selectionStart()));
}

void TTextArea::setSelection(qsizetype anchor, qsizetype caret)
{
    const auto valid = [this](qsizetype pos) {
        pos = std::clamp<qsizetype>(pos, 0, buffer().size());
        return buffer().isInsideLineBreak(pos) ? pos + 1 : pos;
    };
    FAnchor = valid(anchor);
    FCaret = valid(caret);
    FDesiredColumn = -1;
    FDocument->breakUndoJoining();
    ensureCaretVisible();
    caretMoved();
    viewport()->update();
}

void TTextArea::moveCaret(qsizetype pos, bool select)
{
    FCaret = pos;
    if (!select)
        FAnchor = pos;
    FDesiredColumn = -1;
    FDocument->breakUndoJoining();
    ensureCaretVisible();
    caretMoved();
    viewport()->update();
}

qsizetype TTextArea::previousUnit(qsizetype pos) const
{
    if (pos <= 0)
        return 0;
    const char *d = buffer().data();
    return pos >= 2 && d[pos - 1] == '\n' && d[pos - 2] == '\r' ? pos - 2 : pos - 1;
}

qsizetype TTextArea::nextUnit(qsizetype pos) const
{
    if (pos >= buffer().size())
        return buffer().size();
    const char *d = buffer().data();
    return d[pos] == '\r' && pos + 1 < buffer().size() && d[pos + 1] == '\n' ? pos + 2 : pos + 1;
}

qsizetype TTextArea::nextWord(qsizetype pos) const
{
    const qsizetype end = buffer().lineEnd(buffer().lineOf(pos));
    if (pos >= end)
        return nextUnit(pos);
    const char *d = buffer().data();
    const TCharClass first = classOf(table(), d[pos]);
    if (first != TCharClass::Space) {
        while (pos < end && classOf(table(), d[pos]) == first)
            ++pos;
    }
    while (pos < end && classOf(table(), d[pos]) == TCharClass::Space)
        ++pos;
    return pos;
}

qsizetype TTextArea::previousWord(qsizetype pos) const
{
    const qsizetype start = buffer().lineStart(buffer().lineOf(pos));
    if (pos <= start)
        return previousUnit(pos);
    const char *d = buffer().data();
    while (pos > start && classOf(table(), d[pos - 1]) == TCharClass::Space)
        --pos;
    if (pos > start) {
        const TCharClass kind = classOf(table(), d[pos - 1]);
        while (pos > start && classOf(table(), d[pos - 1]) == kind)
            --pos;
    }
    return pos;
}

void TTextArea::selectWordAt(qsizetype pos)
{
    const qsizetype line = buffer().lineOf(pos);
    const qsizetype start = buffer().lineStart(line);
    const qsizetype end = buffer().lineEnd(line);
    const qsizetype probe = pos == end && pos > start ? pos - 1 : pos;
    if (probe >= end) {
        moveCaret(pos, false);
        return;
    }
    const char *d = buffer().data();
    const TCharClass kind = classOf(table(), d[probe]);
    qsizetype from = probe;
    while (from > start && classOf(table(), d[from - 1]) == kind)
        --from;
    qsizetype to = probe + 1;
    while (to < end && classOf(table(), d[to]) == kind)
        ++to;
    FAnchor = from;
    moveCaret(to, true);
}

// After every change of the caret or the selection: the primary selection and assistive
// technology follow it.
void TTextArea::selectionMoved()
{
    offerPrimarySelection();
    if (!TTextAreaAccessible::isActive()) {
        FAnnounced = TAnnounced();
        return;
    }
    const qsizetype start = selectionStart();
    const qsizetype end = selectionEnd();
    const bool hadSelection = FAnnounced.selectionStart != FAnnounced.selectionEnd;
    if ((start != FAnnounced.selectionStart || end != FAnnounced.selectionEnd)
        && (hasSelection() || hadSelection)) {
        TTextAreaAccessible::selectionChanged(this, buffer().characterOffset(start),
                                              buffer().characterOffset(end),
                                              buffer().characterOffset(FCaret));
    }
    if (FCaret != FAnnounced.caret)
        TTextAreaAccessible::caretMoved(this, buffer().characterOffset(FCaret));
    FAnnounced = {FCaret, start, end};
}

// A selection is offered as the primary selection for as long as it lasts; the offer reads
// the selection when asked, so it is made once and not again while the selection changes.
void TTextArea::offerPrimarySelection()
{
    if (hasSelection()) {
        if (!FOfferedSelection && FPrimary->isSupported()) {
            FOfferedSelection = new TSelectedText(this);
            FPrimary->setMimeData(FOfferedSelection);
        }
    } else if (FOfferedSelection) {
        FPrimary->setMimeData(nullptr);
    }
}

void TTextArea::moveVertically(qsizetype lines, bool select)
{
    const qsizetype line = buffer().lineOf(FCaret);
    if (FDesiredColumn < 0)
        FDesiredColumn = buffer().columnOf(buffer().lineStart(line), FCaret);
    const qsizetype column = FDesiredColumn;
    const qsizetype target = line + lines;
    qsizetype pos;
    if (target < 0)
        pos = 0;
    else if (target >= buffer().lineCount())
        pos = buffer().size();
    else
        pos = buffer().positionAtColumn(target, column);
    moveCaret(pos, select);
    FDesiredColumn = column; // moveCaret forgets it
}

qsizetype TTextArea::positionAt(const QPoint &point) const
{
    const QPoint raster = toRaster(point);
    const int y = raster.y();
    const qsizetype row = y >= 0 ? y / lineHeight() : (y - lineHeight() + 1) / lineHeight();
    const qsizetype line
        = std::clamp<qsizetype>(firstVisibleLine() + row, 0, buffer().lineCount() - 1);
    const qsizetype column
        = firstVisibleColumn() + (std::max(raster.x(), 0) + cellWidth() / 2) / cellWidth();
    return buffer().positionAtColumn(line, column);
}

// ---- Editing

// Whether the user may change the text now: not while read-only. While the document is being
// written the edit goes on at once; the file gets the text as it was when the save began.
bool TTextArea::beginUserEdit()
{
    if (FReadOnly)
        return false;
    FDocument->finishLoading();
    return true;
}

void TTextArea::userReplace(qsizetype start, qsizetype end, QByteArray &&bytes,
                            TUndoHistory::TKind kind)
{
    const TTextBuffer::TReplaced done
        = FDocument->replaceWithCrLfBytes(start, end - start, std::move(bytes), kind);
    if (done.removed.isEmpty() && done.inserted.isEmpty())
        return;
    afterEdit(done.start + done.inserted.size());
}

// What every edit path does once the document has changed: the caret stands behind what was
// put in, the scroll range follows the text, and the caret is brought into view.
void TTextArea::afterEdit(qsizetype caret)
{
    FCaret = FAnchor = caret;
    FDesiredColumn = -1;
    updateScrollBars();
    ensureCaretVisible();
    caretMoved();
    viewport()->update();
}

// The bytes of text that the user puts in. Characters without a byte are left out; the user
// hears it, and the window says how many.
QByteArray TTextArea::bytesOfUserText(const QString &text)
{
    qsizetype refused = 0;
    QByteArray bytes = TEncodingText::fromUnicode(table(), text, &refused);
    if (refused > 0) {
        QApplication::beep();
        emit charactersRefused(refused);
    }
    return bytes;
}

void TTextArea::typeText(const QString &text)
{
    if (!beginUserEdit())
        return;
    QByteArray bytes = bytesOfUserText(text);
    if (!bytes.isEmpty())
        userReplace(selectionStart(), selectionEnd(), std::move(bytes),
                    TUndoHistory::TKind::Typing);
}

void TTextArea::replaceRange(qsizetype start, qsizetype end, const QString &text)
{
    if (!beginUserEdit())
        return;
    QByteArray bytes = bytesOfUserText(text);
    userReplace(std::min(start, end), std::max(start, end), std::move(bytes),
                TUndoHistory::TKind::Other);
}

// A middle click: the primary selection goes in where the mouse is, and the caret behind it.
void TTextArea::pastePrimaryAt(qsizetype pos)
{
    if (FReadOnly)
        return;
    // Taken before the caret moves: it may be this text area's own selection.
    const QString text = FPrimary->text();
    if (!beginUserEdit())
        return;
    moveCaret(pos, false);
    QByteArray bytes = bytesOfUserText(text);
    if (!bytes.isEmpty())
        userReplace(FCaret, FCaret, std::move(bytes), TUndoHistory::TKind::Other);
}

void TTextArea::deleteBackward(bool word)
{
    if (!beginUserEdit())
        return;
    if (hasSelection()) {
        userReplace(selectionStart(), selectionEnd(), QByteArray(), TUndoHistory::TKind::Other);
        return;
    }
    const qsizetype from = word ? previousWord(FCaret) : previousUnit(FCaret);
    userReplace(from, FCaret, QByteArray(), TUndoHistory::TKind::Backspace);
}

void TTextArea::deleteForward(bool word)
{
    if (!beginUserEdit())
        return;
    if (hasSelection()) {
        userReplace(selectionStart(), selectionEnd(), QByteArray(), TUndoHistory::TKind::Other);
        return;
    }
    const qsizetype to = word ? nextWord(FCaret) : nextUnit(FCaret);
    userReplace(FCaret, to, QByteArray(), TUndoHistory::TKind::Delete);
}

void TTextArea::undo()
{
    if (!beginUserEdit())
        return;
    if (const qsizetype caret = FDocument->undo(); caret >= 0)
        afterEdit(caret);
}

void TTextArea::redo()
{
    if (!beginUserEdit())
        return;
    if (const qsizetype caret = FDocument->redo(); caret >= 0)
        afterEdit(caret);
}

void TTextArea::cut()
{
    if (!hasSelection() || !beginUserEdit())
        return;
    copy();
    deleteSelection();
}

void TTextArea::copy()
{
    FDocument->finishLoading();
    if (!hasSelection())
        return;
    QGuiApplication::clipboard()->setText(selectedText());
}

void TTextArea::paste()
{
    if (!beginUserEdit())
        return;
    QByteArray bytes = bytesOfUserText(QGuiApplication::clipboard()->text());
    if (!bytes.isEmpty())
        userReplace(selectionStart(), selectionEnd(), std::move(bytes), TUndoHistory::TKind::Other);
}

void TTextArea::deleteSelection()
{
    if (!beginUserEdit() || !hasSelection())
        return;
    userReplace(selectionStart(), selectionEnd(), QByteArray(), TUndoHistory::TKind::Other);
}

void TTextArea::selectAll()
{
    FDocument->finishLoading();
    FAnchor = 0;
    FCaret = buffer().size();
    FDesiredColumn = -1;
    FDocument->breakUndoJoining();
    viewport()->update();
    selectionMoved();
}

QMenu *TTextArea::createStandardContextMenu()
{
    auto *menu = new QMenu(this);
    const auto add = [this, menu](const QString &text, const char *name,
                                  QKeySequence::StandardKey key, bool enabled,
                                  void (TTextArea::*command)()) {
        QString caption = text;
        if (key != QKeySequence::UnknownKey)
            caption += QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
        QAction *action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this,
                [this, command] { guarded(this, [this, command] { (this->*command)(); }); });
    };
    const bool editable = !FReadOnly;
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    add(QStringLiteral("&Undo"), "undo", QKeySequence::Undo, editable && FDocument->canUndo(),
        &TTextArea::undo);
    menu->addSeparator();
    add(QStringLiteral("Cu&t"), "cut", QKeySequence::Cut, editable && hasSelection(),
        &TTextArea::cut);
    add(QStringLiteral("&Copy"), "copy", QKeySequence::Copy, hasSelection(), &TTextArea::copy);
    add(QStringLiteral("&Paste"), "paste", QKeySequence::Paste,
        editable && clipboard && clipboard->hasText(), &TTextArea::paste);
    add(QStringLiteral("&Delete"), "delete", QKeySequence::UnknownKey, editable && hasSelection(),
        &TTextArea::deleteSelection);
    menu->addSeparator();
    add(QStringLiteral("Select &All"), "selectAll", QKeySequence::SelectAll,
        buffer().size() > 0 || FDocument->isLoading(), &TTextArea::selectAll);
    return menu;
}

// ---- Keys

std::optional<TTextArea::TKeyCommand> TTextArea::keyCommandOf(const QKeyEvent *event)
{
    struct TBinding
    {
        QKeySequence::StandardKey key; // or, when UnknownKey, the test below
        bool (*matches)(const QKeyEvent *);
        TKeyAction action;
    };
    // In this order: Cut before Delete, as Shift+Delete is both.
    static constexpr TBinding kBindings[] = {
        {QKeySequence::Cut, nullptr, TKeyAction::Cut},
        {QKeySequence::Copy, nullptr, TKeyAction::Copy},
        {QKeySequence::Paste, nullptr, TKeyAction::Paste},
        {QKeySequence::Undo, nullptr, TKeyAction::Undo},
        {QKeySequence::UnknownKey, isRedoKey, TKeyAction::Redo},
        {QKeySequence::SelectAll, nullptr, TKeyAction::SelectAll},
        {QKeySequence::DeleteStartOfWord, nullptr, TKeyAction::DeleteWordBackward},
        {QKeySequence::DeleteEndOfWord, nullptr, TKeyAction::DeleteWordForward},
        {QKeySequence::Delete, nullptr, TKeyAction::DeleteForward},
        {QKeySequence::UnknownKey,
         [](const QKeyEvent *e) { return isPlainKey(e, {Qt::Key_Backspace}); },
         TKeyAction::DeleteBackward},
        {QKeySequence::UnknownKey,
         [](const QKeyEvent *e) {
             return isPlainKey(e, {Qt::Key_Return, Qt::Key_Enter});
         },
         TKeyAction::NewLine},
        {QKeySequence::UnknownKey, [](const QKeyEvent *e) { return isPlainKey(e, {Qt::Key_Tab}); },
         TKeyAction::Tab},
        // Ctrl+= is Ctrl+plus on keyboards whose plus needs Shift.
        {QKeySequence::UnknownKey,
         [](const QKeyEvent *e) {
             return isControlKey(e, {Qt::Key_Plus, Qt::Key_Equal});
         },
         TKeyAction::ZoomIn},
        {QKeySequence::UnknownKey,
         [](const QKeyEvent *e) { return isControlKey(e, {Qt::Key_Minus}); }, TKeyAction::ZoomOut},
        {QKeySequence::UnknownKey, [](const QKeyEvent *e) { return isControlKey(e, {Qt::Key_0}); },
         TKeyAction::ZoomReset},
        {QKeySequence::UnknownKey,
         [](const QKeyEvent *e) {
             return isControlKey(e, {Qt::Key_Return, Qt::Key_Enter});
         },
         TKeyAction::OpenLink},
    };
    for (const TBinding &binding : kBindings) {
        if (binding.matches ? binding.matches(event) : event->matches(binding.key))
            return TKeyCommand {binding.action};
    }
    for (const auto &[move, select] : kMoves) {
        if (event->matches(select))
            return TKeyCommand {TKeyAction::Move, move, true};
        if (event->matches(move))
            return TKeyCommand {TKeyAction::Move, move, false};
    }
    if (isTyping(event))
        return TKeyCommand {TKeyAction::Type};
    return std::nullopt;
}

void TTextArea::runKeyCommand(const TKeyCommand &command, const QKeyEvent *event)
{
    switch (command.action) {
    case TKeyAction::Cut:
        cut();
        break;
    case TKeyAction::Copy:
        copy();
        break;
    case TKeyAction::Paste:
        paste();
        break;
    case TKeyAction::Undo:
        undo();
        break;
    case TKeyAction::Redo:
        redo();
        break;
    case TKeyAction::SelectAll:
        selectAll();
        break;
    case TKeyAction::DeleteWordBackward:
        deleteBackward(true);
        break;
    case TKeyAction::DeleteWordForward:
        deleteForward(true);
        break;
    case TKeyAction::DeleteForward:
        deleteForward(false);
        break;
    case TKeyAction::DeleteBackward:
        deleteBackward(false);
        break;
    case TKeyAction::NewLine:
        if (beginUserEdit())
            userReplace(selectionStart(), selectionEnd(), QByteArrayLiteral("\r\n"),
                        TUndoHistory::TKind::Typing);
        break;
    case TKeyAction::Tab:
        typeText(QStringLiteral("\t"));
        break;
    case TKeyAction::Move:
        moveByKey(command.move, command.select);
        break;
    case TKeyAction::Type:
        typeText(event->text());
        break;
    case TKeyAction::ZoomIn:
        setZoom(FZoom + 1);
        break;
    case TKeyAction::ZoomOut:
        setZoom(FZoom - 1);
        break;
    case TKeyAction::ZoomReset:
        setZoom(1);
        break;
    case TKeyAction::OpenLink:
        openLinkAtCaret();
        break;
    }
}

void TTextArea::moveByKey(QKeySequence::StandardKey move, bool select)
{
    const qsizetype line = buffer().lineOf(FCaret);
    // Without Shift, Left and Right first collapse a selection to its side.
    switch (move) {
    case QKeySequence::MoveToNextChar:
        moveCaret(hasSelection() && !select ? selectionEnd() : nextUnit(FCaret), select);
        break;
    case QKeySequence::MoveToPreviousChar:
        moveCaret(hasSelection() && !select ? selectionStart() : previousUnit(FCaret), select);
        break;
    case QKeySequence::MoveToNextWord:
        moveCaret(nextWord(FCaret), select);
        break;
    case QKeySequence::MoveToPreviousWord:
        moveCaret(previousWord(FCaret), select);
        break;
    case QKeySequence::MoveToNextLine:
        moveVertically(1, select);
        break;
    case QKeySequence::MoveToPreviousLine:
        moveVertically(-1, select);
        break;
    case QKeySequence::MoveToNextPage:
        verticalScrollBar()->setValue(verticalScrollBar()->value() + visibleLines());
        moveVertically(visibleLines(), select);
        break;
    case QKeySequence::MoveToPreviousPage:
        verticalScrollBar()->setValue(verticalScrollBar()->value() - visibleLines());
        moveVertically(-visibleLines(), select);
        break;
    case QKeySequence::MoveToStartOfLine:
        moveCaret(buffer().lineStart(line), select);
        break;
    case QKeySequence::MoveToEndOfLine:
        moveCaret(buffer().lineEnd(line), select);
        break;
    case QKeySequence::MoveToStartOfDocument:
        moveCaret(0, select);
        break;
    case QKeySequence::MoveToEndOfDocument:
        FDocument->finishLoading();
        moveCaret(buffer().size(), select);
        break;
    default:
        break;
    }
}

bool TTextArea::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // The editing keys belong to the text; the window's own shortcuts (Ctrl+N, Ctrl+O,
        // Ctrl+S, ...) are left to the window.
        auto *key = static_cast<QKeyEvent *>(event);
        if (keyCommandOf(key)) {
            key->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        // Tab inserts a tab instead of moving the focus.
        auto *key = static_cast<QKeyEvent *>(event);
        if (isPlainKey(key, {Qt::Key_Tab})) {
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TTextArea::keyPressEvent(QKeyEvent *event)
{
    const std::optional<TKeyCommand> command = keyCommandOf(event);
    if (!command) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
    if (FReadOnly && changesText(command->action)) {
        // The key is not lost without a word: a beep, and the window says how to edit.
        QApplication::beep();
        emit readOnlyRefused();
        return;
    }
    guarded(this, [&] { runKeyCommand(*command, event); });
}

bool TTextArea::changesText(TKeyAction action)
{
    switch (action) {
    case TKeyAction::Cut:
    case TKeyAction::Paste:
    case TKeyAction::Undo:
    case TKeyAction::Redo:
    case TKeyAction::DeleteWordBackward:
    case TKeyAction::DeleteWordForward:
    case TKeyAction::DeleteForward:
    case TKeyAction::DeleteBackward:
    case TKeyAction::NewLine:
    case TKeyAction::Tab:
    case TKeyAction::Type:
        return true;
    case TKeyAction::Copy:
    case TKeyAction::SelectAll:
    case TKeyAction::Move:
    case TKeyAction::ZoomIn:
    case TKeyAction::ZoomOut:
    case TKeyAction::ZoomReset:
    case TKeyAction::OpenLink:
        break;
    }
    return false;
}

// ---- Input methods

void TTextArea::inputMethodEvent(QInputMethodEvent *event)
{
    guarded(this, [&] { takeInputMethodEvent(*event); });
    event->accept();
}

// An input method commits finished text (a dead key or compose sequence, a conversion) and
// shows what is being composed as the pre-edit, which the document does not hold.
void TTextArea::takeInputMethodEvent(const QInputMethodEvent &event)
{
    if (FReadOnly) {
        clearPreedit();
        return;
    }
    if (!event.commitString().isEmpty() || event.replacementLength() > 0)
        commitInputMethodText(event);
    const QString preedit = event.preeditString();
    // Composing over a selection replaces it, as typing would.
    if (!preedit.isEmpty() && FPreedit.isEmpty() && hasSelection() && beginUserEdit())
        userReplace(selectionStart(), selectionEnd(), QByteArray(), TUndoHistory::TKind::Typing);
    FPreedit = preedit;
    FPreeditCursor = QStringView(preedit).toUcs4().size();
    for (const QInputMethodEvent::Attribute &attribute : event.attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            FPreeditCursor = attribute.length > 0
                ? QStringView(preedit)
                      .left(std::clamp<qsizetype>(attribute.start, 0, preedit.size()))
                      .toUcs4()
                      .size()
                : -1;
        } else if (attribute.type == QInputMethodEvent::Selection) {
            // In the surrounding text's characters, which are its bytes.
            const TSurrounding around = surrounding();
            const auto bound = [&](qsizetype at) {
                return std::clamp<qsizetype>(around.from + at, around.from, around.to);
            };
            setSelection(bound(attribute.start), bound(attribute.start + attribute.length));
        }
    }
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
    FCaretShown = true;
    viewport()->update();
}

// The commit string takes the place of the selection, or of the replacement range, which is
// counted in characters from the caret (and stays inside the surrounding text). The caret
// keeps its place in the text: behind the commit string when the range held it.
void TTextArea::commitInputMethodText(const QInputMethodEvent &event)
{
    if (!beginUserEdit())
        return;
    qsizetype from = selectionStart();
    qsizetype to = selectionEnd();
    if (event.replacementStart() != 0 || event.replacementLength() != 0) {
        if (hasSelection())
            userReplace(from, to, QByteArray(), TUndoHistory::TKind::Typing);
        const TSurrounding around = surrounding();
        from = std::clamp<qsizetype>(FCaret + event.replacementStart(), around.from, around.to);
        to = std::clamp<qsizetype>(from + event.replacementLength(), from, around.to);
    }
    const QByteArray bytes = bytesOfUserText(event.commitString());
    if (from == to && bytes.isEmpty())
        return;
    const qsizetype caret = FCaret;
    const TTextBuffer::TReplaced done
        = FDocument->replace(from, to - from, bytes, TUndoHistory::TKind::Typing);
    const qsizetype delta = done.inserted.size() - done.removed.size();
    if (caret < from)
        afterEdit(caret);
    else if (caret >= to)
        afterEdit(caret + delta);
    else
        afterEdit(done.start + done.inserted.size());
}

void TTextArea::clearPreedit()
{
    if (FPreedit.isEmpty())
        return;
    FPreedit.clear();
    if (hasFocus())
        QGuiApplication::inputMethod()->reset();
    viewport()->update();
}

TTextArea::TSurrounding TTextArea::surrounding() const
{
    const char *const data = buffer().data();
    qsizetype from = FCaret;
    const qsizetype first = std::max<qsizetype>(0, FCaret - kSurroundingReach);
    while (from > first && data[from - 1] != '\n')
        --from;
    // A CR is always the start of a line break.
    qsizetype to = FCaret;
    const qsizetype last = std::min(buffer().size(), FCaret + kSurroundingReach);
    while (to < last && data[to] != '\r')
        ++to;
    return {from, to};
}

// The caret's place in the raster; while composing, inside the pre-edit.
QRect TTextArea::rasterCaretRect() const
{
    const qsizetype line = buffer().lineOf(FCaret);
    qsizetype column = buffer().columnOf(buffer().lineStart(line), FCaret);
    if (!FPreedit.isEmpty())
        column += std::max<qsizetype>(FPreeditCursor, 0);
    return QRect(clampedInt((column - firstVisibleColumn()) * cellWidth()),
                 clampedInt((line - firstVisibleLine()) * lineHeight()), kCaretWidth, lineHeight());
}

// The caret's place in the viewport.
QRect TTextArea::caretRect() const
{
    return toViewport(rasterCaretRect());
}

// The input method sees the caret's line (or a window of it) as the surrounding text; its
// positions are characters in it, which are its bytes, as a line holds no line break.
QVariant TTextArea::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const auto text = [this](qsizetype from, qsizetype to) {
        return TEncodingText::toUnicode(table(), QByteArrayView(buffer().data() + from, to - from));
    };
    switch (query) {
    case Qt::ImEnabled:
        return !FReadOnly;
    case Qt::ImReadOnly:
        return FReadOnly;
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImFont:
        return font();
    case Qt::ImCursorRectangle:
        return caretRect().translated(viewport()->geometry().topLeft());
    case Qt::ImAnchorRectangle: {
        const QRect anchor = rasterCellRect(FAnchor);
        return toViewport(QRect(anchor.topLeft(), QSize(kCaretWidth, lineHeight())))
            .translated(viewport()->geometry().topLeft());
    }
    case Qt::ImInputItemClipRectangle:
        return viewport()->geometry();
    case Qt::ImSurroundingText: {
        const TSurrounding around = surrounding();
        return text(around.from, around.to);
    }
    case Qt::ImCursorPosition:
        return clampedInt(FCaret - surrounding().from);
    case Qt::ImAnchorPosition: {
        const TSurrounding around = surrounding();
        return clampedInt(std::clamp(FAnchor, around.from, around.to) - around.from);
    }
    case Qt::ImCurrentSelection: {
        // The part inside the surrounding text, so that the two agree.
        const TSurrounding around = surrounding();
        return text(std::clamp(selectionStart(), around.from, around.to),
                    std::clamp(selectionEnd(), around.from, around.to));
    }
    case Qt::ImTextBeforeCursor:
        return text(surrounding().from, FCaret);
    case Qt::ImTextAfterCursor:
        return text(FCaret, surrounding().to);
    case Qt::ImAbsolutePosition:
        return clampedInt(buffer().characterOffset(FCaret));
    case Qt::ImMaximumTextLength:
        return QVariant(); // no limit
    case Qt::ImEnterKeyType:
        return int(Qt::EnterKeyReturn);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- Mouse

void TTextArea::mousePressEvent(QMouseEvent *event)
{
    // A click ends composing: the input method commits its text where the caret was.
    if (!FPreedit.isEmpty())
        QGuiApplication::inputMethod()->commit();
    if (event->button() == Qt::MiddleButton && FPrimary->isSupported() && !FReadOnly) {
        const qsizetype pos = positionAt(event->position().toPoint());
        guarded(this, [&] { pastePrimaryAt(pos); });
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // Ctrl+click opens the address under the mouse instead of placing the caret; while
    // read-only, a click on one places the caret and opens it once released over it.
    hoverAt(event->position().toPoint());
    FPressedLink = TLinkSpan();
    if (FHoveredLink.start != FHoveredLink.end) {
        if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            activateLink(FHoveredLink);
            event->accept();
            return;
        }
        if (FReadOnly && event->modifiers() == Qt::NoModifier)
            FPressedLink = FHoveredLink;
    }
    FMouseSelecting = true;
    FMousePoint = event->position().toPoint();
    moveCaret(positionAt(FMousePoint), event->modifiers().testFlag(Qt::ShiftModifier));
}

void TTextArea::mouseMoveEvent(QMouseEvent *event)
{
    hoverAt(event->position().toPoint());
    if (!FMouseSelecting || !(event->buttons() & Qt::LeftButton))
        return;
    FMousePoint = event->position().toPoint();
    moveCaret(positionAt(FMousePoint), true);
    // Outside the text the view goes on scrolling while the button is held.
    if (viewport()->rect().contains(FMousePoint))
        FAutoScrollTimer.stop();
    else if (!FAutoScrollTimer.isActive())
        FAutoScrollTimer.start(kAutoScrollMs, this);
}

void TTextArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        FMouseSelecting = false;
        FAutoScrollTimer.stop();
        // A click, not a drag that selected: the address opens.
        const TLinkSpan pressed = std::exchange(FPressedLink, TLinkSpan());
        hoverAt(event->position().toPoint());
        if (pressed.start != pressed.end && FHoveredLink == pressed && !hasSelection())
            activateLink(pressed);
    }
}

bool TTextArea::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave)
        setHoveredLink(TLinkSpan());
    return QAbstractScrollArea::viewportEvent(event);
}

// ---- Web addresses in the text

// The address that holds the byte at pos, found in its line by the link scan's rules.
std::optional<TLinkSpan> TTextArea::linkAt(qsizetype pos) const
{
    if (pos < 0 || pos >= buffer().size())
        return std::nullopt;
    const qsizetype line = buffer().lineOf(pos);
    const qsizetype start = buffer().lineStart(line);
    const QByteArrayView text(buffer().data() + start, buffer().lineEnd(line) - start);
    std::optional<TLinkSpan> link = hyperlinkAt(text, pos - start);
    if (link)
        link = TLinkSpan {link->start + start, link->end + start};
    return link;
}

// The mouse is at point: the address under it, if any, shows as a link.
void TTextArea::hoverAt(const QPoint &point)
{
    const std::optional<TLinkSpan> link = linkAt(positionUnder(point));
    setHoveredLink(link ? *link : TLinkSpan());
}

void TTextArea::setHoveredLink(TLinkSpan link)
{
    if (link == FHoveredLink)
        return;
    FHoveredLink = link;
    viewport()->setCursor(link.start != link.end ? Qt::PointingHandCursor : Qt::IBeamCursor);
    viewport()->update();
}

void TTextArea::activateLink(TLinkSpan link)
{
    emit linkActivated(buffer().bytes().mid(link.start, link.end - link.start));
}

// Ctrl+Enter: the address the caret stands in, or right behind.
void TTextArea::openLinkAtCaret()
{
    std::optional<TLinkSpan> link = linkAt(FCaret);
    if (!link && FCaret > 0)
        link = linkAt(FCaret - 1);
    if (link && link->end >= FCaret)
        activateLink(*link);
}

void TTextArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    selectWordAt(positionAt(event->position().toPoint()));
}

// With Ctrl the wheel zooms, a step for each notch; small steps (of a touchpad) add up.
void TTextArea::wheelEvent(QWheelEvent *event)
{
    if ((event->modifiers() & ~Qt::ShiftModifier) != Qt::ControlModifier) {
        FWheelZoom = 0;
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    const int delta = event->angleDelta().y();
    // A turn the other way starts afresh.
    if ((delta > 0 && FWheelZoom < 0) || (delta < 0 && FWheelZoom > 0))
        FWheelZoom = 0;
    FWheelZoom += delta;
    const int steps = FWheelZoom / kWheelNotch;
    FWheelZoom -= steps * kWheelNotch;
    if (steps != 0)
        zoomAround(FZoom + steps, event->position().toPoint());
    event->accept();
}

void TTextArea::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// ---- Focus, blinking, scrolling

void TTextArea::focusInEvent(QFocusEvent *event)
{
    caretMoved();
    viewport()->update();
    QAbstractScrollArea::focusInEvent(event);
}

void TTextArea::focusOutEvent(QFocusEvent *event)
{
    FBlinkTimer.stop();
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(event);
}

// The caret shows at once after a move, and an input method's window follows it.
void TTextArea::caretMoved()
{
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
    FCaretShown = true;
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flashTime > 0)
        FBlinkTimer.start(flashTime / 2, this);
    else
        FBlinkTimer.stop();
    selectionMoved();
}

void TTextArea::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == FBlinkTimer.timerId()) {
        FCaretShown = !FCaretShown;
        viewport()->update();
    } else if (event->timerId() == FAutoScrollTimer.timerId()) {
        if (FMouseSelecting)
            moveCaret(positionAt(FMousePoint), true);
        else
            FAutoScrollTimer.stop();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void TTextArea::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        fontChanged();
    QAbstractScrollArea::changeEvent(event);
}

void TTextArea::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void TTextArea::scrollContentsBy(int, int)
{
    // What is under the mouse now is another part of the text.
    hoverAt(viewport()->mapFromGlobal(QCursor::pos()));
    viewport()->update();
}

int TTextArea::visibleLines() const
{
    return std::max(1, rasterSize().height() / lineHeight());
}

qsizetype TTextArea::lineCountInView() const
{
    const qsizetype inView = (rasterSize().height() + lineHeight() - 1) / lineHeight();
    return std::max<qsizetype>(1, std::min(inView, buffer().lineCount() - firstVisibleLine()));
}

int TTextArea::visibleColumns() const
{
    return std::max(1, rasterSize().width() / cellWidth());
}

// Device pixels per font pixel: the zoom times the screen's scale, rounded down to a whole
// number and at least 1. Every font pixel is then a square of whole device pixels, the same
// for all of them, so the two strokes of a double line stay equally thick and neighbouring
// cells join. On a screen scaled by 1.5 that is 1, 3, 4 and 6 device pixels at zooms 1 to 4
// (the text is smaller than the rest of the window at zoom 1 rather than uneven); scaled by
// 2 it is 2, 4, 6 and 8.
int TTextArea::pixelFactor() const
{
    const qreal scaled = FZoom * viewport()->devicePixelRatioF();
    return std::max(1, int(std::floor(scaled + kPixelSlack)));
}

// The viewport in the device pixels of the window it is painted in. On a screen scaled by a
// fraction its edges may lie inside device pixels; the font pixels then start at the first
// whole one, as paintEvent() draws them.
QRectF TTextArea::deviceRect() const
{
    const qreal scale = viewport()->devicePixelRatioF();
    return QRectF(QPointF(viewport()->mapTo(viewport()->window(), QPoint())) * scale,
                  QSizeF(viewport()->size()) * scale);
}

// The whole font pixels the viewport shows.
QSize TTextArea::rasterSize() const
{
    const QSize device = wholeDevicePixels(deviceRect()).size();
    const int factor = pixelFactor();
    return QSize(device.width() / factor, device.height() / factor);
}

// How far the first whole device pixel lies past the viewport's edge, below one pixel.
QPointF TTextArea::gridShift() const
{
    const QRectF device = deviceRect();
    return QPointF(wholeDevicePixels(device).topLeft()) - device.topLeft();
}

QPoint TTextArea::toRaster(const QPoint &point) const
{
    const QPointF raster
        = (QPointF(point) * viewport()->devicePixelRatioF() - gridShift()) / pixelFactor();
    return QPoint(int(std::floor(raster.x() + kPixelSlack)),
                  int(std::floor(raster.y() + kPixelSlack)));
}

// The pixels of the viewport that show the rectangle of the raster (partly, on a screen
// scaled by a fraction).
QRect TTextArea::toViewport(const QRect &raster) const
{
    const int factor = pixelFactor();
    const qreal scale = viewport()->devicePixelRatioF();
    return QRectF((QPointF(raster.topLeft()) * factor + gridShift()) / scale,
                  QSizeF(raster.size()) * factor / scale)
        .toAlignedRect();
}

bool TTextArea::isCaretInView() const
{
    const QRect caret = rasterCaretRect();
    return caret.top() >= 0 && caret.left() >= 0 && caret.top() < visibleLines() * lineHeight()
        && caret.left() < visibleColumns() * cellWidth();
}

qsizetype TTextArea::firstVisibleLine() const
{
    return verticalScrollBar()->value();
}

qsizetype TTextArea::firstVisibleColumn() const
{
    return horizontalScrollBar()->value();
}

void TTextArea::fontChanged()
{
    // Nothing measured yet, nothing to measure again: the font is measured when first needed.
    if (FFontUnmeasured)
        return;
    FFontUnmeasured = true;
    updateScrollBars();
    viewport()->update();
}

void TTextArea::measureFont() const
{
    FFontUnmeasured = false;
    FPaintFont = font();
    FPaintFont.setKerning(false);
    FPaintFont.setStyleStrategy(
        QFont::StyleStrategy(FPaintFont.styleStrategy() | QFont::PreferNoShaping));
    const QFontMetrics metrics(FPaintFont);
    FCellWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('M')));
    FLineHeight = std::max(1, metrics.height());
    FAscent = metrics.ascent();
    // Whether a glyph is exactly one cell wide is asked when it is first drawn: measuring
    // all 256 at once costs milliseconds with an outline font.
    FGlyphFit.fill(kUnmeasured);
}

bool TTextArea::isExactGlyph(uchar byte)
{
    measured();
    if (FGlyphFit[byte] == kUnmeasured) {
        const QFontMetricsF exact(paintFont());
        FGlyphFit[byte] = exact.horizontalAdvance(glyphText(table(), byte)) == qreal(cellWidth())
            ? kExact
            : kInexact;
    }
    return FGlyphFit[byte] == kExact;
}

void TTextArea::updateScrollBars()
{
    const int lines = visibleLines();
    verticalScrollBar()->setRange(0, clampedInt(buffer().lineCount() - lines));
    verticalScrollBar()->setPageStep(lines);
    verticalScrollBar()->setSingleStep(1);
    const int columns = visibleColumns();
    // One cell more than the widest line, for the caret behind its end.
    horizontalScrollBar()->setRange(0, clampedInt(buffer().widestLine() + 1 - columns));
    horizontalScrollBar()->setPageStep(columns);
    horizontalScrollBar()->setSingleStep(1);
}

void TTextArea::ensureVisible(qsizetype pos)
{
    const qsizetype line = buffer().lineOf(pos);
    const qsizetype column = buffer().columnOf(buffer().lineStart(line), pos);
    QScrollBar *vertical = verticalScrollBar();
    if (line < vertical->value())
        vertical->setValue(clampedInt(line));
    else if (line >= vertical->value() + visibleLines())
        vertical->setValue(clampedInt(line - visibleLines() + 1));
    QScrollBar *horizontal = horizontalScrollBar();
    if (column < horizontal->value())
        horizontal->setValue(clampedInt(column));
    else if (column >= horizontal->value() + visibleColumns())
        horizontal->setValue(clampedInt(column - visibleColumns() + 1));
}

void TTextArea::resetView()
{
    FCaret = FAnchor = 0;
    FDesiredColumn = -1;
    updateScrollBars();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    viewport()->update();
    selectionMoved();
}

QRect TTextArea::cellRect(qsizetype pos) const
{
    return toViewport(rasterCellRect(pos));
}

QRect TTextArea::rasterCellRect(qsizetype pos) const
{
    pos = std::clamp<qsizetype>(pos, 0, buffer().size());
    const qsizetype line = buffer().lineOf(pos);
    const qsizetype column = buffer().columnOf(buffer().lineStart(line), pos);
    const qsizetype next = pos < buffer().size() && buffer().data()[pos] == '\t'
        ? (column / TTextBuffer::kTabWidth + 1) * TTextBuffer::kTabWidth
        : column + 1;
    return QRect(clampedInt((column - firstVisibleColumn()) * cellWidth()),
                 clampedInt((line - firstVisibleLine()) * lineHeight()),
                 clampedInt((next - column) * cellWidth()), lineHeight());
}

qsizetype TTextArea::positionUnder(const QPoint &point) const
{
    if (!viewport()->rect().contains(point))
        return -1;
    const QPoint raster = toRaster(point);
    const qsizetype line = firstVisibleLine() + raster.y() / lineHeight();
    if (line >= buffer().lineCount())
        return -1;
    const qsizetype column = firstVisibleColumn() + raster.x() / cellWidth();
    const qsizetype start = buffer().lineStart(line);
    // The nearest cell edge, then the cell that holds the column.
    qsizetype pos = buffer().positionAtColumn(line, column);
    if (pos > start && buffer().columnOf(start, pos) > column)
        --pos;
    return pos < buffer().lineEnd(line) ? pos : -1;
}

// ---- Painting

void TTextArea::paintEvent(QPaintEvent *event)
{
    const int factor = pixelFactor();
    QPainter painter(viewport());
    if (factor == 1 && viewport()->devicePixelRatioF() == 1.0) {
        paintText(painter, event->rect());
        return;
    }
    // Zoomed, or on a scaled screen, the raster font has no larger size: the cells are drawn
    // at their own pixels and each pixel is enlarged to a square of whole device pixels, so
    // text art stays sharp and joined. The squares start at the first whole device pixel of
    // the viewport, which on a screen scaled by a fraction may lie inside a pixel.
    const QTransform toDevice = painter.deviceTransform();
    const QPointF origin = toDevice.map(QPointF(0, 0));
    const QPoint grid = wholeDevicePixels(QRectF(origin, QSizeF())).topLeft();
    const QRectF device = toDevice.mapRect(QRectF(event->rect()));
    const QRect area = QRectF((device.topLeft() - QPointF(grid)) / factor, device.size() / factor)
                           .toAlignedRect()
                           .intersected(QRect(0, 0, INT_MAX / 2, INT_MAX / 2));
    if (area.isEmpty())
        return;
    if (FRasterImage.size() != area.size())
        FRasterImage = QImage(area.size(), QImage::Format_RGB32);
    {
        QPainter raster(&FRasterImage);
        raster.translate(-area.topLeft());
        paintText(raster, area);
    }
    if (QPointF(grid) != origin)
        painter.fillRect(event->rect(), FBackgroundColor); // the part of a pixel before the grid
    // In device pixels, a whole number of them for each font pixel: a nearest-pixel
    // enlargement then gives every font pixel the same square.
    painter.setWorldTransform(toDevice.inverted());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(grid + area.topLeft() * factor, area.size() * factor), FRasterImage);
}

// Paints the background, the lines in the area and the caret.
void TTextArea::paintText(QPainter &painter, const QRect &area)
{
    painter.fillRect(area, FBackgroundColor);
    painter.setFont(paintFont());

    const qsizetype top = firstVisibleLine();
    const qsizetype first = top + area.top() / lineHeight();
    const qsizetype last = std::min(buffer().lineCount() - 1, top + area.bottom() / lineHeight());
    const char *const data = buffer().data();
    const qsizetype size = buffer().size();
    const qsizetype preeditLine = FPreedit.isEmpty() ? -1 : buffer().lineOf(FCaret);
    qsizetype start = first <= last ? buffer().lineStart(first) : size;
    for (qsizetype line = first; line <= last; ++line) {
        const char *const lf
            = static_cast<const char *>(std::memchr(data + start, '\n', std::size_t(size - start)));
        const qsizetype next = lf ? lf - data + 1 : size;
        const qsizetype end = lf ? next - 2 : size; // the line's CR, or the end of the text
        const int y = clampedInt((line - top) * lineHeight());
        if (line == preeditLine) {
            paintPreeditLine(painter, y, start, std::max(start, end), lf != nullptr);
        } else {
            paintLine(painter, y, data, start, std::max(start, end), lf != nullptr,
                      selectionStart(), selectionEnd());
            underlineHoveredLink(painter, start, std::max(start, end), y);
        }
        if (!lf)
            break;
        start = next;
    }

    if (hasFocus() && FCaretShown && (FPreedit.isEmpty() || FPreeditCursor >= 0)) {
        const QRect caret = rasterCaretRect();
        if (caret.intersects(area)) {
            // Inverting keeps the caret visible on blocks as well as on the background.
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.fillRect(caret, Qt::white);
        }
    }
}

// The address under the mouse, where it crosses the line [start, end) in view, is underlined
// in the text colour along the bottom row of its cells.
void TTextArea::underlineHoveredLink(QPainter &painter, qsizetype start, qsizetype end, int y)
{
    const qsizetype from = std::max(FHoveredLink.start, start);
    const qsizetype to = std::min(FHoveredLink.end, end);
    if (from >= to)
        return;
    const qsizetype left = firstVisibleColumn();
    const qsizetype first = std::max(buffer().columnOf(start, from), left);
    const qsizetype last = std::min(buffer().columnOf(start, to), left + visibleColumns() + 1);
    if (first >= last)
        return;
    const int underline = y + lineHeight() - 1;
    painter.fillRect(QRect(clampedInt((first - left) * cellWidth()), underline,
                           clampedInt((last - first) * cellWidth()), 1),
                     FTextColor);
}

// The caret's line while an input method composes: the pre-edit stands at the caret in cells
// of its own, underlined, and pushes the rest of the line to the right. Its characters that
// have no byte are drawn in the font's own way, one to a cell.
void TTextArea::paintPreeditLine(QPainter &painter, int y, qsizetype start, qsizetype end,
                                 bool hasBreak)
{
    const QList<uint> preedit = QStringView(FPreedit).toUcs4();
    QByteArray cells;
    cells.reserve(end - start + preedit.size());
    cells.append(buffer().data() + start, FCaret - start);
    QList<std::pair<qsizetype, uint>> drawnAlone; // cell index in the pre-edit, character
    for (qsizetype i = 0; i < preedit.size(); ++i) {
        const int byte = TEncodingText::toByte(table(), preedit[i]);
        // A tab or NUL would not take one cell of its own.
        if (byte <= 0 || byte == '\t') {
            cells.append(' ');
            drawnAlone.append({i, preedit[i]});
        } else {
            cells.append(char(byte));
        }
    }
    cells.append(buffer().data() + FCaret, end - FCaret);

    // The selection keeps its place around the pre-edit.
    const qsizetype shift = preedit.size();
    const auto shifted
        = [&](qsizetype pos) { return pos <= FCaret ? pos - start : pos - start + shift; };
    paintLine(painter, y, cells.constData(), 0, cells.size(), hasBreak, shifted(selectionStart()),
              shifted(selectionEnd()));

    const qsizetype column = buffer().columnOf(start, FCaret) - firstVisibleColumn();
    const int x = clampedInt(column * cellWidth());
    painter.setPen(FTextColor);
    for (const auto &[cell, character] : drawnAlone) {
        const char32_t c = character;
        painter.drawText(QPoint(x + int(cell) * cellWidth(), y + cellAscent()),
                         QString::fromUcs4(&c, 1));
    }
    const int underline = y + lineHeight() - 1;
    painter.drawLine(x, underline, x + clampedInt(shift * cellWidth()) - 1, underline);
}

// Paints the cells of one line in view: [start, end) of data is its text, hasBreak whether a
// line break follows (shown as one selected cell when the selection takes it).
void TTextArea::paintLine(QPainter &painter, int y, const char *data, qsizetype start,
                          qsizetype end, bool hasBreak, qsizetype selStart, qsizetype selEnd)
{
    const qsizetype left = firstVisibleColumn();
    const qsizetype right = left + visibleColumns() + 1;

    // Find the first byte in view; without tabs before it, its column is its offset.
    qsizetype pos;
    qsizetype column;
    if (!std::memchr(data + start, '\t', std::size_t(std::min(end - start, left)))) {
        pos = std::min(end, start + left);
        column = pos - start;
    } else {
        pos = start;
        column = 0;
        while (pos < end) {
            const qsizetype next = data[pos] == '\t'
                ? (column / TTextBuffer::kTabWidth + 1) * TTextBuffer::kTabWidth
                : column + 1;
            if (next > left)
                break;
            column = next;
            ++pos;
        }
    }

    // The cells from `left` on, and which of them are selected.
    uchar cells[1024];
    qsizetype count = 0;
    qsizetype selectedFrom = -1;
    qsizetype selectedTo = -1;
    const qsizetype capacity = qsizetype(sizeof(cells));
    qsizetype at = column; // column of the byte at pos
    for (; pos < end && at < right && count < capacity; ++pos) {
        const qsizetype next = data[pos] == '\t'
            ? (at / TTextBuffer::kTabWidth + 1) * TTextBuffer::kTabWidth
            : at + 1;
        const bool selected = pos >= selStart && pos < selEnd;
        for (qsizetype c = std::max(at, left); c < next && count < capacity; ++c) {
            if (selected) {
                if (selectedFrom < 0)
                    selectedFrom = count;
                selectedTo = count + 1;
            }
            cells[count++] = cellByte(data[pos]);
        }
        at = next;
    }
    if (hasBreak && pos == end && end >= selStart && end < selEnd && at >= left
        && count < capacity) {
        if (selectedFrom < 0)
            selectedFrom = count;
        selectedTo = count + 1;
        cells[count++] = ' ';
    }
    painter.setPen(FTextColor);
    if (selectedFrom < 0) {
        drawCells(painter, 0, y, cells, count);
        return;
    }
    // Selected cells are drawn inverted.
    const int selectedX = int(selectedFrom) * cellWidth();
    drawCells(painter, 0, y, cells, selectedFrom);
    painter.fillRect(
        QRect(selectedX, y, int(selectedTo - selectedFrom) * cellWidth(), lineHeight()),
        FTextColor);
    painter.setPen(FBackgroundColor);
    drawCells(painter, selectedX, y, cells + selectedFrom, selectedTo - selectedFrom);
    painter.setPen(FTextColor);
    drawCells(painter, int(selectedTo) * cellWidth(), y, cells + selectedTo, count - selectedTo);
}

// Draws count cells from x on: runs of glyphs that are exactly one cell wide in one call,
// every other glyph alone in its cell. Blank cells are not drawn.
void TTextArea::drawCells(QPainter &painter, int x, int y, const uchar *cells, qsizetype count)
{
    const int baseline = y + cellAscent();
    QString run;
    qsizetype runStart = 0;
    const auto flush = [&](qsizetype upTo) {
        if (!run.isEmpty())
            painter.drawText(QPoint(x + int(runStart) * cellWidth(), baseline), run);
        run.clear();
        runStart = upTo;
    };
    for (qsizetype i = 0; i < count; ++i) {
        const uchar byte = cells[i];
        if (byte == ' ') {
            if (run.isEmpty() || !isExactGlyph(byte))
                flush(i + 1);
            else
                run += QLatin1Char(' ');
            continue;
        }
        if (isExactGlyph(byte)) {
            if (run.isEmpty())
                runStart = i;
            run += glyphText(table(), byte);
        } else {
            flush(i + 1);
            painter.drawText(QPoint(x + int(i) * cellWidth(), baseline), glyphText(table(), byte));
        }
    }
    flush(count);
}
