// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QLabel;
class QStatusBar;
class TDocument;

// The word "UTF-8" at the right of the status bar (lbEncoding), beside the hints, not in
// their place, while the document came from UTF-8 text art. A window that never opens such a
// file shows the same status bar as before: the word is made when first needed.
class TEncodingNote : public QObject
{
    Q_OBJECT

public:
    TEncodingNote(QStatusBar *bar, TDocument *document);

private:
    void show();

    QStatusBar *FBar;
    TDocument *FDocument;
    QLabel *lbEncoding = nullptr;
};
