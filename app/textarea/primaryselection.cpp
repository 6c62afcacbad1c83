// SPDX-License-Identifier: GPL-3.0-or-later
#include "primaryselection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

// Forwards each query and offer to the application's clipboard in its Selection mode and keeps no
// state, so the QGuiApplication must exist before the first call.
TPrimarySelection::~TPrimarySelection() = default;

bool TPrimarySelection::isSupported() const
{
    return QGuiApplication::clipboard()->supportsSelection();
}

QString TPrimarySelection::text() const
{
    return QGuiApplication::clipboard()->text(QClipboard::Selection);
}

void TPrimarySelection::setMimeData(QMimeData *data)
{
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Selection);
}
