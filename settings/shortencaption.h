// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>

#include <functional>

// Shortens a menu caption in place until textWidth(caption) <= limit, by putting "..." in
// place of whole components between separators, from the right towards the left. The last
// component (from the last separator to the end, the separator included) is always kept, and
// so is everything up to and including the first separator:
//
//     &3 C:/Texts/Scene/2004/Group/release.nfo
//     &3 C:/Texts/Scene/2004/.../release.nfo
//     &3 C:/Texts/Scene/.../release.nfo   ... down to   &3 C:/.../release.nfo
//
// The separators are found once, before any change; each step keeps the caption up to and
// including one separator further left, then "...", then the last component. A caption that
// fits is left alone; one with fewer than two separators is never changed; after the last
// possible step the caption stays as it is even when still too wide. A step that cuts a
// component shorter than "..." makes the caption longer; the steps go on all the same. "&"
// counts as an ordinary character (menus show it as the accelerator mark).
void ShortenCaption(QChar separator, int limit, QString &caption,
                    const std::function<int(const QString &)> &textWidth);
