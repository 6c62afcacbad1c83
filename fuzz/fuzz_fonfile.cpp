// SPDX-License-Identifier: GPL-3.0-or-later
// The font file reader behind registration, on a damaged, truncated or hostile font file.
//
// Input: a mode byte. Even: the rest is the file. Odd: the program's own font file, cut to the
// length in the next two bytes, with the rest as patches of three bytes each (offset low,
// offset high, new byte), so that damage deep inside a sound file is reached too.
#include "fuzzsupport.h"

#include "base/errors.h"
#include "displayfont/nfofont.h"
#include "font/fonfile.h"

namespace {

QByteArray fileFrom(TFuzzInput &input)
{
    if (!(input.byte() & 1))
        return input.rest();
    static const QByteArray font = nfoFontResource(QStringLiteral("NFOFONT"));
    QByteArray bytes = font.first(input.word() % (font.size() + 1));
    for (QByteArray patch = input.take(3); patch.size() == 3; patch = input.take(3)) {
        const qsizetype offset = (uchar(patch[0]) | uchar(patch[1]) << 8) % font.size();
        if (offset < bytes.size())
            bytes[offset] = patch[2];
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TFuzzInput input(data, size);
    // Read from a copy of its own size, so that a read past the end is one past the heap block.
    const QByteArray bytes = fileFrom(input);
    const QString name = QStringLiteral("fuzzed.fon");
    TGlyphSet glyphs;
    try {
        glyphs = readFonFile(bytes, name);
    } catch (const TKelvaneError &error) {
        FUZZ_CHECK2(error.message().contains(name) && error.message().contains(u"damaged"),
                    error.message());
        return 0;
    }

    // What was read is a run of codes; a full set survives the writer and the reader again.
    int first = 0;
    while (first < 256 && !glyphs.present.test(first))
        ++first;
    FUZZ_CHECK(first < 256);
    int last = first;
    while (last + 1 < 256 && glyphs.present.test(last + 1))
        ++last;
    for (int code = last + 1; code < 256; ++code)
        FUZZ_CHECK(!glyphs.present.test(code));
    if (first <= TFonLayout::kFirstChar && last >= TFonLayout::kLastChar) {
        const TGlyphSet again = readFonFile(buildFonFile(glyphs));
        for (int code = TFonLayout::kFirstChar; code <= TFonLayout::kLastChar; ++code)
            FUZZ_CHECK(again.glyphs[code] == glyphs.glyphs[code]);
    }
    return 0;
}
