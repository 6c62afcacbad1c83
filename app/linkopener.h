// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

class QUrl;
class TStatusHints;

// The one path by which a web address of the document is opened, from the link menu or from
// the text itself: only a well-formed http or https address reaches the desktop (linkUrl()),
// as the document may come from anywhere and one click opens its link. Anything else is
// refused with a word in the status bar instead of being handed on, and a desktop without a
// browser is named there too.
void openDocumentLink(const QByteArray &link, TStatusHints &hints);

// Hands the address to the desktop; when it cannot open it, the status bar says so, naming
// the address as shown.
void openWebAddress(const QUrl &url, const QString &shown, TStatusHints &hints);

// A link as the reader sees it in a caption or in the status bar: its first 256 characters
// (then "..."), a tab as a space, since a menu caption takes what follows a tab for the
// shortcut.
QString shownLink(const QByteArray &link);
