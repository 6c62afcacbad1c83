// SPDX-License-Identifier: GPL-3.0-or-later
#include "shortencaption.h"

#include <QList>

void ShortenCaption(QChar separator, int limit, QString &caption,
                    const std::function<int(const QString &)> &textWidth)
{
    QList<qsizetype> positions; // every separator of the caption as given, left to right
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == separator)
            positions.append(i);
    }
    const qsizetype tailLength = positions.isEmpty() ? 0 : caption.size() - positions.last();

    // Every step cuts left of all earlier changes, so the positions found at first stay valid.
    for (qsizetype k = positions.size();; --k) {
        if (textWidth(caption) <= limit || k <= 1)
            return;
        const qsizetype kept = positions.at(k - 2) + 1; // up to and including that separator
        caption = caption.first(kept) + QStringLiteral("...") + caption.last(tailLength);
    }
}
