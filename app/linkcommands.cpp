// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's link menu, character palette and web commands.
#include "mKelvane.h"

#include "app/palette/charsetpalette.h"
#include "app/statushints.h"
#include "app/textarea/textarea.h"
#include "document/document.h"
#include "links/linkscan.h"
#include "links/linkurl.h"
#include "platform/appinfo.h"
#include "platform/bytetext.h"
#include "platform/gui/desktopurl.h"
#include "platform/gui/errorbox.h"
#include "settings/shortencaption.h"
#include "widgets/toolbarimages.h"

#include "ui_kelvane.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QStatusBar>
#include <QUrl>

#include <optional>

namespace {

// The widest a link's caption is shortened to, in the window's font.
constexpr int kLinkCaptionWidth = 300;

// A link runs up to the next space or line break, so a file of one long line may make one
// of many MiB. Nothing longer than kMaxLinkUrlLength is ever opened, so the window keeps a
// byte more than that, which is refused just the same.
constexpr qsizetype kKeptLinkLength = kMaxLinkUrlLength + 1;

// The most characters of a link that the status bar shows; no status bar is wide enough for
// more.
constexpr qsizetype kShownLinkLength = 256;

// The most characters of a link that its caption keeps once shortened: a link with a long
// last part (a query, a name without "/") would otherwise make the menu wider than the
// screen.
constexpr qsizetype kCaptionLinkLength = 100;

// A link as the reader sees it in a caption or in the status bar. A tab shows as a space: in
// a menu caption, Qt would take what follows a tab for the shortcut.
QString shownLink(const QByteArray &link)
{
    QString text
        = TByteText::toUnicode(QByteArrayView(link).first(qMin(link.size(), kShownLinkLength)));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    if (link.size() > kShownLinkLength)
        text += QStringLiteral("...");
    return text;
}

} // namespace

void TKelvane::ScanHyperlinks()
{
    // The text shares the document's bytes; the scan reads from its end, stops at the ninth
    // address and copies nothing.
    const QByteArray text = FDocument->text();
    const QList<QByteArrayView> found = scanHyperlinkViews(text);
    FLinks.clear();
    for (const QByteArrayView link : found)
        FLinks.append(link.first(qMin(link.size(), kKeptLinkLength)).toByteArray());
    BuildHyperlinkMenu();
}

// A new document has no links: the menu empties and its button is disabled.
void TKelvane::ForgetHyperlinks()
{
    FLinks.clear();
    BuildHyperlinkMenu();
}

void TKelvane::BuildHyperlinkMenu()
{
    qDeleteAll(FLinkItems); // each item leaves the menu as it goes
    FLinkItems.clear();

    for (qsizetype i = 0; i < FLinks.size(); ++i) {
        const QString link = shownLink(FLinks.at(i));
        const QString accelerator = QStringLiteral("&%1 ").arg(i);
        QString caption = accelerator + link;
        ShortenCaption(QLatin1Char('/'), kLinkCaptionWidth, caption);
        // The shortening keeps everything up to the first "/", so the accelerator is still
        // in front. What is still too long is cut at its end, and an "&" of the link itself
        // is doubled so that it shows as itself.
        QString shown = caption.mid(accelerator.size());
        if (shown.size() > kCaptionLinkLength)
            shown = shown.left(kCaptionLinkLength) + QStringLiteral("...");
        caption = accelerator + shown.replace(QLatin1Char('&'), QStringLiteral("&&"));

        auto *item = new QAction(ilToolbar(tiGlobe), caption, pmHyperLinks);
        item->setStatusTip(QStringLiteral("Visit: ") + link);
        connect(item, &QAction::triggered, this,
                [this, item] { guarded(this, [&] { HyperlinkItemClick(item); }); });
        FLinkItems.append(item);
    }

    pmHyperLinks->clear();
    pmHyperLinks->addActions(FLinkItems);
    ui->tbtHyperLinks->setEnabled(!FLinks.isEmpty());
}

// Only a well-formed http or https address reaches the desktop: the document may come from
// anywhere, and one click opens its link. Anything else is refused with a word in the
// status bar instead of being handed on.
void TKelvane::HyperlinkItemClick(QAction *item)
{
    const qsizetype index = pmHyperLinks->actions().indexOf(item);
    if (index < 0 || index >= FLinks.size())
        return;
    const QByteArray &link = FLinks.at(index);
    if (const std::optional<QUrl> url = linkUrl(link)) {
        openAddress(*url, shownLink(link));
        return;
    }
    // Said once the menu has closed, so that the hint under the mouse does not cover it.
    FHints->showMessage(QStringLiteral("This address cannot be opened: ") + shownLink(link));
}

// Hands the address to the desktop; when the desktop cannot open it (no browser is set up),
// the status bar says so as it says a refusal.
void TKelvane::openAddress(const QUrl &url, const QString &shown)
{
    if (!openInDesktop(url))
        FHints->showMessage(QStringLiteral("No web browser could be started for this address: ")
                            + shown);
}

// Puts the chosen character in place of the selection, unless the text is read-only; then
// nothing happens at all.
void TKelvane::pmiCharsetClick(uchar code)
{
    if (ui->tbtToggleReadOnly->isChecked())
        return;
    ui->meNFOFile->replaceSelection(QByteArray(1, char(code)));
}

void TKelvane::mmiVisitHPClick()
{
    openAddress(QUrl(homePageAddress()), homePageAddress());
}

void TKelvane::mmiOnTheWebClick()
{
    openAddress(QUrl(programPageAddress()), programPageAddress());
}

void TKelvane::mmiVisitSponsorClick()
{
    openAddress(QUrl(sponsorPageAddress()), sponsorPageAddress());
}
