// SPDX-License-Identifier: GPL-3.0-or-later
// Micro-benchmarks of the program's hot paths, each beside memcpy of the same bytes in the
// same run: memcpy is the floor for moving those bytes on this machine, and only the ratio
// carries from one (shared, noisy) machine to another. Work that only reads the bytes (the
// link scan) is set beside memchr, one pass that reads them; finding text beside memmem of the
// same needle in the same bytes.
//   bench-micro [--summary FILE] [Google Benchmark options]
// After the usual output it prints each benchmark as a multiple of memcpy's speed and checks
// line-break normalization on load against its floor; --summary also writes that part to
// FILE.
#include "app/textarea/textarea.h"
#include "base/errors.h"
#include "bench/fixtures/artgen.h"
#include "displayfont/nfofont.h"
#include "export/artexport.h"
#include "links/linkscan.h"
#include "platform/atomicwrite.h"
#include "platform/bytetext.h"
#include "platform/textencoding.h"
#include "settings/profile.h"

#include "document/document.h"
#include "document/linebreaks.h"
#include "document/search.h"
#include "document/textbuffer.h"
#include "document/utf8art.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The sizes every byte benchmark runs at: a typical release note and two big documents.
struct TSize
{
    const char *label;
    std::size_t bytes;
};
constexpr TSize kSizes[] = {{"13KB", 13 * 1000}, {"1MiB", 1 << 20}, {"10MiB", 10 << 20}};

// Normalizing line breaks on load must reach this fraction of memcpy's speed.
constexpr double kByteTableFloor = 0.2;
// Scanning a text without addresses for links must reach this fraction of memchr's speed.
constexpr double kLinkScanFloor = 0.4;
// Finding text, without regard to case, must reach this fraction of memmem's speed (memmem
// finds the needle in the case it is given).
constexpr double kSearchFloor = 0.5;
// Pasting 10 MiB of text into the text area (turned into bytes and put in) must reach this
// speed, in MB/s of the document's bytes.
constexpr double kPasteMBs = 1000;

QTemporaryDir *scratch = nullptr;

const QByteArray &art(std::size_t bytes, unsigned seed = 7)
{
    static std::map<std::pair<std::size_t, unsigned>, QByteArray> cache;
    QByteArray &entry = cache[{bytes, seed}];
    if (entry.isEmpty()) {
        const std::string text = bytes < 100 * 1000 ? TBenchArt::releaseNote(bytes, seed)
                                                    : TBenchArt::generatedArt(bytes, seed);
        entry = QByteArray(text.data(), qsizetype(text.size()));
    }
    return entry;
}

QString scratchFile(const QString &name)
{
    return scratch->filePath(name);
}

void writeOrSkip(benchmark::State &state, const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        state.SkipWithError(qPrintable(QStringLiteral("cannot write ") + path));
}

