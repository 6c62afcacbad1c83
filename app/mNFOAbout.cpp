// SPDX-License-Identifier: GPL-3.0-or-later
#include "mNFOAbout.h"

#include "platform/appinfo.h"
#include "widgets/kelvanestyle.h"
#include "widgets/toolbarimages.h"

#include "ui_nfoabout.h"

#include <QPixmap>
#include <QScreen>
#include <QUrl>

namespace {

const QSize kLogoSize(137, 145);

} // namespace

TNFOAbout::TNFOAbout(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TNFOAbout>())
{
    // Set before the controls are made, which take it as they are made.
    setFont(msSansSerifFont());
    ui->setupUi(this);
    setFixedSize(312, 213);
    setSizeGripEnabled(false);

    ui->imNFOAbout->setPixmap(logo());
    // Room for the longest line beside the frame, in the desktop's wider substitutes for
    // the dialog font too.
    ui->fmeNFOAbout->document()->setDocumentMargin(2);
    ui->fmeNFOAbout->setLines(memoLines(), Qt::AlignRight | Qt::AlignAbsolute);
    connect(ui->btOK, &QPushButton::clicked, this, &QDialog::accept);
}

TNFOAbout::~TNFOAbout() = default;

QStringList TNFOAbout::memoLines()
{
    return {
        applicationTitle(),
        QString(),
        QStringLiteral("\u00A9 2025 Tamsin Orrell"),
        QString(),
        QStringLiteral("Published by Ostreva"),
        QString(),
        // The host alone: with its scheme it is wider than the memo.
        QUrl(webSiteAddress()).host(),
        QString(),
        supportMailAddress(),
    };
}

QPixmap TNFOAbout::logo()
{
    QImage image = builtPicture(QStringLiteral("nfoabout"), kLogoSize);
    if (image.isNull())
        return QPixmap();
    image = image.convertToFormat(QImage::Format_ARGB32);
    // The color of the bottom-left pixel is the transparent one, as a bitmap drawn
    // transparent has it.
    const QRgb transparent = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            line[x] = line[x] == transparent ? qRgba(0, 0, 0, 0) : (line[x] | 0xFF000000u);
        }
    }
    return QPixmap::fromImage(image);
}

void TNFOAbout::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the desktop every time, not over the main window.
    const QWidget *owner = parentWidget() ? parentWidget()->window() : this;
    if (const QScreen *desktop = owner->screen() ? owner->screen() : screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(desktop->availableGeometry().center());
        move(frame.topLeft());
    }
    ui->btOK->setFocus(Qt::ActiveWindowFocusReason);
}
