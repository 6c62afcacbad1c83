// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QWidget;
class TFindBar;
class TTextArea;

// The find bar (paFind) under the text area and the window's keys that reach it: Ctrl+F
// opens it, F3 and Shift+F3 find the next and the previous match. The keys are in no menu.
class TFindCommands : public QObject
{
    Q_OBJECT

public:
    // Puts the bar, hidden, at the end of the layout of panel, and the keys on window.
    TFindCommands(QWidget *window, QWidget *panel, TTextArea *textArea);

private:
    TFindBar *FFindBar;
};
