// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TNFOAbout;
}

// The About dialog: shown modally from the Help menu, hidden afterwards.
class TNFOAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TNFOAbout(QWidget *parent = nullptr);
    ~TNFOAbout() override;

private:
    std::unique_ptr<Ui::TNFOAbout> ui;
};
