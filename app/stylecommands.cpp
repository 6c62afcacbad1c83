// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's color styles: the style file behind the style list, the drawing of the
// list's items, the chosen style on the text area, and inverting it.
#include "mKelvane.h"

#include "app/textarea/textarea.h"
#include "base/errors.h"
#include "platform/bytetext.h"
#include "platform/gui/errorbox.h"
#include "styles/gui/stylelist.h"

#include "ui_kelvane.h"

#include <QSet>
#include <QStringList>

// A first start in a settings folder writes the starter styles there. When it cannot (a
// write-protected folder), the styles are held in memory for this run, and the user is told
// once: a settings folder that cannot be written stays so, and the same message at every
// window would say nothing new.
void TKelvane::InstallStarterStyles()
{
    static QSet<QString> told; // the settings folders whose failure was shown in this run
    try {
        installStarterStyles(FFolders.programFolder);
    } catch (const TFileError &error) {
        FStyleStore.holdStarterStyles();
        if (told.contains(FFolders.programFolder))
            return;
        told.insert(FFolders.programFolder);
        showErrorBox(this,
                     error.message()
                         + QStringLiteral("\n\nThe program's starter styles are used for this "
                                          "session."));
    } catch (...) {
        showErrorBox(this, currentExceptionMessage()); // no starter styles at all
    }
}

void TKelvane::LoadStyles()
{
    FStyleStore.load();
    showStyles();
}

// Every change reloads the list (the store does that), then the window shows it again.
void TKelvane::SaveStyle(TColorStyle style)
{
    FStyleStore.save(style);
    showStyles();
}

void TKelvane::DeleteStyle(int index)
{
    FStyleStore.remove(index);
    showStyles();
}

void TKelvane::UndoStyleChange()
{
    FStyleStore.undo();
    showStyles();
}

// Fills the style list from the store's styles with the selection kept by position, then applies
// the selected style again.
void TKelvane::showStyles()
{
    const int remembered = ui->cbColorScheme->currentIndex();
    QStringList names;
    names.reserve(FStyleStore.styles().size());
    for (const TColorStyle &style : FStyleStore.styles())
        names << TByteText::toUnicode(style.Name);
    ui->cbColorScheme->clear();
    ui->cbColorScheme->addItems(names);
    ui->cbColorScheme->setCurrentIndex(
        TStyleStore::selectionAfterReload(remembered, int(names.size())));
    cbColorSchemeChange();
}

int TKelvane::selectedStyle() const
{
    return ui->cbColorScheme->currentIndex();
}

QColor TKelvane::appliedTextColor() const
{
    return ui->meNFOFile->textColor();
}

QColor TKelvane::appliedBackgroundColor() const
{
    return ui->meNFOFile->backgroundColor();
}

bool TKelvane::hasStyleBackup() const
{
    return FStyleStore.hasBackup();
}

void TKelvane::cbColorSchemeDrawItem(QPainter &canvas, int index, const QRect &rect, bool selected)
{
    if (index >= 0 && index < FStyleStore.styles().size())
        drawStyleItem(canvas, rect, ui->cbColorScheme->font(), FStyleStore.styles().at(index),
                      selected, ui->chkInvert->isChecked());
}

void TKelvane::cbColorSchemeChange()
{
    const int index = ui->cbColorScheme->currentIndex();
    if (index < 0 || index >= FStyleStore.styles().size())
        return;
    const TColorStyle &style = FStyleStore.styles().at(index);
    const bool inverted = ui->chkInvert->isChecked();
    ui->meNFOFile->setTextColor(colorFromValue(inverted ? style.Background : style.Foreground));
    ui->meNFOFile->setBackgroundColor(
        colorFromValue(inverted ? style.Foreground : style.Background));
}

void TKelvane::chkbInvertClick()
{
    ui->cbColorScheme->repaint();
    cbColorSchemeChange();
}
