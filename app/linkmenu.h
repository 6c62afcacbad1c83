// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QToolButton;
class QUrl;
class QWidget;
class TStatusHints;

// The link menu (pmHyperLinks), dropped by its tool button (tbtHyperLinks): the web addresses
// of the document, in the order in which they stand in it, one item each. The button is
// disabled while there are none.
class TLinkMenu : public QObject
{
    Q_OBJECT

public:
    // Makes the menu and gives it to button, the tool button of action; the status bar's
    // hints tell what a click could not open.
    TLinkMenu(QWidget *window, QAction *action, QToolButton *button, TStatusHints *hints);

    // The addresses of the menu, in document order.
    const QList<QByteArray> &links() const { return FLinks; }
    // Fills the menu with the addresses of text.
    void scan(const QByteArray &text);
    // A new document has no links: the menu empties and its button is disabled.
    void forget();
    // Opens the address of the item, when it is one that may be opened.
    void visit(QAction *item);

signals:
    // An item was chosen.
    void itemClicked(QAction *item);

private:
    void build();

    QWidget *FWindow;
    QAction *tbtHyperLinks;
    QMenu *pmHyperLinks;
    TStatusHints *FHints;
    QList<QByteArray> FLinks;
    QList<QAction *> FLinkItems; // the items of pmHyperLinks, one per link, in the same order
};
