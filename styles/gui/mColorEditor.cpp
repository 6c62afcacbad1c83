// SPDX-License-Identifier: GPL-3.0-or-later
#include "mColorEditor.h"

#include "displayfont/nfofont.h"
#include "platform/appinfo.h"
#include "platform/bytetext.h"
#include "platform/gui/dialogseams.h"
#include "platform/gui/errorbox.h"
#include "styles/gui/stylehost.h"
#include "styles/gui/stylelist.h"
#include "widgets/kelvanestyle.h"
#include "widgets/toolbarimages.h"

#include "ui_coloreditor.h"

#include <QApplication>
#include <QColorDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QValidator>
#include <qpa/qplatformdialoghelper.h>

#include <algorithm>
#include <utility>

namespace {

// Refuses (with a beep) text that holds a character without a code page 437 byte: a style
// name is stored as bytes.
class TByteTextValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &) const override
    {
        qsizetype skipped = 0;
        TByteText::fromUnicode(input, &skipped);
        if (skipped == 0)
            return Acceptable;
        QApplication::beep();
        return Invalid;
    }
};

// The name without the spaces (and control characters) that fill it up in the list.
QByteArray trimmedName(const QByteArray &name)
{
    qsizetype start = 0;
    qsizetype end = name.size();
    while (start < end && uchar(name.at(start)) <= 32)
        ++start;
    while (end > start && uchar(name.at(end - 1)) <= 32)
        --end;
    return name.mid(start, end - start);
}

// The note was laid out for a narrower dialog font than the desktop may give: its text is
// made smaller until all of it fits its box.
void shrinkToFit(QLabel *label)
{
    constexpr int SmallestSize = 8;
    QFont font = label->font();
    int size = QFontInfo(font).pixelSize();
    while (label->heightForWidth(label->width()) > label->height() && size > SmallestSize) {
        font.setPixelSize(--size);
        label->setFont(font);
    }
}

} // namespace

TColorEditor::TColorEditor(TStyleHost &host, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::TColorEditor>()), FHost(host)
{
    FCustomColors.fill(qRgb(255, 255, 255), QColorDialog::customCount());
    for (qsizetype slot = 0; slot < qsizetype(std::size(CustomColors)); ++slot)
        FCustomColors[slot] = colorFromValue(CustomColors[slot]).rgb();
    setFont(msSansSerifFont());
    ui->setupUi(this);
    setFixedSize(609, 281);
    setWindowIcon(editorPicture(TEditorPicture::Icon));
    ui->sbtAddStyle->setIcon(editorPicture(TEditorPicture::AddStyle));
    ui->sbtDeleteStyle->setIcon(editorPicture(TEditorPicture::DeleteStyle));
    ui->sbtRestoreText->setIcon(editorPicture(TEditorPicture::RestoreText));
    ui->sbtUndo->setIcon(editorPicture(TEditorPicture::Undo));
    ui->sbtChangeColors->setIcon(editorPicture(TEditorPicture::ChangeColors));
    ui->imWarning->setPixmap(editorPicture(TEditorPicture::Warning).pixmap(16, 16));
    // Labels without a size of their own are as large as their text.
    for (QLabel *label : {ui->lbRFG, ui->lbGFG, ui->lbBFG, ui->lbRBG, ui->lbGBG, ui->lbBBG,
                          ui->lbListOfStyles, ui->lbNote})
        label->adjustSize();
    shrinkToFit(ui->lbChanges);
    QFont preview = ui->mePreview->font();
    preview.setPixelSize(12);
    ui->mePreview->setFont(preview);
    ui->edName->setValidator(new TByteTextValidator(ui->edName));
    ui->cbColorScheme->setDrawItem(
        [this](QPainter &canvas, int index, const QRect &rect, bool selected) {
            cbColorSchemeDrawItem(canvas, index, rect, selected);
        });
    connectHandlers();
    FormCreate();
}

