// SPDX-License-Identifier: GPL-3.0-or-later
// The record at the end of art files, read from the file's last bytes and split off by the
// loader and the document. The input's first byte seeds the sizes of the pieces the loader reads
// (with its lowest bit set, text goes before the file so that the record's possible tail starts
// within it); the rest is the file.
#include "fuzzsupport.h"

#include "document/document.h"
#include "document/linebreaks.h"
#include "document/saucerecord.h"
#include "document/textbuffer.h"
#include "document/textloader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TFuzzInput input(data, size);
    const std::uint8_t seed = input.byte();
    QByteArray file = input.rest();
    if (seed & 1)
        file.prepend(QByteArray(TSauceRecord::kMaxTailSize, 'x'));

    const std::optional<TSauceRecord> sauce = TSauceRecord::fromFileEnd(file);
    const bool signed00 = file.size() >= TSauceRecord::kRecordSize
        && QByteArrayView(file).last(TSauceRecord::kRecordSize).startsWith("SAUCE00");
    FUZZ_CHECK2(signed00 || !sauce, shownBytes(file));
    const QByteArray tail = sauce ? sauce->tail() : QByteArray();
    const QByteArray text = file.first(file.size() - tail.size());
    if (sauce) {
        // The tail is the file's end: the end-of-file byte when it stood there, the counted
        // comment lines and the record; alone it is the same record.
        FUZZ_CHECK(text + tail == file);
        const qsizetype comments = sauce->commentCount();
        const qsizetype counted = TSauceRecord::kRecordSize
            + (comments > 0 ? 5 + comments * TSauceRecord::kCommentLineSize : 0);
        FUZZ_CHECK(tail.size() == counted || (tail.size() == counted + 1 && tail[0] == '\x1A'));
        FUZZ_CHECK(!text.endsWith('\x1A') || tail[0] == '\x1A');
        const std::optional<TSauceRecord> again = TSauceRecord::fromFileEnd(tail);
        FUZZ_CHECK(again && again->tail() == tail);
        FUZZ_CHECK(sauce->comments().size() == comments);
        FUZZ_CHECK(sauce->width() >= 0);
        FUZZ_CHECK(sauce->title().size() <= 35 && sauce->author().size() <= 20
                   && sauce->group().size() <= 20);
        FUZZ_CHECK(sauce->dateText().isEmpty() || sauce->dateText().size() == 8);
    }

    // Loaded in pieces of any size, the text is what stands before the tail, normalized, and
    // the loader found the same record.
    const QString path = fuzzScratchFolder() + QStringLiteral("art.nfo");
    putFile(path, file);
    TTextLoader loader(path, TTextLoader::kMaxFileSize, TTextLoader::TDecoding::Raw);
    TTextBuffer buffer;
    TPieceSizes sizes(seed);
    while (!loader.atEnd())
        loader.readPiece(buffer, sizes.next(seed & 2 ? 5000 : 300));
    FUZZ_CHECK2(buffer.bytes() == TLineBreakNormalizer::normalized(text), shownBytes(file));
    FUZZ_CHECK((loader.sauce() ? loader.sauce()->tail() : QByteArray()) == tail);

    // The document saves it back byte for byte when its text's line breaks were all of one
    // kind (only CR LF, only LF or only CR), whatever table it is shown in.
    TDocument document;
    document.loadFromFile(path);
    FUZZ_CHECK(document.sauce().has_value() == sauce.has_value());
    const TFileEncoding encoding = document.encoding();
    if (!encoding.utf8) {
        FUZZ_CHECK(document.fileBytes() == encodedForFile(document.text(), encoding) + tail);
        TLineBreakNormalizer normalizer;
        QByteArray normalized;
        normalizer.feed(text, normalized);
        normalizer.finish(normalized);
        const quint8 breaks = normalizer.breaksSeen();
        FUZZ_CHECK2((breaks & (breaks - 1)) != 0 || document.fileBytes() == file, shownBytes(file));
    }
    return 0;
}
