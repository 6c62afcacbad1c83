// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "document/saucerecord.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui {
class TNFOProperties;
}

// File > Properties...: what the record at the end of the document's file says about the art
// (title, author, group, date, width and comment lines), read-only; without a record it says
// so. Made each time it is shown, from the document's record.
class TNFOProperties : public QDialog
{
    Q_OBJECT

public:
    explicit TNFOProperties(const std::optional<TSauceRecord> &record, QWidget *parent = nullptr);
    ~TNFOProperties() override;

    // The date as shown: the day in ISO form when the digits name one, else the digits.
    static QString shownDate(const TSauceRecord &record);

private:
    std::unique_ptr<Ui::TNFOProperties> ui;
};
