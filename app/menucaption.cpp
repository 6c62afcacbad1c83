// SPDX-License-Identifier: GPL-3.0-or-later
#include "menucaption.h"

#include "settings/shortencaption.h"

#include <QFontMetrics>
#include <QWidget>

void ShortenCaption(const QWidget &window, QChar separator, int limit, QString &caption)
{
    // Measured as one line in the window's font; "&" counts as an ordinary character.
    const QFontMetrics metrics(window.font(), &window);
    ShortenCaption(separator, limit, caption,
                   [&metrics](const QString &text) { return metrics.horizontalAdvance(text); });
}