TColorEditor::~TColorEditor() = default;

void TColorEditor::connectHandlers()
{
    connect(ui->cbColorScheme, &QComboBox::activated, this,
            guardedSlot(this, &TColorEditor::cbColorSchemeChange));
    for (TFlatSpinEdit *edit : {ui->fssedRFG, ui->fssedGFG, ui->fssedBFG})
        connect(edit, &QSpinBox::textChanged, this,
                guardedSlot(this, &TColorEditor::fssedFGChange));
    for (TFlatSpinEdit *edit : {ui->fssedRBG, ui->fssedGBG, ui->fssedBBG})
        connect(edit, &QSpinBox::textChanged, this,
                guardedSlot(this, &TColorEditor::fssedBGChange));
    connect(ui->shForeground, &TColorShape::mouseDown, this,
            guardedSlot(this, &TColorEditor::shForegroundMouseDown));
    connect(ui->shBackground, &TColorShape::mouseDown, this,
            guardedSlot(this, &TColorEditor::shBackgroundMouseDown));
    connect(ui->sbtChangeColors, &QToolButton::clicked, this,
            guardedSlot(this, &TColorEditor::sbtChangeColorsClick));
    connect(ui->sbtRestoreText, &QToolButton::clicked, this,
            guardedSlot(this, &TColorEditor::sbtRestoreTextClick));
    connect(ui->sbtAddStyle, &QToolButton::clicked, this,
            guardedSlot(this, &TColorEditor::sbtAddStyleClick));
    connect(ui->sbtDeleteStyle, &QToolButton::clicked, this,
            guardedSlot(this, &TColorEditor::sbtDeleteStyleClick));
    connect(ui->sbtUndo, &QToolButton::clicked, this,
            guardedSlot(this, &TColorEditor::sbtUndoClick));
    // Back only closes the dialog: everything was written when its button was clicked.
    connect(ui->btBack, &QPushButton::clicked, this, &QDialog::accept);
}

// Qt's own dialog, so that the custom colors apply; made when first needed.
//
// Qt keeps the custom colors of its color dialogs in one table for the program, and writes
// the table into the user's Qt-wide settings file (QtProject.conf, shared by every Qt program)
// when a color dialog goes, once a custom color was set through QColorDialog::setCustomColor,
// which its "Add to Custom Colors" button calls too. The custom colors here are the run's
// alone: the table is filled directly, which marks nothing for writing, and the button is
// rewired to do the same.
QColorDialog *TColorEditor::colorDialog()
{
    if (!cdiagColors) {
        cdiagColors = new QColorDialog(this);
        cdiagColors->setObjectName(QStringLiteral("cdiagColors"));
        cdiagColors->setOption(QColorDialog::DontUseNativeDialog);
        const QList<QPushButton *> buttons = cdiagColors->findChildren<QPushButton *>();
        for (QPushButton *button : buttons)
            if (disconnect(button, SIGNAL(clicked()), cdiagColors, SLOT(_q_addCustom())))
                connect(button, &QPushButton::clicked, this, &TColorEditor::addCustomColor);
        // The slot the next added color takes is the one the user last went to in the
        // custom colors (by click or arrow keys), as in Qt's own handling.
        const QList<QWidget *> widgets = cdiagColors->findChildren<QWidget *>();
        for (QWidget *widget : widgets) {
            if (widget->metaObject()->indexOfSignal("currentChanged(int,int)") < 0)
                continue;
            if (disconnect(widget, SIGNAL(currentChanged(int, int)), cdiagColors,
                           SLOT(_q_nextCustom(int, int)))) {
                connect(widget, SIGNAL(currentChanged(int, int)), this,
                        SLOT(customColorReached(int, int)));
                FCustomWell = widget;
            }
        }
    }
    return cdiagColors;
}

