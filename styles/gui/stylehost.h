// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "styles/colorstyle.h"

#include <QColor>
#include <QList>

// What the style editor works on: the main window's styles, its style list's selection, the
// colors of its text area and the three changes of the style file. The main window is the
// one host; tests may stand in for it.
class TStyleHost
{
public:
    // The styles of the main style list, item by item (FStyles).
    virtual const QList<TColorStyle> &styles() const = 0;
    // The item selected in the main style list, -1 when none is.
    virtual int selectedStyle() const = 0;
    // The colors the text area shows now: the selected style's, inverted while invert is on.
    virtual QColor appliedTextColor() const = 0;
    virtual QColor appliedBackgroundColor() const = 0;
    // Whether the last change of the style file can be undone.
    virtual bool hasStyleBackup() const = 0;

    // Each rewrites the style file and, when it returns, styles() and the main list are
    // reloaded (the selection kept by position) and the selected style is applied again.
    // A change that cannot be written throws and leaves files and lists as they were.
    virtual void SaveStyle(TColorStyle style) = 0;
    virtual void DeleteStyle(int index) = 0;
    virtual void UndoStyleChange() = 0;

protected:
    ~TStyleHost() = default;
};
