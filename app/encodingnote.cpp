// SPDX-License-Identifier: GPL-3.0-or-later
#include "encodingnote.h"

#include "app/viewcommands.h"
#include "document/document.h"
#include "platform/textencoding.h"

// Puts the document's encoding into words for the view. A change of the encoding or of the repair
// state leads to show(), which reads the document afresh and passes one name and one hint to the
// view. Nothing is cached here, so the order of the two signals does not matter. The view is the
// QObject parent and deletes this object with itself.
TEncodingNote::TEncodingNote(TDocument *document, TViewCommands *view)
    : QObject(view), FDocument(document), FView(view)
{
    connect(FDocument, &TDocument::encodingChanged, this, &TEncodingNote::show);
    connect(FDocument, &TDocument::repairChanged, this, &TEncodingNote::show);
}

// "UTF-8" for code page 437 art read from UTF-8, as before; else the name of the table in use,
// and nothing for code page 437 bytes as they are.
void TEncodingNote::show()
{
    const TFileEncoding encoding = FDocument->encoding();
    const qsizetype withoutForm = FDocument->charactersWithoutForm();
    // The cases are ranked and each returns: characters without a form hide a repair note, and
    // both hide the plain encoding name.
    if (withoutForm > 0) {
        FView->setEncoding(
            QStringLiteral("UTF-8: %1 characters have no form here; shown as bytes")
                .arg(withoutForm),
            QStringLiteral("The file is UTF-8 that no table of this program holds: its bytes are "
                           "shown as they are."));
        return;
    }
    if (FDocument->misreadEncoding()) {
        FView->setEncoding(
            QStringLiteral("Code page 437 (repaired)"),
            QStringLiteral("The file is code page 437 art that was read as Windows-1252 and "
                           "saved as UTF-8: it shows repaired, and a save asks whether to write "
                           "the repaired bytes or keep the file's UTF-8."));
        return;
    }
    if (!encoding.utf8 && encoding.table == TTextEncoding::Cp437) {
        FView->setEncoding(QString(), QString());
        return;
    }
    QString name = encoding.utf8 ? QStringLiteral("UTF-8") : TEncodingText::name(encoding.table);
    // UTF-8 with code page 437 stays "UTF-8", UTF-8 with another table gets that table's name in
    // brackets, and plain bytes give the table's name alone.
    if (encoding.utf8 && encoding.table != TTextEncoding::Cp437)
        name += QStringLiteral(" (%1)").arg(TEncodingText::name(encoding.table));
    // The second text can use name as it is, because without UTF-8 it holds just the table's name.
    const QString hint = encoding.utf8
        ? QStringLiteral("The file is UTF-8 text art: it shows as %1 and is saved as UTF-8 again.")
              .arg(encoding.table == TTextEncoding::Cp437 ? QStringLiteral("code page 437")
                                                          : TEncodingText::name(encoding.table))
        : QStringLiteral("The file's bytes are shown as %1.").arg(name);
    FView->setEncoding(name, hint);
}
