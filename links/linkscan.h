// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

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

// Where an address stands: [start, end) in the text it was found in.
struct TLinkSpan
{
    qsizetype start = 0;
    qsizetype end = 0;
    bool operator==(const TLinkSpan &) const = default;
};

// The address, by the rules above, that holds the byte at pos of a line (line: its bytes,
// without the line break), or nothing. Of addresses inside each other, the outer one. Only
// reach bytes before pos are looked at for the address's start, and the address found is cut
// reach + 1 bytes behind its start, so a line of many MiB costs no more than a short one; an
// address of more than reach bytes is never one to open (linkUrl()), and cut it stays so.
constexpr qsizetype kLinkReach = 2048;
std::optional<TLinkSpan> hyperlinkAt(QByteArrayView line, qsizetype pos,
                                     qsizetype reach = kLinkReach);
