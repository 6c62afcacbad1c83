// SPDX-License-Identifier: GPL-3.0-or-later
#include "mNFOProperties.h"

#include "widgets/kelvanestyle.h"

#include "ui_nfoproperties.h"

#include <QPushButton>

TNFOProperties::TNFOProperties(const std::optional<TSauceRecord> &record, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TNFOProperties>())
{
    // Set before the controls are made, which take it as they are made.
    setFont(msSansSerifFont());
    ui->setupUi(this);
    connect(ui->bbProperties, &QDialogButtonBox::accepted, this, &QDialog::accept);
    ui->lbNoRecord->setVisible(!record);
    ui->paRecord->setVisible(record.has_value());
    // Without a record, only as high as the note needs.
    if (!record)
        resize(width(), sizeHint().height());
    if (record) {
        ui->edTitle->setText(record->title());
        ui->edAuthor->setText(record->author());
        ui->edGroup->setText(record->group());
        ui->edDate->setText(shownDate(*record));
        ui->edWidth->setText(record->width() > 0 ? QString::number(record->width()) : QString());
        ui->meComments->setPlainText(record->comments().join(QLatin1Char('\n')));
        // Long fields start at their beginning.
        for (QLineEdit *field : {ui->edTitle, ui->edAuthor, ui->edGroup})
            field->setCursorPosition(0);
    }
    ui->bbProperties->button(QDialogButtonBox::Ok)->setFocus();
}

TNFOProperties::~TNFOProperties() = default;

QString TNFOProperties::shownDate(const TSauceRecord &record)
{
    const QDate date = record.date();
    return date.isValid() ? date.toString(Qt::ISODate) : record.dateText();
}
