// SPDX-License-Identifier: GPL-3.0-or-later
// Which table a file opens in, and the offer to repair code page 437 art misread as
// Windows-1252: a file opened as the document opens it, with or without a choice of encoding.
// The input's first byte picks the choice (none, or one of the four); the rest is the file.
#include "fuzzsupport.h"

#include "document/document.h"
#include "document/encodingdetect.h"
#include "document/linebreaks.h"

#include <algorithm>

namespace {

// Bytes that Windows-1252 leaves without a character.
bool isUndefinedIn1252(char c)
{
    const uchar b = uchar(c);
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

// Whether every line break of the bytes is of one kind (or there is none): such a file is
// saved back byte for byte.
bool breaksAlike(QByteArrayView bytes)
{
    QByteArray out;
    TLineBreakNormalizer normalizer;
    normalizer.feed(bytes, out);
    normalizer.finish(out);
    const quint8 breaks = normalizer.breaksSeen();
    return (breaks & (breaks - 1)) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TFuzzInput input(data, size);
    const std::uint8_t pick = input.byte() % 5;
    const QByteArray file = input.rest();
    const std::optional<TEncodingChoice> choice
        = pick == 0 ? std::nullopt : std::optional(TEncodingChoice(pick - 1));

    // The rules on the bytes alone.
    const TTextEncoding table = detectByteTable(file);
    FUZZ_CHECK(table == TTextEncoding::Cp437 || table == TTextEncoding::Windows1252
               || table == TTextEncoding::Latin1);
    const qsizetype without = utf8CharactersWithoutTable(file);
    FUZZ_CHECK(without >= -1);
    const std::optional<TUtf8Art> misread = misreadCp437Art(file);
    if (misread) {
        // Only UTF-8 whose every character Windows-1252 has, given back by the same steps.
        FUZZ_CHECK2(without == 0, shownBytes(file));
        FUZZ_CHECK(misread->encoding.utf8);
        FUZZ_CHECK(misread->encoding.table == TTextEncoding::Windows1252);
        FUZZ_CHECK2(encodedForFile(misread->cp437, misread->encoding) == file, shownBytes(file));
        FUZZ_CHECK(std::none_of(misread->cp437.begin(), misread->cp437.end(), isUndefinedIn1252));
        FUZZ_CHECK(looksLikeMisreadCp437(misread->cp437));
    }

    // Opened as the window opens it.
    const QString path = fuzzScratchFolder() + QStringLiteral("file.nfo");
    putFile(path, file);
    TDocument document;
    document.loadFromFile(path, choice);
    FUZZ_CHECK(!document.isLoading());
    const TFileEncoding encoding = document.encoding();
    if (choice && *choice != TEncodingChoice::Utf8) {
        FUZZ_CHECK(!encoding.utf8);
        FUZZ_CHECK(encoding.table == TEncodingText::tableOf(*choice));
    }
    if (!choice && !encoding.utf8)
        FUZZ_CHECK2(encoding.table == detectByteTable(document.text()), shownBytes(file));
    const bool hasRecord = document.sauce().has_value();
    if (encoding.utf8 && !hasRecord)
        FUZZ_CHECK2(without == 0, shownBytes(file));

    // Saved without an edit, a file whose lines end alike comes back byte for byte (the
    // record at its end is written back as it was).
    const qsizetype tail = document.sauce() ? document.sauce()->tail().size() : 0;
    const bool alike = breaksAlike(QByteArrayView(file).first(file.size() - tail));
    if (alike)
        FUZZ_CHECK2(document.fileBytes() == file, shownBytes(file));

    // The repair is offered for UTF-8 only, and for what the rule on the bytes takes.
    const bool offered = document.canShowAsRepairedCp437();
    FUZZ_CHECK(!offered || encoding.utf8);
    if (encoding.utf8 && !hasRecord && alike && (!choice || *choice == TEncodingChoice::Utf8))
        FUZZ_CHECK2(offered == misread.has_value(), shownBytes(file));
    if (!offered)
        return 0;
    FUZZ_CHECK2(tail > 0 || misread, shownBytes(file));
    document.showAsRepairedCp437();
    FUZZ_CHECK(!document.encoding().utf8);
    FUZZ_CHECK(document.encoding().table == TTextEncoding::Cp437);
    FUZZ_CHECK(document.misreadEncoding());
    const QByteArray repaired = document.text();
    FUZZ_CHECK(std::none_of(repaired.begin(), repaired.end(), isUndefinedIn1252));
    if (alike) {
        // Either way of saving: the file as it was, or the bytes the reverse steps give.
        document.setSavesKeepFileEncoding(true);
        FUZZ_CHECK2(document.fileBytes() == file, shownBytes(file));
        document.setSavesKeepFileEncoding(false);
        if (misread && tail == 0)
            FUZZ_CHECK2(document.fileBytes() == misread->cp437, shownBytes(file));
    }
    return 0;
}
