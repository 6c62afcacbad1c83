// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class TDocument;
class TViewCommands;

// The encoding the document was read as, in the document's part of the status bar: "UTF-8"
// while it came from UTF-8 text art, nothing for its bytes as they are.
class TEncodingNote : public QObject
{
    Q_OBJECT

public:
    TEncodingNote(TDocument *document, TViewCommands *view);

private:
    void show();

    TDocument *FDocument;
    TViewCommands *FView;
};
