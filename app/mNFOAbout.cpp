// SPDX-License-Identifier: GPL-3.0-or-later
#include "mNFOAbout.h"

#include "ui_nfoabout.h"

TNFOAbout::TNFOAbout(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TNFOAbout>())
{
    ui->setupUi(this);
}

TNFOAbout::~TNFOAbout() = default;
