// SPDX-License-Identifier: GPL-3.0-or-later
#include "textarea.h"

#include "platform/bytetext.h"
#include "platform/errorbox.h"
#include "platform/errors.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr int kCaretWidth = 2;
constexpr int kAutoScrollMs = 50;

int toInt(qsizetype value)
{
    return int(std::clamp<qsizetype>(value, INT_MIN, INT_MAX));
}

enum class TCharClass { Space, Word, Other };

TCharClass classOf(char byte)
{
    const uchar b = uchar(byte);
    if (b == ' ' || b == '\t' || b == 0x00 || b == 0xFF)
        return TCharClass::Space;
    if (b == '_' || QChar(TByteText::toChar(b)).isLetterOrNumber())
        return TCharClass::Word;
    return TCharClass::Other;
}

// The byte drawn in a cell: tabs and NUL are blank cells.
uchar cellByte(char byte)
{
    return byte == '\t' || byte == '\0' ? uchar(' ') : uchar(byte);
}

// The character drawn for each byte.
const QString &glyphText(uchar byte)
{
    static const std::array<QString, 256> kTexts = [] {
        std::array<QString, 256> texts;
        for (int b = 0; b < 256; ++b)
            texts[size_t(b)] = QString(QChar(TByteText::toChar(cellByte(char(b)))));
        return texts;
    }();
    return kTexts[byte];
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

} // namespace

TTextArea::TTextArea(QWidget *parent)
    : QAbstractScrollArea(parent), FTextColor(192, 192, 192), FBackgroundColor(Qt::black)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
    // The display font may be registered after the font was set: measure the cells again.
    connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, [this] {
        updateMetrics();
        updateScrollBars();
        viewport()->update();
    });
    FOwnDocument = std::make_unique<TDocument>();
    FDocument = FOwnDocument.get();
    connectDocument();
    updateMetrics();
    updateScrollBars();
}

TTextArea::~TTextArea() = default;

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
    resetView();
}

void TTextArea::connectDocument()
{
    connect(FDocument, &TDocument::reset, this, &TTextArea::documentReset);
    connect(FDocument, &TDocument::loadStarted, this, &TTextArea::rememberView);
    connect(FDocument, &TDocument::appended, this, &TTextArea::documentAppended);
    connect(FDocument, &TDocument::restored, this, &TTextArea::restoreView);
    // Edits made elsewhere (undo from the menu, a character from the palette) show at once.
    connect(FDocument, &TDocument::changed, this, [this] {
        updateScrollBars();
        viewport()->update();
    });
}

void TTextArea::documentReset()
{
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
}

void TTextArea::rememberView()
{
    FBeforeLoad = {FCaret, FAnchor, horizontalScrollBar()->value(),
                   verticalScrollBar()->value()};
}

void TTextArea::restoreView()
{
    FCaret = FBeforeLoad.caret;
    FAnchor = FBeforeLoad.anchor;
    FDesiredColumn = -1;
    FShownLines = buffer().lineCount();
    updateScrollBars();
    horizontalScrollBar()->setValue(FBeforeLoad.scrollX);
    verticalScrollBar()->setValue(FBeforeLoad.scrollY);
    viewport()->update();
}

void TTextArea::replaceSelection(const QByteArray &bytes)
{
    FDocument->finishLoading();
    const TTextBuffer::TReplaced done = FDocument->replaceUnrecorded(
            selectionStart(), selectionEnd() - selectionStart(), bytes);
    afterEdit(done.start + done.inserted.size());
}

bool TTextArea::isReadOnly() const
{
    return FReadOnly;
}

void TTextArea::setReadOnly(bool readOnly)
{
    FReadOnly = readOnly;
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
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
    const TCharClass first = classOf(d[pos]);
    if (first != TCharClass::Space) {
        while (pos < end && classOf(d[pos]) == first)
            ++pos;
    }
    while (pos < end && classOf(d[pos]) == TCharClass::Space)
        ++pos;
    return pos;
}

