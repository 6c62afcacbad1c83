// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QDialog>
#include <QList>

#include <memory>

class QColorDialog;
class QPainter;
class TStyleHost;

namespace Ui {
class TColorEditor;
}

// The style editor: shown modally from the style bar, hidden afterwards. The user picks a
// style, changes its two colors (by red, green and blue values, a color dialog or a swap),
// names it, and adds or replaces it; or deletes the selected style, or undoes the last change.
// The dialog keeps no styles of its own: it shows the host's (the main window's) and changes
// them only through the host's store operations, each of which shows in the main window at
// once. What is being edited lives in the dialog until it is added.
class TColorEditor : public QDialog
{
    Q_OBJECT

public:
    // The six custom colors the color dialog offers, in its first slots (0x00BBGGRR).
    static constexpr int CustomColors[]
        = {0x00966432, 0x00C8B48C, 0x003C5050, 0x008296A0, 0x00375A37, 0x0096C8B4};

    TColorEditor(TStyleHost &host, QWidget *parent = nullptr);
    ~TColorEditor() override;

    // The colors being edited, 0x00BBGGRR, as the swatches show them; for tests.
    qint32 foreground() const { return FForeground; }
    qint32 background() const { return FBackground; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void connectHandlers();
    QColorDialog *colorDialog();
    QColor pickColor(const QColor &initial);
    void addCustomColor();

    void FormCreate();
    void FormShow();
    void RefreshStyleList();
    void cbColorSchemeChange();
    void cbColorSchemeDrawItem(QPainter &canvas, int index, const QRect &rect, bool selected);
    void ApplyColor(int which);
    void FillPreviewText();
    void fssedFGChange();
    void fssedBGChange();
    void shForegroundMouseDown();
    void shBackgroundMouseDown();
    void sbtChangeColorsClick();
    void sbtRestoreTextClick();
    void sbtAddStyleClick();
    void sbtDeleteStyleClick();
    void sbtUndoClick();

private slots:
    void customColorReached(int row, int column);

private:
    std::unique_ptr<Ui::TColorEditor> ui;
    TStyleHost &FHost;
    QColorDialog *cdiagColors = nullptr; // made when first needed
    // The custom colors of the color dialog for this run, kept here only: the six of the
    // program first, the other slots white.
    QList<QRgb> FCustomColors;
    int FNextCustom = 0; // the slot "Add to Custom Colors" fills next
    QWidget *FCustomWell = nullptr; // the dialog's custom colors
    bool FUpdating = false; // set while ApplyColor fills the controls
    qint32 FForeground = 0;
    qint32 FBackground = 0;
};
