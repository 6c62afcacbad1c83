// SPDX-License-Identifier: GPL-3.0-or-later
#include "encodingnote.h"

#include "document/document.h"

#include <QLabel>
#include <QStatusBar>

TEncodingNote::TEncodingNote(QStatusBar *bar, TDocument *document)
    : QObject(bar), FBar(bar), FDocument(document)
{
    connect(FDocument, &TDocument::encodingChanged, this, &TEncodingNote::show);
}

void TEncodingNote::show()
{
    const bool utf8 = FDocument->encoding().utf8;
    if (!lbEncoding) {
        if (!utf8)
            return;
        lbEncoding = new QLabel(QStringLiteral("UTF-8"), FBar);
        lbEncoding->setObjectName(QStringLiteral("lbEncoding"));
        lbEncoding->setToolTip(QStringLiteral("Saved as UTF-8"));
        lbEncoding->setStatusTip(
            QStringLiteral("The file is UTF-8 text art: it shows as code page 437 and is saved "
                           "as UTF-8 again."));
        FBar->addPermanentWidget(lbEncoding);
    }
    lbEncoding->setVisible(utf8);
}