qsizetype TTextArea::previousWord(qsizetype pos) const
{
    const qsizetype start = buffer().lineStart(buffer().lineOf(pos));
    if (pos <= start)
        return previousUnit(pos);
    const char *d = buffer().data();
    while (pos > start && classOf(d[pos - 1]) == TCharClass::Space)
        --pos;
    if (pos > start) {
        const TCharClass kind = classOf(d[pos - 1]);
        while (pos > start && classOf(d[pos - 1]) == kind)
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
    const TCharClass kind = classOf(d[probe]);
    qsizetype from = probe;
    while (from > start && classOf(d[from - 1]) == kind)
        --from;
    qsizetype to = probe + 1;
    while (to < end && classOf(d[to]) == kind)
        ++to;
    FAnchor = from;
    moveCaret(to, true);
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
    const int y = point.y();
    const qsizetype row = y >= 0 ? y / FLineHeight : (y - FLineHeight + 1) / FLineHeight;
    const qsizetype line
        = std::clamp<qsizetype>(firstVisibleLine() + row, 0, buffer().lineCount() - 1);
    const qsizetype column
        = firstVisibleColumn() + (std::max(point.x(), 0) + FCellWidth / 2) / FCellWidth;
    return buffer().positionAtColumn(line, column);
}

// ---- Editing

bool TTextArea::beginUserEdit()
{
    if (FReadOnly)
        return false;
    FDocument->finishLoading();
    return true;
}

void TTextArea::userReplace(qsizetype start, qsizetype end, const QByteArray &bytes,
                            TUndoHistory::TKind kind)
{
    const TTextBuffer::TReplaced done = FDocument->replace(start, end - start, bytes, kind);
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

void TTextArea::typeText(const QString &text)
{
    if (!beginUserEdit())
        return;
    QByteArray bytes;
    bool lost = false;
    for (char32_t c : QStringView(text).toUcs4()) {
        const int byte = TByteText::toByte(c);
        if (byte < 0)
            lost = true;
        else
            bytes.append(char(byte));
    }
    if (lost)
        QApplication::beep();
    if (!bytes.isEmpty())
        userReplace(selectionStart(), selectionEnd(), bytes, TUndoHistory::TKind::Typing);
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
    if (FReadOnly || !hasSelection())
        return;
    copy();
    deleteSelection();
}

void TTextArea::copy()
{
    FDocument->finishLoading();
    if (!hasSelection())
        return;
    QGuiApplication::clipboard()->setText(TByteText::toUnicode(selectedBytes()));
}

void TTextArea::paste()
{
    if (!beginUserEdit())
        return;
    qsizetype skipped = 0;
    const QByteArray bytes = TByteText::fromUnicode(QGuiApplication::clipboard()->text(), &skipped);
    if (skipped > 0)
        QApplication::beep();
    if (!bytes.isEmpty())
        userReplace(selectionStart(), selectionEnd(), bytes, TUndoHistory::TKind::Other);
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
         [](const QKeyEvent *e) { return isPlainKey(e, {Qt::Key_Return, Qt::Key_Enter}); },
         TKeyAction::NewLine},
        {QKeySequence::UnknownKey, [](const QKeyEvent *e) { return isPlainKey(e, {Qt::Key_Tab}); },
         TKeyAction::Tab},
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
    guarded(this, [&] { runKeyCommand(*command, event); });
    event->accept();
}

void TTextArea::inputMethodEvent(QInputMethodEvent *event)
{
    if (!event->commitString().isEmpty())
        guarded(this, [&] { typeText(event->commitString()); });
    event->accept();
}

QVariant TTextArea::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return !FReadOnly;
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImFont:
        return font();
    case Qt::ImCursorRectangle: {
        const qsizetype line = buffer().lineOf(FCaret);
        const qsizetype column = buffer().columnOf(buffer().lineStart(line), FCaret);
        const QRect caret(toInt((column - firstVisibleColumn()) * FCellWidth),
                          toInt((line - firstVisibleLine()) * FLineHeight), kCaretWidth,
                          FLineHeight);
        return caret.translated(viewport()->geometry().topLeft());
    }
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- Mouse

void TTextArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    FMouseSelecting = true;
    FMousePoint = event->position().toPoint();
    moveCaret(positionAt(FMousePoint), event->modifiers().testFlag(Qt::ShiftModifier));
}

