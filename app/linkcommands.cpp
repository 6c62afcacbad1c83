// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's link menu, character palette and web commands.
#include "mKelvane.h"

#include "app/linkopener.h"
#include "app/palette/charsetpalette.h"
#include "app/statushints.h"
#include "app/textarea/textarea.h"
#include "widgets/toolbarimages.h"
#include "document/document.h"
#include "links/linkscan.h"
#include "links/linkurl.h"
#include "platform/appinfo.h"
#include "platform/gui/errorbox.h"
#include "settings/shortencaption.h"

#include "ui_kelvane.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QStatusBar>
#include <QUrl>

namespace {

// The widest a link's caption is shortened to, in the window's font.
constexpr int kLinkCaptionWidth = 300;

// A link runs up to the next space or line break, so a file of one long line may make one
// of many MiB. Nothing longer than kMaxLinkUrlLength is ever opened, so the window keeps a
// byte more than that, which is refused just the same.
constexpr qsizetype kKeptLinkLength = kMaxLinkUrlLength + 1;

// The most characters of a link that its caption keeps once shortened: a link with a long
// last part (a query, a name without "/") would otherwise make the menu wider than the
// screen.
constexpr qsizetype kCaptionLinkLength = 100;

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
    FLinkCount = quint8(FLinks.size());
    BuildHyperlinkMenu();
}

// A new document has no links: the menu empties and its button is disabled.
void TKelvane::ForgetHyperlinks()
{
    FLinkCount = 0;
    FLinks.clear();
    BuildHyperlinkMenu();
}

void TKelvane::BuildHyperlinkMenu()
{
    qDeleteAll(FLinkItems); // each item leaves the menu as it goes
    FLinkItems.clear();

    for (int i = 0; i < FLinkCount; ++i) {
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
    ui->tbtHyperLinks->setEnabled(FLinkCount > 0);
}

// Through the checked path of app/linkopener.h, as a click on an address in the text.
void TKelvane::HyperlinkItemClick(QAction *item)
{
    const qsizetype index = pmHyperLinks->actions().indexOf(item);
    if (index < 0 || index >= FLinks.size())
        return;
    openDocumentLink(FLinks.at(index), *FHints);
}

void TKelvane::openAddress(const QUrl &url, const QString &shown)
{
    openWebAddress(url, shown, *FHints);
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
