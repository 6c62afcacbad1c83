// SPDX-License-Identifier: GPL-3.0-or-later
// Shortening a menu caption: any caption, any separators, any limit and widths that need not
// grow with the text. Input: the separator, the limit (two bytes), the width rule, then the
// caption (one character per byte; with the width rule's high bit, two bytes per UTF-16 unit).
#include "fuzzsupport.h"

#include "settings/shortencaption.h"

#include <QHash>

namespace {

enum TWidthRule { Characters, Pixels, Scattered, NeverFits, WidthRuleCount };

int widthOf(TWidthRule rule, const QString &text)
{
    switch (rule) {
    case Characters:
        return int(text.size());
    case Pixels: // wide and narrow characters, as a menu font measures them
        return int(text.size() * 6 + text.count(QLatin1Char('W')) * 4 - text.count(u'.') * 3);
    case Scattered: // no order at all between a text's length and its width
        return int(qHash(text) % 1024u);
    case NeverFits:
    case WidthRuleCount:
        break;
    }
    return 1 << 30;
}

QString captionFrom(const QByteArray &bytes, bool wide)
{
    if (!wide)
        return QString::fromLatin1(bytes);
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(char16_t(uchar(bytes[i]) | uchar(bytes[i + 1]) << 8));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TFuzzInput input(data, size);
    const std::uint8_t separatorByte = input.byte();
    const QChar separator = separatorByte == 0 ? QLatin1Char('/')
        : separatorByte == 1                   ? QLatin1Char('\\')
                                               : QChar(separatorByte);
    const int limit = input.word() - 64; // some limits below zero
    const std::uint8_t ruleByte = input.byte();
    const auto rule = TWidthRule((ruleByte & 0x7F) % WidthRuleCount);
    const QString given = captionFrom(input.rest(), ruleByte & 0x80);

    QString caption = given;
    qsizetype measured = 0;
    ShortenCaption(separator, limit, caption, [&](const QString &text) {
        ++measured;
        return widthOf(rule, text);
    });
    const auto fits = [&](const QString &text) { return widthOf(rule, text) <= limit; };

    QList<qsizetype> separators;
    for (qsizetype i = 0; i < given.size(); ++i) {
        if (given.at(i) == separator)
            separators.append(i);
    }
    // One measurement for the caption and one for each step at most: it ends.
    FUZZ_CHECK(measured <= qMax<qsizetype>(1, separators.size()));
    if (fits(given) || separators.size() < 2) {
        FUZZ_CHECK(caption == given);
        return 0;
    }

    // Everything up to the first separator and the last component stay; "..." stands between;
    // each step adds at most the three dots.
    const QString tail = given.sliced(separators.last());
    FUZZ_CHECK(caption.startsWith(given.first(separators.first() + 1)));
    FUZZ_CHECK(caption.endsWith(QStringLiteral("...") + tail));
    FUZZ_CHECK(caption.size() <= given.size() + 3);

    // The first step from the right that fits, else the last possible one.
    QString expected;
    for (qsizetype j = separators.size() - 2; j >= 0; --j) {
        expected = given.first(separators.at(j) + 1) + QStringLiteral("...") + tail;
        if (fits(expected))
            break;
    }
    FUZZ_CHECK2(caption == expected, caption + QStringLiteral(" | ") + expected);
    return 0;
}