void TTextArea::mouseMoveEvent(QMouseEvent *event)
{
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
    }
}

void TTextArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    selectWordAt(positionAt(event->position().toPoint()));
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
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
    FCaretShown = true;
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flashTime > 0)
        FBlinkTimer.start(flashTime / 2, this);
    else
        FBlinkTimer.stop();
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
    if (event->type() == QEvent::FontChange) {
        updateMetrics();
        updateScrollBars();
        viewport()->update();
    }
    QAbstractScrollArea::changeEvent(event);
}

void TTextArea::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void TTextArea::scrollContentsBy(int, int)
{
    viewport()->update();
}

int TTextArea::visibleLines() const
{
    return std::max(1, viewport()->height() / FLineHeight);
}

int TTextArea::visibleColumns() const
{
    return std::max(1, viewport()->width() / FCellWidth);
}

qsizetype TTextArea::firstVisibleLine() const
{
    return verticalScrollBar()->value();
}

qsizetype TTextArea::firstVisibleColumn() const
{
    return horizontalScrollBar()->value();
}

void TTextArea::updateMetrics()
{
    FPaintFont = font();
    FPaintFont.setKerning(false);
    FPaintFont.setStyleStrategy(
        QFont::StyleStrategy(FPaintFont.styleStrategy() | QFont::PreferNoShaping));
    const QFontMetrics metrics(FPaintFont);
    FCellWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('M')));
    FLineHeight = std::max(1, metrics.height());
    FAscent = metrics.ascent();
    // Whether a glyph is exactly one cell wide is asked when it is first drawn: measuring
    // all 256 at once costs milliseconds with an outline font, and the font changes a few
    // times while the window is made.
    FGlyphFit.fill(kUnmeasured);
}

// A line is drawn in one call when all its glyphs are exactly one cell wide; other glyphs
// (from a fallback font, or a font of fractional widths) are drawn one by one in their
// cells, so the columns stay in line whatever the font.
bool TTextArea::isExactGlyph(uchar byte)
{
    if (FGlyphFit[byte] == kUnmeasured) {
        const QFontMetricsF exact(FPaintFont);
        FGlyphFit[byte]
            = exact.horizontalAdvance(glyphText(byte)) == qreal(FCellWidth) ? kExact : kInexact;
    }
    return FGlyphFit[byte] == kExact;
}

void TTextArea::updateScrollBars()
{
    const int lines = visibleLines();
    verticalScrollBar()->setRange(0, toInt(buffer().lineCount() - lines));
    verticalScrollBar()->setPageStep(lines);
    verticalScrollBar()->setSingleStep(1);
    const int columns = visibleColumns();
    // One cell more than the widest line, for the caret behind its end.
    horizontalScrollBar()->setRange(0, toInt(buffer().widestLine() + 1 - columns));
    horizontalScrollBar()->setPageStep(columns);
    horizontalScrollBar()->setSingleStep(1);
}

void TTextArea::ensureCaretVisible()
{
    const qsizetype line = buffer().lineOf(FCaret);
    const qsizetype column = buffer().columnOf(buffer().lineStart(line), FCaret);
    QScrollBar *vertical = verticalScrollBar();
    if (line < vertical->value())
        vertical->setValue(toInt(line));
    else if (line >= vertical->value() + visibleLines())
        vertical->setValue(toInt(line - visibleLines() + 1));
    QScrollBar *horizontal = horizontalScrollBar();
    if (column < horizontal->value())
        horizontal->setValue(toInt(column));
    else if (column >= horizontal->value() + visibleColumns())
        horizontal->setValue(toInt(column - visibleColumns() + 1));
}