void memcpyOf(benchmark::State &state, std::size_t bytes)
{
    const QByteArray &source = art(bytes);
    std::vector<char> target(std::size_t(source.size()));
    for (auto _ : state) {
        std::memcpy(target.data(), source.constData(), target.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * source.size());
}

// The file's bytes as they arrive: CR LF art as most files are, or the same lines with lone
// LF line ends (every line break grows by a byte).
QByteArray loadInput(std::size_t bytes, bool loneLineFeeds)
{
    const QByteArray &crlf = art(bytes);
    if (!loneLineFeeds)
        return crlf;
    const std::string lf = TBenchArt::withLoneLineFeeds(crlf.toStdString());
    return QByteArray(lf.data(), qsizetype(lf.size()));
}

// The piece size the text area reads a file in.
constexpr qsizetype kPiece = qsizetype(256) << 10;

QByteArrayView pieceOf(const QByteArray &input, qsizetype at)
{
    return QByteArrayView(input.constData() + at, std::min(kPiece, input.size() - at));
}

// Load: line breaks normalized piece by piece into a buffer that is reused, as the loader
// feeds them. This is the row the floor below is checked on.
void normalizeOnLoad(benchmark::State &state, std::size_t bytes, bool loneLineFeeds)
{
    const QByteArray input = loadInput(bytes, loneLineFeeds);
    QByteArray out;
    auto normalize = [&] {
        out.resize(0);
        TLineBreakNormalizer normalizer;
        for (qsizetype at = 0; at < input.size(); at += kPiece)
            normalizer.feed(pieceOf(input, at), out);
        normalizer.finish(out);
    };
    // Once untimed, so the buffer's pages are there before the clock runs (as memcpy's are).
    out.reserve(input.size() * 2);
    normalize();
    for (auto _ : state) {
        normalize();
        benchmark::DoNotOptimize(out.constData());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * input.size());
}

// Load as the text buffer does it: normalized and indexed by lines, piece by piece.
void bufferAppend(benchmark::State &state, std::size_t bytes)
{
    const QByteArray input = loadInput(bytes, false);
    for (auto _ : state) {
        TTextBuffer buffer;
        buffer.reserve(input.size() + 64);
        TLineBreakNormalizer normalizer;
        for (qsizetype at = 0; at < input.size(); at += kPiece)
            buffer.append(pieceOf(input, at), normalizer);
        buffer.finishAppend(normalizer);
        benchmark::DoNotOptimize(buffer.lineCount());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * input.size());
}

// Copy: the held bytes to Qt text for the clipboard (CR LF pairs become line breaks).
void byteTableToUnicode(benchmark::State &state, std::size_t bytes)
{
    const QByteArray &source = art(bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(TByteText::toUnicode(source));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * source.size());
}

// Paste: Qt text from the clipboard to bytes.
void byteTableFromUnicode(benchmark::State &state, std::size_t bytes)
{
    const QByteArray &source = art(bytes);
    const QString text = TByteText::toUnicode(source);
    for (auto _ : state)
        benchmark::DoNotOptimize(TByteText::fromUnicode(text));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * source.size());
}

// Paste as Ctrl+V does it in the text area: the clipboard's text turned into bytes through the
// document's table and put in at the caret, one step of the undo history, in a document that
// holds a release note. The pasted text is taken back (untimed) before the next paste.
void pasteIntoTextArea(benchmark::State &state, std::size_t bytes, TTextEncoding table)
{
    const QByteArray &source = art(bytes);
    QGuiApplication::clipboard()->setText(TEncodingText::toUnicode(table, source));
    TTextArea area;
    area.document()->setText(art(13 * 1000));
    area.document()->setTable(table);
    const qsizetype before = area.document()->buffer().size();
    for (auto _ : state) {
        area.paste();
        state.PauseTiming();
        if (area.document()->buffer().size() != before + source.size()) {
            state.SkipWithError("the paste did not put in the bytes it was given");
            break;
        }
        area.undo();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * source.size());
}

// The whole load of the text area as the program runs it: file to held text. Two files of
// the same size take turns, since loading the text already held does nothing.
void textAreaLoad(benchmark::State &state, std::size_t bytes, bool loneLineFeeds)
{
    QString paths[2];
    qint64 size = 0;
    for (unsigned i = 0; i < 2; ++i) {
        QByteArray data = art(bytes, 11 + i);
        if (loneLineFeeds) {
            const std::string lf = TBenchArt::withLoneLineFeeds(data.toStdString());
            data = QByteArray(lf.data(), qsizetype(lf.size()));
        }
        paths[i]
            = scratchFile(QStringLiteral("load-%1-%2-%3.nfo").arg(bytes).arg(i).arg(loneLineFeeds));
        writeOrSkip(state, paths[i], data);
        size = data.size();
    }
    TDocument document;
    unsigned turn = 0;
    try {
        for (auto _ : state) {
            document.loadFromFile(paths[turn++ % 2]);
            document.finishLoading();
        }
    } catch (const TKelvaneError &error) {
        state.SkipWithError(error.what());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * size);
}

