// SPDX-License-Identifier: GPL-3.0-or-later
// Files read as UTF-8 text art. The input's first byte seeds the sizes of the pieces the
// decoder is fed in; the rest is the file.
#include "fuzzsupport.h"

#include "document/utf8art.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TFuzzInput input(data, size);
    const std::uint8_t seed = input.byte();
    const QByteArray file = input.rest();

    // Taken for art only when nothing is lost: its cells written back are the file.
    const std::optional<TUtf8Art> art = asCp437Art(file);
    if (art) {
        FUZZ_CHECK(art->encoding.utf8);
        FUZZ_CHECK2(encodedForFile(art->cp437, art->encoding) == file, shownBytes(file));
        FUZZ_CHECK(art->cp437.size() <= file.size());
    }

    // Fed in pieces of any size, empty ones too, the decoder decides as for the whole file,
    // and a file it does not take passes byte for byte.
    TUtf8ArtDecoder decoder;
    TPieceSizes sizes(seed);
    QByteArray out;
    const qsizetype longest = seed & 1 ? 300 : 5;
    for (qsizetype at = 0; at < file.size() && !decoder.failed();) {
        const qsizetype piece = std::min(sizes.next(longest), file.size() - at);
        out += decoder.feed(QByteArrayView(file).sliced(at, piece));
        at += piece;
    }
    out += decoder.finish();
    if (decoder.failed()) {
        FUZZ_CHECK(!art);
        return 0;
    }
    FUZZ_CHECK2(decoder.encoding() == (art ? art->encoding : TFileEncoding::Cp437),
                shownBytes(file));
    FUZZ_CHECK2(out == (art ? art->cp437 : file), shownBytes(file));

    // Read again as raw bytes, everything passes.
    TUtf8ArtDecoder raw(TUtf8ArtDecoder::TMode::Raw);
    QByteArray passed = raw.feed(file).toByteArray();
    passed += raw.finish();
    FUZZ_CHECK(passed == file);
    FUZZ_CHECK(raw.encoding() == TFileEncoding::Cp437);
    return 0;
}
