// SPDX-License-Identifier: GPL-3.0-or-later
// Document bytes through the line-break normalizer and the byte/text table. The input's first
// byte seeds the sizes of the pieces the normalizer is fed in; the rest is the document.
#include "fuzzsupport.h"

#include "document/linebreaks.h"
#include "document/textbuffer.h"
#include "document/utf8art.h"
#include "platform/bytetext.h"

namespace {

// The normalizer's rule, one byte at a time, and the kinds of break it met: the normalizer
// itself works on whole words and blocks, and must agree with this everywhere.
QByteArray normalizedByteByByte(QByteArrayView bytes, quint8 &breaks)
{
    QByteArray out;
    breaks = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                breaks |= TLineBreakNormalizer::kPair;
                ++i;
            } else {
                breaks |= c == '\r' ? TLineBreakNormalizer::kLoneCR : TLineBreakNormalizer::kLoneLF;
            }
        } else {
            out += c;
        }
    }
    return out;
}

qsizetype pairsIn(QByteArrayView bytes)
{
    qsizetype pairs = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == '\r' && bytes[i + 1] == '\n')
            ++pairs;
    }
    return pairs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TFuzzInput input(data, size);
    const std::uint8_t seed = input.byte();
    const QByteArray document = input.rest();

    const QByteArray whole = TLineBreakNormalizer::normalized(document);
    quint8 breaks = 0;
    FUZZ_CHECK2(whole == normalizedByteByByte(document, breaks), shownBytes(document));
    FUZZ_CHECK(TLineBreakNormalizer::isNormalized(whole));
    FUZZ_CHECK(TLineBreakNormalizer::isNormalized(document) == (whole == document));
    FUZZ_CHECK(TLineBreakNormalizer::normalized(whole) == whole);
    // The whole file at once, as a big file is loaded (in parts, one a thread): the same bytes
    // and kinds of break, and a line for every line break and one more.
    quint8 partBreaks = 0xFF;
    const TTextBuffer loaded
        = TTextBuffer::fromFileBytes(QByteArray(document), 1 + seed % 3, &partBreaks);
    FUZZ_CHECK2(loaded.bytes() == whole, shownBytes(document));
    FUZZ_CHECK2(partBreaks == breaks, shownBytes(document));
    FUZZ_CHECK2(loaded.lineCount() == whole.count('\n') + 1, shownBytes(document));

    // In pieces of any size, empty ones too, behind bytes already in the output: the same.
    TPieceSizes sizes(seed);
    const QByteArray before = QByteArrayLiteral("\r\n\rkept\r");
    QByteArray out = before;
    TLineBreakNormalizer normalizer;
    const qsizetype longest = seed & 1 ? 300 : 9;
    for (qsizetype at = 0; at < document.size();) {
        const qsizetype piece = std::min(sizes.next(longest), document.size() - at);
        normalizer.feed(QByteArrayView(document).sliced(at, piece), out);
        at += piece;
    }
    normalizer.finish(out);
    FUZZ_CHECK2(out == before + whole, shownBytes(document));
    // The kinds of break it met, whatever the pieces: a file whose breaks are all of one kind
    // is saved with that kind.
    FUZZ_CHECK2(normalizer.breaksSeen() == breaks, shownBytes(document));
    // Breaks all of one kind are written back as they were.
    if ((breaks & (breaks - 1)) == 0) {
        TFileEncoding own;
        own.lfLineEnds = breaks == TLineBreakNormalizer::kLoneLF;
        own.crLineEnds = breaks == TLineBreakNormalizer::kLoneCR;
        FUZZ_CHECK2(encodedForFile(whole, own) == document, shownBytes(document));
    }

    // Bytes to text and back: every byte comes back, and only CR LF pairs become one "\n".
    const QString text = TByteText::toUnicode(whole);
    FUZZ_CHECK(text.size() == whole.size() - pairsIn(whole));
    qsizetype skipped = -1;
    FUZZ_CHECK2(TByteText::fromUnicode(text, &skipped) == whole, shownBytes(whole));
    FUZZ_CHECK(skipped == 0);
    for (const QChar c : text)
        FUZZ_CHECK(c == QLatin1Char('\n') || TByteText::toByte(c.unicode()) >= 0);
    return 0;
}