// Save: the held bytes to the file, through the temporary file, flush and rename.
void saveBytes(benchmark::State &state, std::size_t bytes)
{
    const QByteArray &source = art(bytes);
    const QString path = scratchFile(QStringLiteral("save-%1.nfo").arg(bytes));
    try {
        for (auto _ : state)
            writeFileAtomically(path, source);
    } catch (const TKelvaneError &error) {
        state.SkipWithError(error.what());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * source.size());
}

// A style file of 100 sections, read the way the program reads it: the section list, then
// the two colours of every style, each read on its own.
QByteArray profileOf100Sections()
{
    QByteArray text;
    for (int i = 0; i < 100; ++i) {
        text += "[Style " + QByteArray::number(i) + "]\r\n";
        text += "FG=" + QByteArray::number(12632256 + i) + "\r\n";
        text += "BG=" + QByteArray::number(i * 65793) + "\r\n";
    }
    return text;
}

void profileRead(benchmark::State &state)
{
    const QByteArray text = profileOf100Sections();
    const QString path = scratchFile(QStringLiteral("styles.ini"));
    writeOrSkip(state, path, text);
    qint64 sum = 0;
    for (auto _ : state) {
        const TProfile profile(path);
        const QList<QByteArray> sections = profile.ReadSections();
        for (const QByteArray &section : sections)
            sum += profile.ReadInteger(section, "FG", 0) + profile.ReadInteger(section, "BG", 0);
        if (sections.size() != 100)
            state.SkipWithError("the profile did not read 100 sections");
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 100);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * text.size());
}

void memcpyOfProfile(benchmark::State &state)
{
    const QByteArray text = profileOf100Sections();
    std::vector<char> target(std::size_t(text.size()));
    for (auto _ : state) {
        std::memcpy(target.data(), text.constData(), target.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * text.size());
}

// The display face built in memory from the extracted font file and handed to Qt.
QString extractedFontFile()
{
    const QString fontFile = scratchFile(QStringLiteral("nfofont.tmp"));
    bool counted = false;
    try {
        installNfoFont(fontFile, scratchFile(QStringLiteral("nfoinst.tmp")),
                       QStringLiteral("NFOFONT"), counted);
    } catch (const std::exception &) {
        // registerNfoFont() then builds the face from the bytes built into the program.
    }
    return fontFile;
}

void fontFace(benchmark::State &state)
{
    const QString fontFile = extractedFontFile();
    const qint64 size = QFile(fontFile).size();
    for (auto _ : state) {
        if (!registerNfoFont(fontFile)) {
            state.SkipWithError("the display face could not be registered");
            break;
        }
        unregisterNfoFont();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * size);
    state.counters["font_bytes"] = double(size);
}

void memcpyOfFont(benchmark::State &state)
{
    const qint64 size = QFile(extractedFontFile()).size();
    const QByteArray bytes(size > 0 ? size : 1, 'x');
    std::vector<char> target(std::size_t(bytes.size()));
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.constData(), target.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes.size());
}

// A window's worth of text art painted by the text area at a zoom: the cells drawn and, when
// zoomed, each font pixel enlarged. Set beside memcpy of the frame's bytes.
constexpr QSize kPaintFrame(1000, 700);
constexpr std::size_t kPaintFrameBytes
    = std::size_t(kPaintFrame.width()) * kPaintFrame.height() * 4;

void textAreaPaint(benchmark::State &state, int zoom)
{
    if (!registerNfoFont(extractedFontFile())) {
        state.SkipWithError("the display face could not be registered");
        return;
    }
    {
        TTextArea area;
        QFont font(nfoFontFaceName());
        font.setPixelSize(12);
        area.setFont(font);
        area.document()->setText(art(1 << 20));
        area.setZoom(zoom);
        area.resize(kPaintFrame + QSize(200, 200));
        area.viewport()->resize(kPaintFrame);
        QImage frame(kPaintFrame, QImage::Format_RGB32);
        for (auto _ : state) {
            area.viewport()->render(&frame);
            benchmark::DoNotOptimize(frame.constBits());
        }
        state.SetItemsProcessed(std::int64_t(state.iterations()));
        state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kPaintFrameBytes));
    }
    unregisterNfoFont();
}