// The color dialog, opened on the initial color with the run's custom colors; they keep
// what the user changed there when the dialog is confirmed. Returns the chosen color, or an
// invalid QColor when cancelled.
QColor TColorEditor::pickColor(const QColor &initial)
{
    QColorDialog *dialog = colorDialog();
    QRgb *shared = QColorDialogOptions::customColors();
    std::copy(FCustomColors.cbegin(), FCustomColors.cend(), shared);
    if (FCustomWell)
        FCustomWell->update();
    const QColor chosen = execColorDialog(*dialog, initial);
    if (chosen.isValid())
        std::copy(shared, shared + FCustomColors.size(), FCustomColors.begin());
    return chosen;
}

// "Add to Custom Colors": the dialog's current color into the next slot.
void TColorEditor::addCustomColor()
{
    QColorDialogOptions::customColors()[FNextCustom] = cdiagColors->currentColor().rgb();
    FNextCustom = (FNextCustom + 1) % int(FCustomColors.size());
    if (FCustomWell)
        FCustomWell->update();
}

// The custom colors are two rows of eight, numbered down each column first.
void TColorEditor::customColorReached(int row, int column)
{
    if (row >= 0 && column >= 0)
        FNextCustom = (row + 2 * column) % int(FCustomColors.size());
}

void TColorEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Centred on the desktop, not on the main window.
    const QScreen *desktop = parentWidget() ? parentWidget()->screen() : screen();
    move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frameGeometry().size(),
                             desktop->availableGeometry())
             .topLeft());
    guarded(this, [this] { FormShow(); });
}

void TColorEditor::FormCreate()
{
    for (QWidget *widget :
         {static_cast<QWidget *>(ui->mePreview), static_cast<QWidget *>(ui->edName),
          static_cast<QWidget *>(ui->edLeft), static_cast<QWidget *>(ui->edRight)}) {
        QFont font = widget->font();
        font.setFamily(nfoFontFaceName());
        widget->setFont(font);
    }
    FUpdating = false;
}

// Starts from what the main window shows: its selected style's own (uninverted) colors and
// name, or, with no style selected, the text area's colors.
void TColorEditor::FormShow()
{
    ui->sbtUndo->setEnabled(FHost.hasStyleBackup());
    FForeground = colorValue(FHost.appliedTextColor());
    FBackground = colorValue(FHost.appliedBackgroundColor());
    RefreshStyleList();
    FillPreviewText();
    ApplyColor(0);
    ApplyColor(1);
}

void TColorEditor::RefreshStyleList()
{
    QStringList names;
    for (const TColorStyle &style : FHost.styles())
        names << TByteText::toUnicode(style.Name);
    ui->cbColorScheme->clear();
    ui->cbColorScheme->addItems(names);
    const int selected = FHost.selectedStyle();
    ui->cbColorScheme->setCurrentIndex(selected < names.size() ? selected : -1);
    cbColorSchemeChange();
}

void TColorEditor::cbColorSchemeChange()
{
    const int index = ui->cbColorScheme->currentIndex();
    const QList<TColorStyle> &styles = FHost.styles();
    if (index < 0 || index >= styles.size())
        return;
    const TColorStyle &style = styles.at(index);
    ui->edName->setText(TByteText::toUnicode(trimmedName(style.Name)));
    FForeground = style.Foreground;
    FBackground = style.Background;
    ApplyColor(0);
    ApplyColor(1);
}

// Like the main list, but never inverted: the editor edits the styles' own colors.
void TColorEditor::cbColorSchemeDrawItem(QPainter &canvas, int index, const QRect &rect,
                                         bool selected)
{
    const QList<TColorStyle> &styles = FHost.styles();
    if (index >= 0 && index < styles.size())
        drawStyleItem(canvas, rect, ui->cbColorScheme->font(), styles.at(index), selected, false);
}

