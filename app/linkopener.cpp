// SPDX-License-Identifier: GPL-3.0-or-later
#include "linkopener.h"

#include "app/statushints.h"
#include "links/linkurl.h"
#include "platform/bytetext.h"
#include "platform/gui/desktopurl.h"

#include <QUrl>

#include <optional>

namespace {

// The most characters of a link that the status bar shows; no status bar is wide enough for
// more.
constexpr qsizetype kShownLinkLength = 256;

} // namespace

QString shownLink(const QByteArray &link)
{
    QString text
        = TByteText::toUnicode(QByteArrayView(link).first(qMin(link.size(), kShownLinkLength)));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    if (link.size() > kShownLinkLength)
        text += QStringLiteral("...");
    return text;
}

void openDocumentLink(const QByteArray &link, TStatusHints &hints)
{
    if (const std::optional<QUrl> url = linkUrl(link)) {
        openWebAddress(*url, shownLink(link), hints);
        return;
    }
    // Said through the hints, so that the hint under the mouse (of a closing menu) does not
    // cover it.
    hints.showMessage(QStringLiteral("This address cannot be opened: ") + shownLink(link));
}

void openWebAddress(const QUrl &url, const QString &shown, TStatusHints &hints)
{
    if (!openInDesktop(url))
        hints.showMessage(QStringLiteral("No web browser could be started for this address: ")
                          + shown);
}
