// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TNFOAbout;
}

// The About dialog: the program's title, rights, publisher and contact lines beside the logo.
// Made once and shown modally from the Help menu each time; it opens centred on the desktop
// with the focus on its OK button. Fixed in size, with only a close box in its title bar.
class TNFOAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TNFOAbout(QWidget *parent = nullptr);
    ~TNFOAbout() override;

    // The nine lines of the memo fmeNFOAbout; every second one is empty.
    static QStringList memoLines();
    // The logo as shown: drawn at build time on silver, its transparent color, whose pixels
    // are left out so that the dialog's face shows through them.
    static QPixmap logo();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TNFOAbout> ui;
};