// The link scan reads a text from its end and stops at the ninth address, so a text with
// fewer addresses is the one read whole: generated art with every address broken ("www,"),
// and the same with three addresses at its very start.
constexpr std::size_t kLinkScanBytes = std::size_t(64) << 20;

const QByteArray &linkScanText(bool addressesAtStart)
{
    static QByteArray texts[2];
    QByteArray &text = texts[addressesAtStart];
    if (text.isEmpty()) {
        text = art(kLinkScanBytes, 23);
        text.replace("www.", "www,");
        text.replace("WWW.", "WWW,");
        text.replace("://", ":_/");
        if (addressesAtStart) {
            const QByteArray start = "www.one.example http://two.example/x WWW.THREE.EXAMPLE\r\n";
            text.replace(0, start.size(), start);
        }
    }
    return text;
}

void linkScan(benchmark::State &state, bool addressesAtStart)
{
    const QByteArray &text = linkScanText(addressesAtStart);
    const qsizetype expected = addressesAtStart ? 3 : 0;
    for (auto _ : state) {
        const QList<QByteArray> links = scanHyperlinks(text);
        if (links.size() != expected) {
            state.SkipWithError("the scan found other addresses than were put in");
            break;
        }
        benchmark::DoNotOptimize(links.constData());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * text.size());
}

// memchr for a byte that the text does not hold: one pass over the same bytes.
void memchrOfLinkScanText(benchmark::State &state)
{
    const QByteArray &text = linkScanText(false);
    bool present[256] = {};
    for (const char c : text)
        present[uchar(c)] = true;
    const auto absent = std::find(std::begin(present), std::end(present), false);
    const int byte = int(absent - std::begin(present));
    if (absent == std::end(present))
        state.SkipWithError("the text holds every byte value");
    for (auto _ : state)
        benchmark::DoNotOptimize(std::memchr(text.constData(), byte, std::size_t(text.size())));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * text.size());
}

// Fit Window to Text on a 64 MiB document: the size that shows it all, taken from the line
// index (its widest line and line count) without reading the text. Counted as the 64 MiB it
// stands for, beside memchr over them.
void fitSize(benchmark::State &state)
{
    TTextArea area;
    area.document()->setText(linkScanText(false));
    for (auto _ : state)
        benchmark::DoNotOptimize(area.fittingViewportSize());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kLinkScanBytes));
}

// The address under the mouse in a document of one 64 MiB line: only the bytes near the mouse
// are read.
void addressUnderMouse(benchmark::State &state)
{
    QByteArray line(qsizetype(kLinkScanBytes), 'x');
    line.replace(0, 7, "http://");
    const qsizetype middle = line.size() / 2;
    line.replace(middle - 100, 8, "https://");
    for (auto _ : state) {
        const std::optional<TLinkSpan> link = hyperlinkAt(line, middle);
        if (!link || link->start != middle - 100) {
            state.SkipWithError("the address under the mouse was not found");
            break;
        }
        benchmark::DoNotOptimize(link->end);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * line.size());
}

// UTF-8 text art: the file's bytes as a UTF-8 release note holds the same art.
const QByteArray &utf8Art(std::size_t bytes)
{
    static std::map<std::size_t, QByteArray> cache;
    QByteArray &entry = cache[bytes];
    if (entry.isEmpty())
        entry = encodedForFile(art(bytes), TFileEncoding::Utf8WithMark);
    return entry;
}

