// SPDX-License-Identifier: GPL-3.0-or-later
#include "errorbox.h"

#include "dialogseams.h"
#include "platform/appinfo.h"

#include <QMessageBox>

// Runs a critical box through execMessageBox(), so a queued answer can replace it and its object
// name is recorded.
void showErrorBox(QWidget *parent, const QString &message)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle(), message, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("errorBox"));
    execMessageBox(box);
}
