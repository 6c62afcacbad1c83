// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>

class QWidget;

// Shortens a menu caption until it fits limit pixels in the window's font (settings/
// shortencaption.h says how).
void ShortenCaption(const QWidget &window, QChar separator, int limit, QString &caption);