// Load: a UTF-8 file's bytes to cells, piece by piece, as the loader feeds them.
void utf8ArtToCells(benchmark::State &state, std::size_t bytes)
{
    const QByteArray &input = utf8Art(bytes);
    QByteArray out;
    out.reserve(input.size());
    for (auto _ : state) {
        out.resize(0);
        TUtf8ArtDecoder decoder;
        for (qsizetype at = 0; at < input.size(); at += kPiece)
            out += decoder.feed(pieceOf(input, at));
        out += decoder.finish();
        if (decoder.encoding() != TFileEncoding::Utf8WithMark) {
            state.SkipWithError("the UTF-8 art was not read as cells");
            break;
        }
        benchmark::DoNotOptimize(out.constData());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * input.size());
}

// Save: the cells back to UTF-8.
void cellsToUtf8(benchmark::State &state, std::size_t bytes)
{
    const QByteArray &source = art(bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(encodedForFile(source, TFileEncoding::Utf8WithMark));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * source.size());
}

// Finding text in a big document: generated art with its addresses broken (so a needle that
// begins as an address stops the scan at every "mirror:"), and the same with a needle at its
// very end. The find bar always folds letters; memmem gets the needle in the text's case.
constexpr std::size_t kSearchBytes = std::size_t(64) << 20;
const QByteArray kNotThere = "MIRROR: WWW.part"; // the text has "mirror: www,part"
const QByteArray kNotThereExact = "mirror: www.part";
const QByteArray kAtTheEnd = "Find ME at the END";
const QByteArray kAtTheEndExact = "find me at the end";

const QByteArray &searchText(bool needleAtEnd)
{
    static QByteArray texts[2];
    QByteArray &text = texts[needleAtEnd];
    if (text.isEmpty()) {
        text = linkScanText(false);
        if (needleAtEnd)
            text.replace(text.size() - kAtTheEndExact.size(), kAtTheEndExact.size(),
                         kAtTheEndExact);
    }
    return text;
}

void searchBig(benchmark::State &state, bool needleAtEnd)
{
    const QByteArray &text = searchText(needleAtEnd);
    const QByteArray &needle = needleAtEnd ? kAtTheEnd : kNotThere;
    const qsizetype expected = needleAtEnd ? text.size() - needle.size() : -1;
    for (auto _ : state) {
        if (findBytes(text, needle, 0, TDirection::Forward, true) != expected) {
            state.SkipWithError("the search found another place than the needle's");
            break;
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * text.size());
}

void memmemOfSearchText(benchmark::State &state, bool needleAtEnd)
{
    const QByteArray &text = searchText(needleAtEnd);
    const QByteArray &needle = needleAtEnd ? kAtTheEndExact : kNotThereExact;
    for (auto _ : state)
        benchmark::DoNotOptimize(::memmem(text.constData(), std::size_t(text.size()),
                                          needle.constData(), std::size_t(needle.size())));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * text.size());
}

// Export: a release note as a picture in memory (drawn, encoded, compressed), at 1x in the
// default style; the picture's size is kept as a counter.
constexpr std::size_t kExportBytes = 27 * 1000;

void exportNote(benchmark::State &state, TExportFormat format)
{
    const QByteArray &note = art(kExportBytes);
    qsizetype pictureBytes = 0;
    try {
        for (auto _ : state) {
            const QList<TExportFile> files
                = encodeExport(note, format, {}, QStringLiteral("note.out"));
            pictureBytes = files.constFirst().bytes.size();
            benchmark::DoNotOptimize(files.constData());
        }
    } catch (const TKelvaneError &error) {
        state.SkipWithError(error.what());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * note.size());
    state.counters["picture_bytes"] = double(pictureBytes);
}

// Each row of the summary: a benchmark and the memcpy it is measured against.
struct TRow
{
    std::string name;
    std::string floor;
    bool byteTable = false; // checked against kByteTableFloor
    double ownFloor = 0; // when above 0, the row alone is checked against it
    double leastMBs = 0; // when above 0, the row's own speed is checked against it
};

