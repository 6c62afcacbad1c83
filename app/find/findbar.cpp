// SPDX-License-Identifier: GPL-3.0-or-later
#include "findbar.h"

#include "app/textarea/refusednote.h"
#include "app/textarea/textarea.h"
#include "document/document.h"
#include "platform/gui/errorbox.h"
#include "platform/textencoding.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>

namespace {

// Places looked at per step, and the time the steps may take per turn of the event loop: a
// step of 1 MiB takes well under a millisecond, so the loop waits a few milliseconds at most.
constexpr qsizetype kSliceBytes = qsizetype(1) << 20;
constexpr qint64 kTurnMs = 4;

const QString kNotFound = QStringLiteral("Not found.");
const QString kSearching = QStringLiteral("Searching...");
const QString kWrappedForward = QStringLiteral("Passed the end; went on from the top.");
const QString kWrappedBackward = QStringLiteral("Passed the top; went on from the end.");

// The text without the characters that the document's table lacks; *removedBefore counts those
// in front of the cursor, *removed all of them.
QString withCellsOnly(TTextEncoding table, const QString &text, qsizetype cursor,
                      qsizetype *removedBefore, qsizetype *removed)
{
    QString kept;
    kept.reserve(text.size());
    *removedBefore = 0;
    *removed = 0;
    for (qsizetype i = 0; i < text.size();) {
        char32_t ch = text[i].unicode();
        qsizetype units = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        }
        if (TEncodingText::toByte(table, ch) >= 0) {
            kept += text.mid(i, units);
        } else {
            ++*removed;
            if (i < cursor)
                *removedBefore += units;
        }
        i += units;
    }
    return kept;
}

QToolButton *makeButton(QWidget *parent, const char *name, const QString &text,
                        const QString &accessibleName, const QString &toolTip,
                        const QString &statusTip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setAccessibleName(accessibleName);
    button->setToolTip(toolTip);
    button->setStatusTip(statusTip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

TFindBar::TFindBar(TTextArea *textArea, QWidget *parent)
    : QWidget(parent), FTextArea(textArea), FSliceBytes(kSliceBytes), FTurnMs(kTurnMs)
{
    setObjectName(QStringLiteral("paFind"));
    setAccessibleName(QStringLiteral("Find bar"));

    FSearchTimer.setInterval(0);
    connect(&FSearchTimer, &QTimer::timeout, this, [this] { guarded(this, [&] { searchOn(); }); });
    // A search runs over the text it began with: a text replaced or edited ends it.
    TDocument *document = FTextArea->document();
    connect(document, &TDocument::reset, this, &TFindBar::cancelSearch);
    connect(document, &TDocument::restored, this, &TFindBar::cancelSearch);
    connect(document, &TDocument::edited, this, &TFindBar::cancelSearch);
}

// The controls are made when the bar first shows: a window starts with the bar hidden, and
// making its field loads a font.
void TFindBar::setVisible(bool visible)
{
    if (visible && !edFind)
        makeControls();
    QWidget::setVisible(visible);
}

void TFindBar::makeControls()
{
    auto *caption = new QLabel(QStringLiteral("Find:"), this);
    edFind = new QLineEdit(this);
    edFind->setObjectName(QStringLiteral("edFind"));
    edFind->setAccessibleName(QStringLiteral("Find"));
    edFind->setStatusTip(QStringLiteral(
        "Type the text to find. Enter finds the next place, Shift+Enter the one before."));
    edFind->setMinimumWidth(180);
    edFind->installEventFilter(this);
    caption->setBuddy(edFind);
    btFindPrevious
        = makeButton(this, "btFindPrevious", QStringLiteral("Previous"),
                     QStringLiteral("Find previous"), QStringLiteral("Find previous (Shift+F3)"),
                     QStringLiteral("Find the place before this one."));
    btFindNext
        = makeButton(this, "btFindNext", QStringLiteral("Next"), QStringLiteral("Find next"),
                     QStringLiteral("Find next (F3)"), QStringLiteral("Find the next place."));
    lbFindNote = new QLabel(FRefused, this);
    lbFindNote->setObjectName(QStringLiteral("lbFindNote"));
    lbFindNote->setAccessibleName(QStringLiteral("Find result"));
    btFindClose = makeButton(this, "btFindClose", QString(QChar(0x00D7)),
                             QStringLiteral("Close the find bar"), QStringLiteral("Close (Escape)"),
                             QStringLiteral("Close the find bar."));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 2, 2);
    row->setSpacing(4);
    row->addWidget(caption);
    row->addWidget(edFind);
    row->addWidget(btFindPrevious);
    row->addWidget(btFindNext);
    row->addWidget(lbFindNote, 1);
    row->addWidget(btFindClose);
    setTabOrder(edFind, btFindPrevious);
    setTabOrder(btFindPrevious, btFindNext);
    setTabOrder(btFindNext, btFindClose);

    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &TFindBar::closeBar);
    connect(edFind, &QLineEdit::textEdited, this,
            [this](const QString &text) { guarded(this, [&] { edFindEdited(text); }); });
    connect(btFindNext, &QToolButton::clicked, this,
            [this] { guarded(this, [&] { findNext(); }); });
    connect(btFindPrevious, &QToolButton::clicked, this,
            [this] { guarded(this, [&] { findPrevious(); }); });
    connect(btFindClose, &QToolButton::clicked, this, &TFindBar::closeBar);
}

