// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "document/search.h"

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;
class TTextArea;

// The find bar under the text area (paFind). Typing searches forward from the caret as the
// text grows or shrinks; Enter (or Next) finds the next place, Shift+Enter (or Previous) the
// one before, going on from the other end of the document with a note; Escape (or the close
// button) hides the bar and gives the focus back to the text area. A match is selected in the
// text area and scrolled into view.
//
// The typed text is found as the bytes a paste of it would give: characters that the
// document's table lacks are taken out of the field with a beep and a note that names the
// table. ASCII letters match without regard to case, every other byte exactly.
//
// A search covers the text shown when it begins (while a big file still loads, the part
// read so far). A big document is searched a slice at a time from the event loop, so the
// window keeps answering; the bar says "Searching..." meanwhile.
class TFindBar : public QWidget
{
    Q_OBJECT

public:
    explicit TFindBar(TTextArea *textArea, QWidget *parent = nullptr);
    ~TFindBar() override;

    // Shows the bar and puts the focus in its field, with the field's text selected.
    void open();
    // Hides the bar and gives the focus to the text area.
    void closeBar();
    // Finds the next (previous) place of the field's text; with an empty field, opens the bar.
    void findNext();
    void findPrevious();

    // What the bar says ("" for nothing): "Not found.", "Searching...", a wrap-around note or
    // a note about characters taken out of the field.
    QString note() const;
    bool isSearching() const { return FSearch.has_value(); }

    // Test seam: the places looked at per step and the milliseconds of steps per turn of the
    // event loop (0: one step per turn), so that a test sees a search go on over many turns.
    void setPace(qsizetype sliceBytes, qint64 turnMs);

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeControls();
    void edFindEdited(const QString &text);
    void startSearch(qsizetype from, TDirection direction);
    void searchOn();
    void showResult();
    void cancelSearch();
    void setNote(const QString &note);

    TTextArea *FTextArea;
    // Made when the bar first shows.
    QLineEdit *edFind = nullptr;
    QToolButton *btFindPrevious = nullptr;
    QToolButton *btFindNext = nullptr;
    QToolButton *btFindClose = nullptr;
    QLabel *lbFindNote = nullptr;
    QByteArray FNeedle; // the field's text as the bytes of the document's table
    QString FRefused; // the note on characters taken out of the field, until the next edit
    std::optional<TSliceSearch> FSearch; // the search in progress
    QTimer FSearchTimer;
    qsizetype FSliceBytes;
    qint64 FTurnMs;
};
