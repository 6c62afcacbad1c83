// SPDX-License-Identifier: GPL-3.0-or-later
#include "encodingnote.h"

#include "app/viewcommands.h"
#include "document/document.h"

TEncodingNote::TEncodingNote(TDocument *document, TViewCommands *view)
    : QObject(view), FDocument(document), FView(view)
{
    connect(FDocument, &TDocument::encodingChanged, this, &TEncodingNote::show);
}

void TEncodingNote::show()
{
    if (FDocument->encoding().utf8)
        FView->setEncoding(QStringLiteral("UTF-8"),
                           QStringLiteral("The file is UTF-8 text art: it shows as code page 437 "
                                          "and is saved as UTF-8 again."));
    else
        FView->setEncoding(QString(), QString());
}
