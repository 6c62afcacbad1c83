// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <vector>

// The steps the user can take back and do again. A step says that at position the bytes
// removed were replaced by the bytes inserted. Typing, and runs of Backspace or Delete, join
// the step before them while the caret has not been moved elsewhere, so one Undo takes back
// a typed word or a run of deletions, not one key.
class TUndoHistory
{
public:
    enum class TKind {
        Other, // never joins a step (paste, cut, an edit replacing a selection by Delete, ...)
        Typing, // joins typing that ended right where it starts
        Backspace, // joins Backspace deletions that began right where it ends
        Delete, // joins Delete deletions at the same position
    };

    struct TStep
    {
        qsizetype position = 0;
        QByteArray removed;
        QByteArray inserted;
    };

    // Records an edit; the steps that could be done again are dropped.
    void record(qsizetype position, const QByteArray &removed, const QByteArray &inserted,
                TKind kind);
    // The next edit starts a step of its own (the caret moved, the text was saved, ...).
    void breakJoining() { FJoinable = false; }

    bool canUndo() const { return FDone > 0; }
    bool canRedo() const { return FDone < FSteps.size(); }
    // The step to take back: the caller puts removed in place of inserted at position.
    const TStep &undo();
    // The step to do again: the caller puts inserted in place of removed at position.
    const TStep &redo();
    void clear();

private:
    std::vector<TStep> FSteps;
    std::size_t FDone = 0; // steps [0, FDone) are done; the rest can be done again
    TKind FLastKind = TKind::Other;
    bool FJoinable = false;
};