// Shows the foreground (0) or the background (1) being edited everywhere it appears: the
// preview, the name and frame fields, its swatch and its three spin edits.
void TColorEditor::ApplyColor(int which)
{
    FUpdating = true;
    const auto done = qScopeGuard([this] { FUpdating = false; });
    if (which != 0 && which != 1)
        return;
    const QColor color = colorFromValue(which == 0 ? FForeground : FBackground);
    const QPalette::ColorRole role = which == 0 ? QPalette::Text : QPalette::Base;
    for (QWidget *widget :
         {static_cast<QWidget *>(ui->mePreview), static_cast<QWidget *>(ui->edName),
          static_cast<QWidget *>(ui->edLeft), static_cast<QWidget *>(ui->edRight)}) {
        QPalette palette = widget->palette();
        palette.setColor(role, color);
        widget->setPalette(palette);
    }
    (which == 0 ? ui->shForeground : ui->shBackground)->setBrushColor(color);
    (which == 0 ? ui->fssedRFG : ui->fssedRBG)->setValue(color.red());
    (which == 0 ? ui->fssedGFG : ui->fssedGBG)->setValue(color.green());
    (which == 0 ? ui->fssedBFG : ui->fssedBBG)->setValue(color.blue());
}

// The caption line, then every character from 32 to 255 in one line that the memo wraps.
void TColorEditor::FillPreviewText()
{
    QByteArray text
        = TByteText::fromUnicode(QStringLiteral("Color preview - Kelvane - ") + webSiteAddress());
    text += "\r\n";
    for (int code = 32; code <= 255; ++code)
        text += char(code);
    ui->mePreview->setPlainText(TByteText::toUnicode(text));
}

void TColorEditor::fssedFGChange()
{
    if (FUpdating)
        return;
    FForeground
        = colorValue(QColor(ui->fssedRFG->value(), ui->fssedGFG->value(), ui->fssedBFG->value()));
    ApplyColor(0);
}

void TColorEditor::fssedBGChange()
{
    if (FUpdating)
        return;
    FBackground
        = colorValue(QColor(ui->fssedRBG->value(), ui->fssedGBG->value(), ui->fssedBBG->value()));
    ApplyColor(1);
}

void TColorEditor::shForegroundMouseDown()
{
    const QColor chosen = pickColor(ui->shForeground->brushColor());
    if (!chosen.isValid())
        return;
    FForeground = colorValue(chosen);
    ApplyColor(0);
}

void TColorEditor::shBackgroundMouseDown()
{
    const QColor chosen = pickColor(ui->shBackground->brushColor());
    if (!chosen.isValid())
        return;
    FBackground = colorValue(chosen);
    ApplyColor(1);
}

void TColorEditor::sbtChangeColorsClick()
{
    std::swap(FForeground, FBackground);
    ApplyColor(0);
    ApplyColor(1);
}

void TColorEditor::sbtRestoreTextClick()
{
    FillPreviewText();
}

// The name as the name field shows it, at most 14 bytes; the store refuses a name it could
// not read back, with a message, before anything is written.
void TColorEditor::sbtAddStyleClick()
{
    TColorStyle style;
    style.Name = TByteText::fromUnicode(ui->edName->text()).left(StyleNameLength);
    style.Foreground = FForeground;
    style.Background = FBackground;
    FHost.SaveStyle(style);
    ui->sbtUndo->setEnabled(FHost.hasStyleBackup());
    RefreshStyleList();
}

// With no style selected there is nothing to delete, and nothing happens.
void TColorEditor::sbtDeleteStyleClick()
{
    const int index = ui->cbColorScheme->currentIndex();
    if (index < 0)
        return;
    FHost.DeleteStyle(index);
    ui->sbtUndo->setEnabled(FHost.hasStyleBackup());
    RefreshStyleList();
}

void TColorEditor::sbtUndoClick()
{
    FHost.UndoStyleChange();
    ui->sbtUndo->setEnabled(FHost.hasStyleBackup());
    RefreshStyleList();
}
