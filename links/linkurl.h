// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QUrl>

#include <optional>

// Links longer than this are not handed over.
constexpr qsizetype kMaxLinkUrlLength = 2048;

// The address that opening a link of the document hands to the desktop, or nothing when the
// link is not one to open. An address is opened as it is written: an https link stays https
// and an http link http; only a link that starts with "www." (any case), which names no
// scheme, gets "http://" in front.
// Only a well-formed http or https address with a host and without user name or password
// ever comes out: the document is any file from anywhere, and its link is opened with one
// click, so a link that would name another scheme ("file:", "javascript:", a helper
// program's own scheme), holds control bytes or bytes outside printable ASCII, characters
// that an address may not hold, or is longer than kMaxLinkUrlLength gives nothing.
std::optional<QUrl> linkUrl(const QByteArray &link);
