// SPDX-License-Identifier: GPL-3.0-or-later
#include "linkmenu.h"

#include "app/linkopener.h"
#include "app/menucaption.h"
#include "app/statushints.h"
#include "links/linkscan.h"
#include "links/linkurl.h"
#include "widgets/toolbarimages.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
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

TLinkMenu::TLinkMenu(QWidget *window, QAction *action, QToolButton *button, TStatusHints *hints)
    : QObject(window), FWindow(window), tbtHyperLinks(action), FHints(hints)
{
    pmHyperLinks = new QMenu(window);
    pmHyperLinks->setObjectName(QStringLiteral("pmHyperLinks"));
    pmHyperLinks->setSeparatorsCollapsible(false);
    button->setMenu(pmHyperLinks);
    button->setPopupMode(QToolButton::InstantPopup);
}

void TLinkMenu::scan(const QByteArray &text)
{
    // The text shares the document's bytes; the scan reads from its end, stops at the ninth
    // address and copies nothing.
    const QList<QByteArrayView> found = scanHyperlinkViews(text);
    FLinks.clear();
    for (const QByteArrayView link : found)
        FLinks.append(link.first(qMin(link.size(), kKeptLinkLength)).toByteArray());
    build();
}

void TLinkMenu::forget()
{
    FLinks.clear();
    build();
}

void TLinkMenu::build()
{
    qDeleteAll(FLinkItems); // each item leaves the menu as it goes
    FLinkItems.clear();

    for (qsizetype i = 0; i < FLinks.size(); ++i) {
        const QString link = shownLink(FLinks.at(i));
        const QString accelerator = QStringLiteral("&%1 ").arg(i);
        QString caption = accelerator + link;
        ShortenCaption(*FWindow, QLatin1Char('/'), kLinkCaptionWidth, caption);
        // The shortening keeps everything up to the first "/", so the accelerator is still
        // in front. What is still too long is cut at its end, and an "&" of the link itself
        // is doubled so that it shows as itself.
        QString shown = caption.mid(accelerator.size());
        if (shown.size() > kCaptionLinkLength)
            shown = shown.left(kCaptionLinkLength) + QStringLiteral("...");
        caption = accelerator + shown.replace(QLatin1Char('&'), QStringLiteral("&&"));

        auto *item = new QAction(ilToolbar(tiGlobe), caption, pmHyperLinks);
        item->setStatusTip(QStringLiteral("Visit: ") + link);
        connect(item, &QAction::triggered, this, [this, item] { emit itemClicked(item); });
        FLinkItems.append(item);
    }

    pmHyperLinks->clear();
    pmHyperLinks->addActions(FLinkItems);
    tbtHyperLinks->setEnabled(!FLinks.isEmpty());
}

// Through the checked path of app/linkopener.h, as a click on an address in the text.
void TLinkMenu::visit(QAction *item)
{
    const qsizetype index = pmHyperLinks->actions().indexOf(item);
    if (index < 0 || index >= FLinks.size())
        return;
    openDocumentLink(FLinks.at(index), *FHints);
}
