// SPDX-License-Identifier: GPL-3.0-or-later
#include "undohistory.h"

// Keeps the edits in one list split at FDone: record() cuts off the steps behind it, then extends
// the last step or appends one. undo() and redo() move FDone by one and hand out the step it
// passed, leaving the text to the caller. Both also end joining, so the next edit starts a new
// step.
void TUndoHistory::record(qsizetype position, const QByteArray &removed, const QByteArray &inserted,
                          TKind kind)
{
    // Must come before the join test, so that back() is the last step still done.
    FSteps.resize(FDone);
    if (FJoinable && kind == FLastKind && !FSteps.empty()) {
        TStep &last = FSteps.back();
        switch (kind) {
        case TKind::Typing:
            if (removed.isEmpty() && position == last.position + last.inserted.size()) {
                last.inserted += inserted;
                return;
            }
            break;
        case TKind::Backspace:
            if (inserted.isEmpty() && last.inserted.isEmpty()
                && position + removed.size() == last.position) {
                // Backspace runs leftward: after "c" removed at 5, "b" removed at 4 (4 + 1 == 5)
                // gives "bc" at 4.
                last.removed.prepend(removed);
                last.position = position;
                return;
            }
            break;
        case TKind::Delete:
            if (inserted.isEmpty() && last.inserted.isEmpty() && position == last.position) {
                last.removed += removed;
                return;
            }
            break;
        case TKind::Other:
            break;
        }
    }
    FSteps.push_back(TStep {position, removed, inserted});
    FDone = FSteps.size();
    FLastKind = kind;
    FJoinable = kind != TKind::Other;
}

const TUndoHistory::TStep &TUndoHistory::undo()
{
    Q_ASSERT(canUndo());
    FJoinable = false;
    // The reference points into FSteps, so use it before the next record() or clear().
    return FSteps[--FDone];
}

const TUndoHistory::TStep &TUndoHistory::redo()
{
    Q_ASSERT(canRedo());
    FJoinable = false;
    return FSteps[FDone++];
}

void TUndoHistory::clear()
{
    FSteps.clear();
    FDone = 0;
    FJoinable = false;
}
