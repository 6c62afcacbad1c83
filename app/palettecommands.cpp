// SPDX-License-Identifier: GPL-3.0-or-later
#include "palettecommands.h"

#include "app/palette/charsetpalette.h"
#include "app/textarea/textarea.h"
#include "document/document.h"

#include <QAction>
#include <QStatusBar>

TPaletteCommands::TPaletteCommands(QWidget *window, QToolButton *button, QStatusBar *bar,
                                   TTextArea *textArea, const QAction *readOnly)
    : QObject(window), pmCharset(new TCharsetPalette(window)), FTextArea(textArea),
      tbtToggleReadOnly(readOnly)
{
    pmCharset->attachTo(button);
    // The items show the characters of the document's table.
    pmCharset->setTable(textArea->table());
    connect(textArea->document(), &TDocument::encodingChanged, pmCharset,
            [this] { pmCharset->setTable(FTextArea->table()); });
    // The status hints put back the hint under the mouse when the palette closes.
    connect(pmCharset, &TCharsetPalette::highlighted, bar,
            [bar](const QString &hint) { bar->showMessage(hint); });
}

void TPaletteCommands::put(uchar code)
{
    if (tbtToggleReadOnly->isChecked())
        return;
    FTextArea->replaceSelection(QByteArray(1, char(code)));
}