TFindBar::~TFindBar() = default;

void TFindBar::open()
{
    show();
    edFind->setFocus(Qt::ShortcutFocusReason);
    edFind->selectAll();
}

void TFindBar::closeBar()
{
    cancelSearch();
    hide();
    FTextArea->setFocus(Qt::OtherFocusReason);
}

void TFindBar::findNext()
{
    if (FNeedle.isEmpty()) {
        open();
        return;
    }
    show();
    // From just behind the start of the match shown, so that the next one may overlap it.
    const qsizetype from
        = FTextArea->hasSelection() ? FTextArea->selectionStart() + 1 : FTextArea->cursorPosition();
    startSearch(from, TDirection::Forward);
}

void TFindBar::findPrevious()
{
    if (FNeedle.isEmpty()) {
        open();
        return;
    }
    show();
    startSearch(FTextArea->selectionStart(), TDirection::Backward);
}

void TFindBar::setPace(qsizetype sliceBytes, qint64 turnMs)
{
    FSliceBytes = sliceBytes;
    FTurnMs = turnMs;
}

QString TFindBar::note() const
{
    return lbFindNote ? lbFindNote->text() : QString();
}

bool TFindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edFind && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const bool back = key->modifiers() & Qt::ShiftModifier;
            guarded(this, [&] { back ? findPrevious() : findNext(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Typing searches from the start of the match shown (or the caret), so a longer text stays
// on the same place while it still matches there.
void TFindBar::edFindEdited(const QString &text)
{
    qsizetype removedBefore = 0;
    qsizetype removed = 0;
    const QString kept = withCellsOnly(FTextArea->table(), text, edFind->cursorPosition(),
                                       &removedBefore, &removed);
    FRefused.clear();
    if (removed > 0) {
        const qsizetype cursor = edFind->cursorPosition() - removedBefore;
        edFind->setText(kept);
        edFind->setCursorPosition(int(cursor));
        QApplication::beep();
        FRefused = refusedCharactersNote(FTextArea->table(), removed);
    }
    FNeedle = TEncodingText::fromUnicode(FTextArea->table(), kept);
    if (FNeedle.isEmpty()) {
        cancelSearch();
        setNote(QString());
        return;
    }
    startSearch(FTextArea->selectionStart(), TDirection::Forward);
}

void TFindBar::startSearch(qsizetype from, TDirection direction)
{
    cancelSearch();
    FSearch.emplace(FNeedle, from, direction, true, FTextArea->document()->buffer().size());
    searchOn();
    if (FSearch) {
        setNote(kSearching);
        FSearchTimer.start();
    }
}

// Searches slices for a few milliseconds; shows the result once the search is done.
void TFindBar::searchOn()
{
    if (!FSearch) {
        FSearchTimer.stop();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    const QByteArray &text = FTextArea->document()->buffer().bytes();
    while (!FSearch->step(text, FSliceBytes) && clock.elapsed() < FTurnMs) { }
    if (FSearch->isDone())
        showResult();
}

void TFindBar::showResult()
{
    FSearchTimer.stop();
    const TSliceSearch search = *FSearch;
    FSearch.reset();
    if (search.match() < 0) {
        setNote(kNotFound);
        return;
    }
    // The start first, then the end with the caret: a match across lines shows whole when it
    // can.
    FTextArea->ensureVisible(search.match());
    FTextArea->setSelection(search.match(), search.match() + search.needleSize());
    if (!search.wrapped())
        setNote(QString());
    else
        setNote(search.direction() == TDirection::Forward ? kWrappedForward : kWrappedBackward);
}

void TFindBar::cancelSearch()
{
    if (!FSearch)
        return;
    FSearchTimer.stop();
    FSearch.reset();
    setNote(QString());
}

// Notes on the search go before the one on characters taken out of the field.
void TFindBar::setNote(const QString &note)
{
    if (lbFindNote)
        lbFindNote->setText(note.isEmpty() ? FRefused : note);
}
