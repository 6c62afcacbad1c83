// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// The most links the link menu offers.
constexpr qsizetype kMaxHyperlinks = 9;

// The web addresses of a document's bytes, for the link menu: the last kMaxHyperlinks of
// them, in the order in which they stand in the text.
//
// An address starts at "http://", "https://" or "www." (ASCII letters in any case; a "www."
// right behind "http://" or "https://" belongs to that address) and runs up to the next space
// or CR, or to the end of the text: a tab, a bracket or a full stop after an address is part
// of it. No word boundary is needed in front, so "xhttps://a" gives "https://a". An address inside
// an address
// ("http://a/http://b") counts as one of its own too. The bytes are taken as they stand;
// whether an address may be opened is decided when it is opened (linkUrl()).
//
// The text is read from its end and reading stops at the ninth address, so only a text with
// fewer addresses is read whole.
QList<QByteArray> scanHyperlinks(QByteArrayView text);

// The same addresses as views into text, copying nothing: in a text of one long line an
// address may run for many MiB, and nine of them nested in each other would take nine times
// the text as copies.
QList<QByteArrayView> scanHyperlinkViews(QByteArrayView text);