void TTextArea::resetView()
{
    FCaret = FAnchor = 0;
    FDesiredColumn = -1;
    updateScrollBars();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

// ---- Painting

void TTextArea::paintEvent(QPaintEvent *event)
{
    const QRect area = event->rect();
    if (viewport()->devicePixelRatioF() == 1.0) {
        QPainter painter(viewport());
        paintText(painter, area);
        return;
    }
    // On a scaled screen the raster font has no larger size: draw the cells at their own
    // pixels and enlarge them without smoothing, so text art stays sharp and joined.
    QImage cells(viewport()->size(), QImage::Format_RGB32);
    {
        QPainter painter(&cells);
        paintText(painter, area);
    }
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(area, cells, area);
}

// Paints the background, the lines in the area and the caret.
void TTextArea::paintText(QPainter &painter, const QRect &area)
{
    painter.fillRect(area, FBackgroundColor);
    painter.setFont(FPaintFont);

    const qsizetype top = firstVisibleLine();
    const qsizetype first = top + area.top() / FLineHeight;
    const qsizetype last = std::min(buffer().lineCount() - 1, top + area.bottom() / FLineHeight);
    const char *const data = buffer().data();
    const qsizetype size = buffer().size();
    qsizetype start = first <= last ? buffer().lineStart(first) : size;
    for (qsizetype line = first; line <= last; ++line) {
        const char *const lf
            = static_cast<const char *>(std::memchr(data + start, '\n', std::size_t(size - start)));
        const qsizetype next = lf ? lf - data + 1 : size;
        const qsizetype end = lf ? next - 2 : size; // the line's CR, or the end of the text
        paintLine(painter, toInt((line - top) * FLineHeight), start, std::max(start, end),
                  lf != nullptr, selectionStart(), selectionEnd());
        if (!lf)
            break;
        start = next;
    }

    if (hasFocus() && FCaretShown) {
        const qsizetype line = buffer().lineOf(FCaret);
        const qsizetype column = buffer().columnOf(buffer().lineStart(line), FCaret);
        const QRect caret(toInt((column - firstVisibleColumn()) * FCellWidth),
                          toInt((line - top) * FLineHeight), kCaretWidth, FLineHeight);
        if (caret.intersects(area)) {
            // Inverting keeps the caret visible on blocks as well as on the background.
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.fillRect(caret, Qt::white);
        }
    }
}

// Paints the cells of one line in view: [start, end) is its text, hasBreak whether a line
// break follows (shown as one selected cell when the selection takes it).
void TTextArea::paintLine(QPainter &painter, int y, qsizetype start, qsizetype end, bool hasBreak,
                          qsizetype selStart, qsizetype selEnd)
{
    const char *const data = buffer().data();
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
    const int selectedX = int(selectedFrom) * FCellWidth;
    drawCells(painter, 0, y, cells, selectedFrom);
    painter.fillRect(QRect(selectedX, y, int(selectedTo - selectedFrom) * FCellWidth, FLineHeight),
                     FTextColor);
    painter.setPen(FBackgroundColor);
    drawCells(painter, selectedX, y, cells + selectedFrom, selectedTo - selectedFrom);
    painter.setPen(FTextColor);
    drawCells(painter, int(selectedTo) * FCellWidth, y, cells + selectedTo, count - selectedTo);
}

// Draws count cells from x on: runs of glyphs that are exactly one cell wide in one call,
// every other glyph alone in its cell. Blank cells are not drawn.
void TTextArea::drawCells(QPainter &painter, int x, int y, const uchar *cells, qsizetype count)
{
    const int baseline = y + FAscent;
    QString run;
    qsizetype runStart = 0;
    const auto flush = [&](qsizetype upTo) {
        if (!run.isEmpty())
            painter.drawText(QPoint(x + int(runStart) * FCellWidth, baseline), run);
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
            run += glyphText(byte);
        } else {
            flush(i + 1);
            painter.drawText(QPoint(x + int(i) * FCellWidth, baseline), glyphText(byte));
        }
    }
    flush(count);
}