std::vector<TRow> registerAll()
{
    std::vector<TRow> rows;
    // Work that waits for the disk is timed by the clock on the wall, the rest by the CPU
    // time it took (the machine is shared, and CPU time is what the work itself costs).
    auto add = [&](const std::string &name, const std::string &floor, bool checked,
                   benchmark::internal::Benchmark *benchmark, bool wallTime = false) {
        if (wallTime)
            benchmark->UseRealTime();
        rows.push_back({name, floor, checked});
    };
    for (const TSize &size : kSizes) {
        const std::string label = size.label;
        const std::string floor = "memcpy/" + label;
        benchmark::RegisterBenchmark(floor.c_str(), memcpyOf, size.bytes);
        for (const bool lf : {false, true}) {
            const std::string name = std::string("load: line breaks normalized, ")
                + (lf ? "lone LF" : "CR LF") + "/" + label;
            add(name, floor, true,
                benchmark::RegisterBenchmark(name.c_str(), normalizeOnLoad, size.bytes, lf));
        }
        const std::string buffer = "load: text buffer, normalized + indexed/" + label;
        add(buffer, floor, false,
            benchmark::RegisterBenchmark(buffer.c_str(), bufferAppend, size.bytes));
        for (const bool lf : {false, true}) {
            const std::string name = std::string("load: text area from file (wall), ")
                + (lf ? "lone LF" : "CR LF") + "/" + label;
            add(name, floor, false,
                benchmark::RegisterBenchmark(name.c_str(), textAreaLoad, size.bytes, lf), true);
        }
        const std::string save = "save: bytes to the file (wall)/" + label;
        add(save, floor, false, benchmark::RegisterBenchmark(save.c_str(), saveBytes, size.bytes),
            true);
        const std::string copy = "copy: bytes to Qt text/" + label;
        add(copy, floor, false,
            benchmark::RegisterBenchmark(copy.c_str(), byteTableToUnicode, size.bytes));
        const std::string paste = "paste: Qt text to bytes/" + label;
        add(paste, floor, false,
            benchmark::RegisterBenchmark(paste.c_str(), byteTableFromUnicode, size.bytes));
        for (const auto &[name, table] : {std::pair {"code page 437", TTextEncoding::Cp437},
                                          std::pair {"Windows-1252", TTextEncoding::Windows1252}}) {
            const std::string into
                = std::string("paste: into the text area, ") + name + "/" + label;
            add(into, floor, false,
                benchmark::RegisterBenchmark(into.c_str(), pasteIntoTextArea, size.bytes, table));
            if (size.bytes == kSizes[2].bytes)
                rows.back().leastMBs = kPasteMBs;
        }
        const std::string toCells = "load: UTF-8 art to cells/" + label;
        add(toCells, floor, false,
            benchmark::RegisterBenchmark(toCells.c_str(), utf8ArtToCells, size.bytes));
        const std::string toUtf8 = "save: cells to UTF-8/" + label;
        add(toUtf8, floor, false,
            benchmark::RegisterBenchmark(toUtf8.c_str(), cellsToUtf8, size.bytes));
    }
    benchmark::RegisterBenchmark("memchr/64MiB", memchrOfLinkScanText);
    add("links: scan, no address/64MiB", "memchr/64MiB", false,
        benchmark::RegisterBenchmark("links: scan, no address/64MiB", linkScan, false));
    rows.back().ownFloor = kLinkScanFloor;
    add("links: scan, 3 addresses at the start/64MiB", "memchr/64MiB", false,
        benchmark::RegisterBenchmark("links: scan, 3 addresses at the start/64MiB", linkScan,
                                     true));
    // A file this big is read in pieces on the window's thread, the way a file that no table
    // was chosen for is read (with a table chosen, worker threads read it at once).
    for (const bool lf : {false, true}) {
        const std::string name = std::string("load: text area from file (wall), ")
            + (lf ? "lone LF" : "CR LF") + "/64MiB";
        add(name, "memchr/64MiB", false,
            benchmark::RegisterBenchmark(name.c_str(), textAreaLoad, std::size_t(64) << 20, lf),
            true);
    }
    add("view: fit window size/64MiB", "memchr/64MiB", false,
        benchmark::RegisterBenchmark("view: fit window size/64MiB", fitSize));
    add("view: address under the mouse, one line/64MiB", "memchr/64MiB", false,
        benchmark::RegisterBenchmark("view: address under the mouse, one line/64MiB",
                                     addressUnderMouse));
    for (const bool atEnd : {false, true}) {
        const std::string where = atEnd ? "found at the end" : "not found";
        const std::string floor = "memmem, " + where + "/64MiB";
        benchmark::RegisterBenchmark(floor.c_str(), memmemOfSearchText, atEnd);
        const std::string name = "find: any case, " + where + "/64MiB";
        add(name, floor, false, benchmark::RegisterBenchmark(name.c_str(), searchBig, atEnd));
        rows.back().ownFloor = kSearchFloor;
    }
    benchmark::RegisterBenchmark("memcpy/profile file", memcpyOfProfile);
    add("profile: 100 sections read", "memcpy/profile file", false,
        benchmark::RegisterBenchmark("profile: 100 sections read", profileRead));
    benchmark::RegisterBenchmark("memcpy/frame", memcpyOf, kPaintFrameBytes);
    for (int zoom = 1; zoom <= TTextArea::kMaxZoom; ++zoom) {
        const std::string name = "paint: text area, 1000x700 at " + std::to_string(zoom) + "x";
        add(name, "memcpy/frame", false,
            benchmark::RegisterBenchmark(name.c_str(), textAreaPaint, zoom));
    }
    benchmark::RegisterBenchmark("memcpy/27KB", memcpyOf, kExportBytes);
    for (const auto &[label, format] :
         {std::pair {"PNG", TExportFormat::Png}, std::pair {"SVG", TExportFormat::Svg},
          std::pair {"PDF", TExportFormat::Pdf}}) {
        const std::string name = std::string("export: ") + label + ", 1x/27KB";
        add(name, "memcpy/27KB", false,
            benchmark::RegisterBenchmark(name.c_str(), exportNote, format));
    }
    benchmark::RegisterBenchmark("memcpy/font file", memcpyOfFont);
    add("font: face from the font file", "memcpy/font file", false,
        benchmark::RegisterBenchmark("font: face from the font file", fontFace));
    return rows;
}

