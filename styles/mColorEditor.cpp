// SPDX-License-Identifier: GPL-3.0-or-later
#include "mColorEditor.h"

#include "ui_coloreditor.h"

// Fills the dialog from its form, whose complete type the destructor here needs.
TColorEditor::TColorEditor(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TColorEditor>())
{
    ui->setupUi(this);
}

TColorEditor::~TColorEditor() = default;
