// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TColorEditor;
}

// The style editor: shown modally from the style bar, hidden afterwards.
class TColorEditor : public QDialog
{
    Q_OBJECT

public:
    explicit TColorEditor(QWidget *parent = nullptr);
    ~TColorEditor() override;

private:
    std::unique_ptr<Ui::TColorEditor> ui;
};