// Passes every run on to the console and keeps each benchmark's speed (the median when
// repetitions are asked for).
class TKeepingReporter : public benchmark::ConsoleReporter
{
public:
    struct TResult
    {
        double bytesPerSecond = 0;
        double itemsPerSecond = 0;
        bool median = false;
        std::string error;
    };
    std::map<std::string, TResult> results;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median)
                continue;
            // The registered name, without the "/real_time" that wall-time runs get.
            TResult &result = results[run.run_name.function_name];
            if (result.median && !median)
                continue;
            result.median = median;
            if (run.error_occurred)
                result.error = run.error_message;
            const auto bytes = run.counters.find("bytes_per_second");
            const auto items = run.counters.find("items_per_second");
            result.bytesPerSecond = bytes == run.counters.end() ? 0 : double(bytes->second);
            result.itemsPerSecond = items == run.counters.end() ? 0 : double(items->second);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

std::string summaryOf(const std::vector<TRow> &rows, const TKeepingReporter &reporter)
{
    std::string out;
    char line[256];
    std::snprintf(line, sizeof line, "%-52s %10s %12s %10s %12s\n", "Micro-benchmark", "MB/s",
                  "floor MB/s", "x floor", "items/s");
    out += line;
    std::string ownTargets;
    char targets[256];
    // The worst ratio of each kind of input ("CR LF", "lone LF") over the checked sizes.
    std::map<std::string, double> worst;
    for (const TRow &row : rows) {
        const auto found = reporter.results.find(row.name);
        const auto floor = reporter.results.find(row.floor);
        if (found == reporter.results.end() || floor == reporter.results.end())
            continue;
        const TKeepingReporter::TResult &result = found->second;
        if (!result.error.empty()) {
            std::snprintf(line, sizeof line, "%-52s %s\n", row.name.c_str(),
                          ("not measured: " + result.error).c_str());
            out += line;
            continue;
        }
        const double ratio = floor->second.bytesPerSecond > 0
            ? result.bytesPerSecond / floor->second.bytesPerSecond
            : 0;
        char items[32] = "";
        if (result.itemsPerSecond > 0)
            std::snprintf(items, sizeof items, "%.0f", result.itemsPerSecond);
        std::snprintf(line, sizeof line, "%-52s %10.1f %12.1f %10.3g %12s\n", row.name.c_str(),
                      result.bytesPerSecond / 1e6, floor->second.bytesPerSecond / 1e6, ratio,
                      items);
        out += line;
        if (row.leastMBs > 0) {
            const double mbs = result.bytesPerSecond / 1e6;
            std::snprintf(targets, sizeof targets, "target: %-58s %8.1f MB/s (>= %g MB/s)  %s\n",
                          row.name.c_str(), mbs, row.leastMBs,
                          mbs >= row.leastMBs ? "PASS" : "FAIL");
            ownTargets += targets;
        }
        if (row.ownFloor > 0) {
            const std::string what = row.name + ": x " + row.floor;
            std::snprintf(targets, sizeof targets, "target: %-58s %8.3f x (>= %g x)  %s\n",
                          what.c_str(), ratio, row.ownFloor,
                          ratio >= row.ownFloor ? "PASS" : "FAIL");
            ownTargets += targets;
        }
        // The floor is about documents (1 and 10 MiB), not the few bytes of a release note.
        if (row.byteTable && row.name.find("13KB") == std::string::npos) {
            const std::size_t comma = row.name.find(", ");
            const std::string kind = row.name.substr(comma + 2, row.name.find('/') - comma - 2);
            const auto known = worst.find(kind);
            worst[kind] = known == worst.end() ? ratio : std::min(known->second, ratio);
        }
    }
    out += "(floor: memcpy of the same bytes; for the link scan, memchr of them; for find, "
           "memmem of them)\n";
    for (const auto &[kind, ratio] : worst) {
        const std::string what = "line breaks normalized on load, " + kind + ": x memcpy";
        std::snprintf(line, sizeof line, "target: %-58s %8.3f x (>= %g x)  %s\n", what.c_str(),
                      ratio, kByteTableFloor, ratio >= kByteTableFloor ? "PASS" : "FAIL");
        out += line;
    }
    out += ownTargets;
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    // The face is registered with Qt, which needs an application; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    std::string summaryPath;
    std::vector<char *> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--summary") == 0 && i + 1 < argc)
            summaryPath = argv[++i];
        else
            arguments.push_back(argv[i]);
    }
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 2;

    QApplication application(count, arguments.data());
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "bench-micro: cannot create a scratch folder: %s\n",
                     qPrintable(folder.errorString()));
        return 1;
    }
    scratch = &folder;

    const std::vector<TRow> rows = registerAll();
    TKeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const std::string summary = summaryOf(rows, reporter);
    std::printf("\n%s", summary.c_str());
    if (!summaryPath.empty()) {
        std::FILE *file = std::fopen(summaryPath.c_str(), "w");
        if (!file || std::fputs(summary.c_str(), file) < 0 || std::fclose(file) != 0) {
            std::fprintf(stderr, "bench-micro: cannot write \"%s\"\n", summaryPath.c_str());
            return 1;
        }
    }
    return 0;
}
