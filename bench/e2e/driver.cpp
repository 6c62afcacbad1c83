// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end benchmark: starts each program on an X display with each file, measures
// from outside what a user waits for, and prints one table with the programs side by side.
//
//   bench-e2e --fixtures DIR --work DIR --empty PATH --plain PATH --kelvane PATH
//             [--peer NAME] [--runs N] [--cases none,13k,27k,1m,10m,64m,64m-utf8]
//             [--micro-summary FILE] [--out FILE] [--shots DIR]
//
// Columns: (a) an empty Qt window with a text editor, the floor of any Qt program here;
// (b) plain Qt doing the job (QPlainTextEdit::setPlainText); (c) this program; (d) a peer
// viewer, only when it is installed. Machines here are shared and noisy, so runs are
// interleaved and the ratios (c)/(a) and (c)/(b) are what carries from run to run.
//
// How each number is taken:
// - first paint: from just before fork() to the first grab of the window's middle that
//   matches (within 0.5 % of pixels) what it shows once loaded; grabs follow the window's
//   damage events.
// - loaded: when the program's threads went idle (they ran or waited to run less than
//   10 % of a 250 ms span) after its window was drawn.
// - window mapped: when the program's main window appeared on the display.
// - stalls: the longest wait for an answer to _NET_WM_PING, sent every 2 ms from the moment
//   the window is mapped (from then on a user sees a window that does not answer). "To
//   idle" covers start-up and loading; "keys" the Page Down and Ctrl+End presses.
// - keys: XTest presses; the time until the window's middle changed (over 0.5 % of pixels).
// - save: Ctrl+S after typing "x" at the end; until the file on disk has every byte, which
//   is then compared with the original plus "x". "Longest stall saving" is the longest wait
//   for an answer to a ping sent in that time.
// - typing while saving: right after that Ctrl+S, 20 letters, one every 5 ms, while the file
//   is written; a second Ctrl+S then writes the file again, and the letters found in it (in
//   order, after the "x") are the keys that arrived. "Longest stall typing" is the longest
//   ping wait from the first letter to 20 ms after the last.
// - find (this program only): after the save, Ctrl+Home, Ctrl+F and the last address of the
//   file typed key by key, Escape, Ctrl+Home; then F3, timed until the window's middle
//   changed (the match near the end scrolled into view); then a needle found nowhere (one
//   more letter, and Enter twice). "Stall finding" is the longest ping wait over all of it.
// - memory: VmHWM of the process once loaded (and after the save).
#include "child.h"
#include "xwatch.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr double kSameFrame = 0.005; // share of differing pixels still "the same picture"
constexpr std::int64_t kIdleSpan = 250 * kMs;
constexpr double kIdleShare = 0.10;
constexpr int kKeysWhileSaving = 20;
constexpr std::int64_t kKeyInterval = 5 * kMs;

// X key symbols.
constexpr std::uint32_t kPageDown = 0xFF56, kEnd = 0xFF57, kControl = 0xFFE3, kLetterS = 0x73,
                        kLetterX = 0x78, kHome = 0xFF50, kEscape = 0xFF1B, kReturn = 0xFF0D,
                        kF3 = 0xFFC0, kLetterF = 0x66, kLetterY = 0x79;

struct TOptions
{
    std::string fixtures, work, empty, plain, kelvane, peer = "nfoview", microSummary, out;
    std::string cases = "none,13k,27k,1m,10m,64m,64m-utf8";
    bool trace = false; // prints what happened in each run
    std::string shots; // folder for pictures of each window once loaded and after the keys
    int runs = 5;
};

struct TCase
{
    std::string label;
    std::string file; // empty: started without a file
    std::uintmax_t bytes = 0;
    bool big = false; // loaded, stalls and memory per byte are reported
    bool keys = false; // Page Down and Ctrl+End
    bool save = false; // edit at the end and Ctrl+S
    bool find = false; // the find bar, after the save
};

struct TProgram
{
    char column;
    std::string title;
    std::string path; // empty: not installed
    bool opensFiles = true;
    bool edits = true; // takes the edit and Ctrl+S
    bool dashDash = false; // the file follows "--"
    std::int64_t bound = 120'000 * kMs;
    bool finds = false; // has the find bar (Ctrl+F, F3)
};

// One start of one program with one file; -1 where nothing was measured.
struct TRun
{
    std::string error;
    bool overBound = false; // the program did not finish loading within its time bound
    bool textShown = true;
    double mapped = -1, firstPaint = -1, loaded = -1, stallLoading = -1;
    double peakMB = -1;
    double pageDownWorst = -1, ctrlEnd = -1, stallKeys = -1;
    bool keysAnswered = true;
    double save = -1, stallSave = -1, peakAfterSaveMB = -1;
    int saveIntact = -1; // 1 every byte kept, 0 bytes lost or changed
    double keysTyped = -1, keysKept = -1, stallTyping = -1; // letters typed while saving
    double findAtEnd = -1, stallFind = -1;
};

double msSince(std::int64_t start, std::int64_t end)
{
    return double(end - start) / 1e6;
}

double megabytes(long kib)
{
    return kib < 0 ? -1 : double(kib) * 1024.0 / 1e6;
}

bool readFile(const std::string &path, std::string &bytes)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream out;
    out << file.rdbuf();
    bytes = out.str();
    return bool(file);
}

// The last web address of a generated file ("www.part123456.example"): found once, near
// its end. Empty when the file has none.
std::string lastAddressOf(const std::string &path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = file.tellg();
    const std::streamoff tail = std::min<std::streamoff>(size, 64 * 1024);
    std::string bytes(std::size_t(tail), '\0');
    file.seekg(size - tail);
    file.read(bytes.data(), tail);
    // The file's last line may be cut short: take the last address that is whole.
    for (std::size_t at = bytes.rfind("www.part"); at != std::string::npos && at > 0;
         at = bytes.rfind("www.part", at - 1)) {
        const std::size_t end = bytes.find(".example", at);
        if (end != std::string::npos && end - at < 32)
            return bytes.substr(at, end + 8 - at);
    }
    return {};
}

// What tells that a file was written again.
struct TFileStamp
{
    bool exists = false;
    ino_t inode = 0;
    std::int64_t modifiedNs = 0;
    off_t size = 0;
    bool operator!=(const TFileStamp &other) const
    {
        return inode != other.inode || modifiedNs != other.modifiedNs;
    }
};

TFileStamp stampOf(const std::string &path)
{
    struct stat status;
    TFileStamp stamp;
    if (stat(path.c_str(), &status) != 0)
        return stamp;
    stamp.exists = true;
    stamp.inode = status.st_ino;
    stamp.modifiedNs = std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    stamp.size = status.st_size;
    return stamp;
}

std::string findInPath(const std::string &name)
{
    const char *path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = folder + "/" + name;
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Detects the end of loading from the busy time of the program's threads.
class TIdleWatch
{
public:
    void sample(std::int64_t time, std::int64_t busy)
    {
        if (busy >= 0)
            FSamples.push_back({time, busy});
    }
    // True once the last kIdleSpan was idle; *since is when the last burst of work ended.
    bool idle(std::int64_t *since) const
    {
        if (FSamples.size() < 2 || FSamples.back().time - FSamples.front().time < kIdleSpan)
            return false;
        const std::int64_t now = FSamples.back().time;
        auto first = std::lower_bound(
            FSamples.begin(), FSamples.end(), now - kIdleSpan,
            [](const TSample &sample, std::int64_t time) { return sample.time < time; });
        const double span = double(now - first->time);
        if (double(FSamples.back().busy - first->busy) >= kIdleShare * span)
            return false;
        // The work ended at the last busy step near the span's start; later short steps
        // (a caret blinking, a ping answered) are not part of it.
        *since = first->time;
        std::size_t i = std::size_t(first - FSamples.begin());
        while (i + 1 < FSamples.size() && FSamples[i + 1].time <= first->time + kIdleSpan / 8)
            ++i;
        for (; i > 0; --i) {
            const double step = double(FSamples[i].time - FSamples[i - 1].time);
            if (double(FSamples[i].busy - FSamples[i - 1].busy) >= 0.5 * step) {
                *since = FSamples[i].time;
                break;
            }
        }
        return true;
    }

private:
    struct TSample
    {
        std::int64_t time;
        std::int64_t busy;
    };
    std::vector<TSample> FSamples;
};

class TBench
{
public:
    explicit TBench(TOptions options) : FOptions(std::move(options)) { }
    int run();

private:
    TRun runOnce(const TProgram &program, const TCase &testCase, const std::string &tag);
    void find(TChild &child, const std::string &file, TRun &result);
    void keysTypedWhileSaving(TChild &child, const std::string &file, const std::string &saved,
                              std::string typed, std::int64_t bound, TRun &result);
    double pressUntilChanged(TChild &child, const std::vector<std::uint32_t> &keys);
    void settle(std::int64_t duration);
    void print(std::FILE *out);

    TOptions FOptions;
    TXWatch FX;
    TPinger FPinger;
    std::vector<TCase> FCases;
    std::vector<TProgram> FPrograms;
    std::map<std::pair<std::size_t, std::size_t>, std::vector<TRun>> FRuns;
};

void TBench::settle(std::int64_t duration)
{
    const std::int64_t end = nowNs() + duration;
    while (nowNs() < end)
        FX.pump(end);
}

// Presses the keys and waits for the middle of the window to change; milliseconds, or -1
// when nothing changed within a second.
double TBench::pressUntilChanged(TChild &child, const std::vector<std::uint32_t> &keys)
{
    FX.pump(nowNs()); // take damage already queued, so it is not taken for the answer
    const TFrame before = FX.grab();
    const std::int64_t sent = nowNs();
    FX.keys(keys);
    const std::int64_t deadline = sent + 1000 * kMs;
    while (nowNs() < deadline && child.running()) {
        if (FX.pump(std::min(deadline, nowNs() + 2 * kMs))
            && FX.grab().differenceTo(before) > kSameFrame)
            return msSince(sent, nowNs());
    }
    return -1;
}

TRun TBench::runOnce(const TProgram &program, const TCase &testCase, const std::string &tag)
{
    TRun result;
    const fs::path work = FOptions.work;
    const fs::path runtime = work / ("runtime-" + tag);
    std::error_code error;
    fs::remove_all(runtime, error);
    fs::create_directories(runtime, error);
    fs::permissions(runtime, fs::perms::owner_all, error);

    std::string file = testCase.file;
    std::string original;
    if (testCase.save && !file.empty()) {
        // Each run saves into its own copy.
        const fs::path copy = work / ("edit-" + tag + ".nfo");
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing, error);
        file = copy.string();
        readFile(file, original);
    }

    std::vector<std::string> arguments {program.path};
    if (program.opensFiles && !file.empty()) {
        if (program.dashDash)
            arguments.push_back("--");
        arguments.push_back(file);
    }

    FX.drain();
    TChild child;
    std::string message;
    const std::int64_t start = nowNs();
    if (!child.start(arguments, {"XDG_RUNTIME_DIR=" + runtime.string()},
                     (work / ("log-" + tag + ".txt")).string(), message)) {
        result.error = message;
        return result;
    }
    const xcb_window_t window
        = FX.waitForWindow(child.pid(), start + program.bound, [&] { return child.running(); });
    if (!window) {
        result.overBound = child.running();
        result.error = child.running() ? "no window in time" : "ended without a window";
        child.kill();
        return result;
    }
    const std::int64_t mapped = nowNs();
    result.mapped = msSince(start, mapped);
    FX.watch(window);
    FPinger.start(window);

    // Until loaded: keep every picture that differs from the one before, and watch the main
    // thread's work.
    std::vector<TFrame> frames {FX.grab()};
    TIdleWatch idle;
    bool drawn = false;
    std::int64_t loadedAt = 0;
    while (true) {
        if (FX.pump(nowNs() + 5 * kMs)) {
            drawn = true;
            TFrame frame = FX.grab();
            if (frame.differenceTo(frames.back()) > kSameFrame && frames.size() < 64)
                frames.push_back(std::move(frame));
        }
        idle.sample(nowNs(), child.busyNs());
        if (drawn && idle.idle(&loadedAt))
            break;
        if (!child.running()) {
            result.error = "ended while loading";
            break;
        }
        if (nowNs() - start > program.bound) {
            result.error = "still busy at the time bound";
            result.overBound = true;
            loadedAt = nowNs();
            break;
        }
    }
    if (!result.error.empty() && !child.running()) {
        FPinger.stop();
        FX.unwatch();
        return result;
    }
    const TFrame shown = FX.grab();
    for (const TFrame &frame : frames) {
        if (frame.differenceTo(shown) <= kSameFrame) {
            result.firstPaint = msSince(start, frame.time);
            break;
        }
    }
    if (result.firstPaint < 0)
        result.firstPaint = msSince(start, shown.time);
    result.textShown = testCase.file.empty() || shown.nonBackground() >= 0.01;
    result.loaded = msSince(start, std::max(loadedAt, frames.front().time));
    // Up to the picture taken once idle, so even a start that went idle at once has pings.
    result.stallLoading = FPinger.longestWait(mapped, shown.time);
    result.peakMB = megabytes(child.peakResidentKiB());
    if (!FOptions.shots.empty())
        FX.grabWhole().save(FOptions.shots + "/" + tag + "-loaded.ppm");

    if (testCase.keys && program.opensFiles && result.error.empty()) {
        settle(150 * kMs);
        const std::int64_t keysFrom = nowNs();
        for (int i = 0; i < 10 && result.keysAnswered; ++i) {
            const double latency = pressUntilChanged(child, {kPageDown});
            result.keysAnswered = latency >= 0;
            result.pageDownWorst = std::max(result.pageDownWorst, latency);
            settle(100 * kMs);
        }
        if (result.keysAnswered) {
            result.ctrlEnd = pressUntilChanged(child, {kControl, kEnd});
            result.keysAnswered = result.ctrlEnd >= 0;
            settle(100 * kMs);
        }
        result.stallKeys = FPinger.longestWait(keysFrom, nowNs());
        if (!FOptions.shots.empty())
            FX.grabWhole().save(FOptions.shots + "/" + tag + "-keys.ppm");
        if (!result.keysAnswered)
            result.pageDownWorst = result.ctrlEnd = -1;

        if (testCase.save && program.edits) {
            if (!result.keysAnswered) {
                // The caret must be at the end; do it here when the keys above were ignored.
                FX.keys({kControl, kEnd});
                settle(300 * kMs);
            }
            FX.keys({kLetterX});
            settle(300 * kMs);
            const TFileStamp before = stampOf(file);
            const std::string expected = original + "x";
            const std::int64_t sent = nowNs();
            FX.keys({kControl, kLetterS});
            const std::int64_t deadline = sent + program.bound;
            // A program that neither works nor writes for a while will not save.
            TIdleWatch saving;
            std::int64_t written = child.writtenBytes(), lastWrite = sent, since = 0;
            // Letters typed while the file is written.
            std::string typed;
            std::int64_t nextKey = sent + kKeyInterval, firstKey = 0, lastKey = 0;
            while (nowNs() < deadline && child.running()) {
                FX.pump(nowNs() + kMs);
                if (typed.size() < std::size_t(kKeysWhileSaving) && nowNs() >= nextKey) {
                    const char letter = char('a' + typed.size() % 26);
                    lastKey = nowNs();
                    if (typed.empty())
                        firstKey = lastKey;
                    FX.keys({std::uint32_t(letter)});
                    typed += letter;
                    nextKey = lastKey + kKeyInterval;
                }
                saving.sample(nowNs(), child.busyNs());
                if (const std::int64_t w = child.writtenBytes(); w != written) {
                    written = w;
                    lastWrite = nowNs();
                }
                if (nowNs() - lastWrite > 3000 * kMs && saving.idle(&since)
                    && nowNs() - since > 3000 * kMs)
                    break;
                // Written in place or renamed into place, and long enough.
                const TFileStamp now = stampOf(file);
                if (now.exists && now != before && std::uintmax_t(now.size) >= expected.size()) {
                    result.save = msSince(sent, nowNs());
                    break;
                }
            }
            // Pings sent while the file was being written count with their whole wait, also
            // when the answer came only after the file was in place (a window that writes on
            // its own thread answers at once; one that writes in its event loop, only later).
            const std::int64_t savedAt = nowNs();
            settle(200 * kMs);
            result.stallSave = FPinger.longestWait(sent, savedAt);
            if (!typed.empty())
                result.stallTyping = FPinger.longestWait(firstKey, lastKey + 20 * kMs);
            std::string saved;
            readFile(file, saved);
            result.saveIntact = result.save >= 0 && saved == expected ? 1 : 0;
            result.peakAfterSaveMB = megabytes(child.peakResidentKiB());
            // Only letters typed before the file was in place count.
            if (result.save >= 0 && !typed.empty())
                keysTypedWhileSaving(child, file, expected, typed, program.bound, result);
        }
        if (testCase.find && program.finds)
            find(child, file, result);
    }

    FPinger.stop();
    if (FOptions.trace) {
        std::fprintf(stderr, "\n[%s] mapped %.0f, frames", tag.c_str(), msSince(start, mapped));
        for (const TFrame &frame : frames)
            std::fprintf(stderr, " %.0f", msSince(start, frame.time));
        std::fprintf(stderr, ", loaded %.0f, end %.0f\n  %s\n", result.loaded,
                     msSince(start, nowNs()), FPinger.slowPings(start, 20).c_str());
    }
    FX.requestClose();
    if (!child.waitForExit(nowNs() + 10'000 * kMs))
        child.kill();
    FX.unwatch();
    fs::remove_all(runtime, error);
    if (testCase.save && file != testCase.file)
        fs::remove(file, error);
    return result;
}

// Writes the file again and counts the typed letters it holds behind the text saved before
// (in order; any other byte there counts as none kept).
void TBench::keysTypedWhileSaving(TChild &child, const std::string &file, const std::string &saved,
                                  std::string typed, std::int64_t bound, TRun &result)
{
    const TFileStamp before = stampOf(file);
    const std::int64_t sent = nowNs();
    FX.keys({kControl, kLetterS});
    while (nowNs() < sent + bound && child.running() && !(stampOf(file) != before))
        FX.pump(nowNs() + 2 * kMs);
    settle(200 * kMs);
    std::string again;
    if (!(stampOf(file) != before) || !readFile(file, again)
        || again.compare(0, saved.size(), saved) != 0)
        return;
    const std::string tail = again.substr(saved.size());
    std::size_t at = 0;
    for (const char c : tail) {
        at = typed.find(c, at);
        if (at == std::string::npos)
            return;
        ++at;
    }
    result.keysTyped = double(typed.size());
    result.keysKept = double(tail.size());
}

void TBench::find(TChild &child, const std::string &file, TRun &result)
{
    const std::string needle = lastAddressOf(file);
    if (needle.empty())
        return;
    const std::int64_t from = nowNs();
    FX.keys({kControl, kHome});
    settle(300 * kMs);
    FX.keys({kControl, kLetterF});
    settle(100 * kMs);
    // Letters, digits and "." are their own key symbols.
    for (const char c : needle) {
        FX.keys({std::uint32_t(static_cast<unsigned char>(c))});
        settle(30 * kMs);
    }
    settle(500 * kMs);
    FX.keys({kEscape});
    settle(100 * kMs);
    FX.keys({kControl, kHome});
    settle(300 * kMs);
    result.findAtEnd = pressUntilChanged(child, {kF3});
    settle(300 * kMs);
    FX.keys({kControl, kLetterF});
    settle(100 * kMs);
    FX.keys({kEnd});
    FX.keys({kLetterY});
    settle(500 * kMs);
    for (int i = 0; i < 2; ++i) {
        FX.keys({kReturn});
        settle(500 * kMs);
    }
    FX.keys({kEscape});
    settle(100 * kMs);
    result.stallFind = FPinger.longestWait(from, nowNs());
}

// Minimum and median of the measured values; counts how many runs gave one.
struct TStats
{
    double minimum = -1, median = -1;
    std::size_t count = 0;
};

TStats statsOf(std::vector<double> values)
{
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return v < 0; }),
                 values.end());
    TStats stats;
    stats.count = values.size();
    if (values.empty())
        return stats;
    std::sort(values.begin(), values.end());
    stats.minimum = values.front();
    const std::size_t n = values.size();
    stats.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return stats;
}

std::string formatNumber(double value)
{
    char text[32];
    if (value < 0)
        return "-";
    if (value >= 100)
        std::snprintf(text, sizeof text, "%.0f", value);
    else if (value >= 10)
        std::snprintf(text, sizeof text, "%.1f", value);
    else
        std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

int TBench::run()
{
    std::string error;
    if (!FX.open(error) || !FPinger.open(error)) {
        std::fprintf(stderr, "bench-e2e: %s\n", error.c_str());
        return 1;
    }

    const std::string peer = findInPath(FOptions.peer);
    FPrograms = {
        {'a', "(a) empty Qt window", FOptions.empty, false, false, false, 120'000 * kMs},
        {'b', "(b) QPlainTextEdit", FOptions.plain, true, true, false, 120'000 * kMs},
        {'c', "(c) kelvane", FOptions.kelvane, true, true, true, 120'000 * kMs, true},
        // A viewer: it is not asked to save.
        {'d', "(d) " + FOptions.peer, peer, true, false, false, 60'000 * kMs},
    };

    const struct
    {
        const char *id;
        const char *label;
        const char *name;
        bool big, keys, save, find;
    } cases[] = {
        {"none", "no file", "", false, false, false, false},
        {"13k", "13 KB", "art-13k.nfo", false, false, false, false},
        {"27k", "27 KB", "art-27k.nfo", false, false, false, false},
        {"1m", "1 MiB", "gen-1m.nfo", true, false, false, false},
        {"10m", "10 MiB", "gen-10m.nfo", true, true, false, false},
        {"64m", "64 MiB", "gen-64m.nfo", true, true, true, true},
        // The same art as UTF-8 (with the byte order mark), as newer release notes are.
        {"64m-utf8", "64 MiB UTF-8", "gen-64m-utf8.nfo", true, true, false, false},
    };
    const std::string wanted = "," + FOptions.cases + ",";
    for (const auto &c : cases) {
        // The start without a file is the floor of every ratio: always measured.
        if (*c.name && wanted.find(std::string(",") + c.id + ",") == std::string::npos)
            continue;
        TCase testCase {c.label, "", 0, c.big, c.keys, c.save, c.find};
        if (*c.name) {
            testCase.file = (fs::path(FOptions.fixtures) / c.name).string();
            std::error_code sizeError;
            testCase.bytes = fs::file_size(testCase.file, sizeError);
            if (sizeError) {
                std::fprintf(stderr, "bench-e2e: missing fixture %s\n", testCase.file.c_str());
                return 1;
            }
        }
        FCases.push_back(testCase);
    }

    // The program starts read-only unless its settings say otherwise, and the save case types
    // into it: its settings (beside it when that folder is writable, else in the configuration
    // home) start editable. Each run writes the state back at its close.
    for (const fs::path &folder : {fs::path(FOptions.kelvane).parent_path(),
                                   fs::path(std::getenv("XDG_CONFIG_HOME")) / "kelvane"}) {
        std::error_code ignored;
        fs::create_directories(folder, ignored);
        std::ofstream settings(folder / "kelvane.ini", std::ios::binary | std::ios::trunc);
        settings << "[Options]\r\nReadOnly=0\r\n";
    }

    // A first start of each program fills the caches every later start finds warm.
    for (const TProgram &program : FPrograms) {
        if (!program.path.empty())
            runOnce(program, FCases.front(), std::string("warm-") + program.column);
    }
    // A program that passed its time bound is not started again with that file or a bigger
    // one: its cells say so, and the benchmark keeps to its few minutes.
    std::map<std::size_t, std::size_t> overBoundFrom;
    for (int round = 0; round < FOptions.runs; ++round) {
        for (std::size_t c = 0; c < FCases.size(); ++c) {
            for (std::size_t p = 0; p < FPrograms.size(); ++p) {
                const TProgram &program = FPrograms[p];
                if (program.path.empty() || (!program.opensFiles && !FCases[c].file.empty()))
                    continue;
                if (overBoundFrom.count(p) && c >= overBoundFrom[p]) {
                    TRun skipped;
                    skipped.overBound = true;
                    FRuns[{c, p}].push_back(skipped);
                    continue;
                }
                std::fprintf(stderr, "\rrun %d/%d  %-8s %-28s", round + 1, FOptions.runs,
                             FCases[c].label.c_str(), program.title.c_str());
                const std::string tag = std::string(1, program.column) + "-" + std::to_string(c);
                const TRun run = runOnce(program, FCases[c], tag);
                if (!run.error.empty())
                    std::fprintf(stderr, "\n  %s, %s: %s\n", program.title.c_str(),
                                 FCases[c].label.c_str(), run.error.c_str());
                if (run.overBound && !overBoundFrom.count(p))
                    overBoundFrom[p] = c;
                FRuns[{c, p}].push_back(run);
            }
        }
    }
    std::fprintf(stderr, "\r%70s\r", "");

    print(stdout);
    if (!FOptions.out.empty()) {
        std::FILE *out = std::fopen(FOptions.out.c_str(), "w");
        if (!out) {
            std::fprintf(stderr, "bench-e2e: cannot write \"%s\": %s\n", FOptions.out.c_str(),
                         std::strerror(errno));
            return 1;
        }
        print(out);
        std::fclose(out);
    }
    return 0;
}

void TBench::print(std::FILE *out)
{
    const std::size_t kA = 0, kB = 1, kC = 2;
    auto runsOf = [&](std::size_t c, std::size_t p) -> const std::vector<TRun> & {
        static const std::vector<TRun> none;
        const auto found = FRuns.find({c, p});
        return found == FRuns.end() ? none : found->second;
    };
    auto stats = [&](std::size_t c, std::size_t p, double TRun::*field) {
        std::vector<double> values;
        for (const TRun &run : runsOf(c, p))
            values.push_back(run.*field);
        return statsOf(values);
    };
    auto textShown = [&](std::size_t c, std::size_t p) {
        const std::vector<TRun> &runs = runsOf(c, p);
        return std::all_of(runs.begin(), runs.end(), [](const TRun &r) { return r.textShown; });
    };
    auto cell = [&](std::size_t c, std::size_t p, double TRun::*field) -> std::string {
        const TProgram &program = FPrograms[p];
        if (program.path.empty())
            return "not installed";
        if (!program.opensFiles && !FCases[c].file.empty())
            return "";
        const TStats s = stats(c, p, field);
        const std::vector<TRun> &runs = runsOf(c, p);
        if (s.count == 0 && !runs.empty()
            && std::all_of(runs.begin(), runs.end(), [](const TRun &r) { return r.overBound; }))
            return "over " + std::to_string(program.bound / 1'000'000'000) + " s";
        if (s.count == 0)
            return runs.empty() ? "" : "none";
        std::string text = formatNumber(s.minimum) + " / " + formatNumber(s.median);
        if (field == &TRun::firstPaint && !textShown(c, p))
            text += " !";
        if (s.count < runsOf(c, p).size())
            text += " (" + std::to_string(s.count) + ")";
        return text;
    };
    // The floor (a) never opens a file: its start without one stands for every row.
    auto median = [&](std::size_t c, std::size_t p, double TRun::*field) {
        return stats(p == kA ? 0 : c, p, field).median;
    };
    auto ratio = [&](double numerator, double denominator) -> std::string {
        if (numerator < 0 || denominator <= 0)
            return "-";
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", numerator / denominator);
        return text;
    };

    std::fprintf(out, "End to end, %d runs per cell, \"min / median\"; ratios of medians\n",
                 FOptions.runs);
    std::fprintf(out, "%-8s %-24s", "case", "measure");
    for (const TProgram &program : FPrograms)
        std::fprintf(out, " %-22s", program.title.substr(0, 22).c_str());
    std::fprintf(out, " %7s %7s\n", "c/a", "c/b");

    struct TRow
    {
        const char *name;
        double TRun::*field;
        bool ratios;
        bool (*applies)(const TCase &);
    };
    static const TRow rows[] = {
        {"window mapped ms", &TRun::mapped, false, [](const TCase &) { return true; }},
        {"first paint ms", &TRun::firstPaint, true, [](const TCase &) { return true; }},
        {"whole file loaded ms", &TRun::loaded, true, [](const TCase &c) { return c.big; }},
        {"longest stall to idle ms", &TRun::stallLoading, false,
         [](const TCase &) { return true; }},
        {"peak memory MB", &TRun::peakMB, true, [](const TCase &) { return true; }},
        {"Page Down ms, worst of 10", &TRun::pageDownWorst, false,
         [](const TCase &c) { return c.keys; }},
        {"Ctrl+End ms", &TRun::ctrlEnd, false, [](const TCase &c) { return c.keys; }},
        {"longest stall keys ms", &TRun::stallKeys, false, [](const TCase &c) { return c.keys; }},
        {"save ms (Ctrl+S to disk)", &TRun::save, true, [](const TCase &c) { return c.save; }},
        {"longest stall saving ms", &TRun::stallSave, false, [](const TCase &c) { return c.save; }},
        {"keys kept of 20 typed", &TRun::keysKept, false, [](const TCase &c) { return c.save; }},
        {"longest stall typing ms", &TRun::stallTyping, false,
         [](const TCase &c) { return c.save; }},
        {"peak memory after save MB", &TRun::peakAfterSaveMB, false,
         [](const TCase &c) { return c.save; }},
        {"F3 to a match at end ms", &TRun::findAtEnd, false, [](const TCase &c) { return c.find; }},
        {"longest stall finding ms", &TRun::stallFind, false,
         [](const TCase &c) { return c.find; }},
    };
    for (std::size_t c = 0; c < FCases.size(); ++c) {
        bool firstRow = true;
        for (const TRow &row : rows) {
            if (!row.applies(FCases[c]))
                continue;
            std::fprintf(out, "%-8s %-24s", firstRow ? FCases[c].label.c_str() : "", row.name);
            firstRow = false;
            for (std::size_t p = 0; p < FPrograms.size(); ++p)
                std::fprintf(out, " %-22s", cell(c, p, row.field).c_str());
            const double mc = median(c, kC, row.field);
            const bool timeAgainstFloor = row.field == &TRun::firstPaint;
            std::fprintf(
                out, " %7s %7s\n",
                row.ratios && timeAgainstFloor ? ratio(mc, median(c, kA, row.field)).c_str() : "",
                row.ratios && !FCases[c].file.empty() ? ratio(mc, median(c, kB, row.field)).c_str()
                                                      : "");
        }
        if (FCases[c].big) {
            std::fprintf(out, "%-8s %-24s", "", "peak B per file B over (a)");
            const double floor = median(0, kA, &TRun::peakMB);
            for (std::size_t p = 0; p < FPrograms.size(); ++p) {
                const double peak = median(c, p, &TRun::peakMB);
                std::string text = p == kA ? "" : FPrograms[p].path.empty() ? "not installed" : "-";
                if (p != kA && peak >= 0 && floor >= 0)
                    text = formatNumber((peak - floor) * 1e6 / double(FCases[c].bytes));
                std::fprintf(out, " %-22s", text.c_str());
            }
            std::fprintf(out, "\n");
        }
        if (FCases[c].save) {
            std::fprintf(out, "%-8s %-24s", "", "save kept every byte");
            for (std::size_t p = 0; p < FPrograms.size(); ++p) {
                int intact = 0, measured = 0;
                for (const TRun &run : runsOf(c, p)) {
                    measured += run.saveIntact >= 0;
                    intact += run.saveIntact == 1;
                }
                std::string text = p == kA ? "" : FPrograms[p].path.empty() ? "not installed" : "-";
                if (measured)
                    text = std::to_string(intact) + " of " + std::to_string(measured) + " runs";
                std::fprintf(out, " %-22s", text.c_str());
            }
            std::fprintf(out, "\n");
        }
    }
    std::fprintf(out,
                 "\"!\": the window's middle showed no text (a single colour) in some run.\n"
                 "\"(n)\": only n runs gave a value (a key not answered within 1 s, a time "
                 "bound reached).\n\n");

    // The targets, judged on medians. A case left out of this run is not judged.
    std::vector<std::string> lines;
    auto judge = [&](const std::string &what, double value, double limit, const char *unit,
                     const std::string &failure = {}, const std::string &note = {}) {
        char text[256];
        if (!failure.empty())
            std::snprintf(text, sizeof text, "%-58s %s  FAIL", what.c_str(), failure.c_str());
        else if (value < 0)
            std::snprintf(text, sizeof text, "%-58s not measured", what.c_str());
        else
            std::snprintf(text, sizeof text, "%-58s %8.2f%s (<= %g%s)  %s%s", what.c_str(), value,
                          unit, limit, unit, value <= limit ? "PASS" : "FAIL", note.c_str());
        lines.push_back(text);
    };
    auto caseIndex = [&](const std::string &label) {
        for (std::size_t c = 0; c < FCases.size(); ++c)
            if (FCases[c].label == label)
                return c;
        return FCases.size();
    };
    auto ratioOf = [&](std::size_t c, std::size_t p, double TRun::*field) {
        const double mc = median(c, kC, field);
        const double other = median(c, p, field);
        return mc >= 0 && other > 0 ? mc / other : -1;
    };
    auto blank = [&](std::size_t c) {
        return textShown(c, kC) ? std::string() : std::string("no text shown");
    };

    const std::size_t noFile = 0, small = caseIndex("13 KB"), medium = caseIndex("27 KB"),
                      ten = caseIndex("10 MiB"), big = caseIndex("64 MiB"),
                      bigUtf8 = caseIndex("64 MiB UTF-8");
    const bool haveTen = ten < FCases.size(), haveBig = big < FCases.size();
    judge("start-up to first paint, no file: (c)/(a)", ratioOf(noFile, kA, &TRun::firstPaint), 1.0,
          " x");
    for (std::size_t c : {small, medium}) {
        if (c < FCases.size())
            judge("text art " + FCases[c].label + " to first paint: (c)/(b)",
                  ratioOf(c, kB, &TRun::firstPaint), 1.0, " x", blank(c));
    }
    if (haveTen)
        judge("10 MiB first paint: (c)/(a)", ratioOf(ten, kA, &TRun::firstPaint), 2, " x",
              blank(ten));
    if (haveBig) {
        judge("64 MiB first paint: (c)/(a)", ratioOf(big, kA, &TRun::firstPaint), 5, " x",
              blank(big));
        judge("64 MiB whole file loaded: (c)/(b)", ratioOf(big, kB, &TRun::loaded), 0.03, " x");
    }
    for (std::size_t c : {ten, big, bigUtf8}) {
        if (c >= FCases.size())
            continue;
        const double stall
            = std::max(median(c, kC, &TRun::stallLoading), median(c, kC, &TRun::stallKeys));
        judge(FCases[c].label + " longest stall loading, scrolling, Ctrl+End", stall, 20, " ms");
        const bool answered = stats(c, kC, &TRun::pageDownWorst).count > 0
            && stats(c, kC, &TRun::ctrlEnd).count > 0;
        judge(FCases[c].label + " Ctrl+End and every Page Down painted",
              std::max(median(c, kC, &TRun::pageDownWorst), median(c, kC, &TRun::ctrlEnd)), 50,
              " ms", answered || runsOf(c, kC).empty() ? "" : "keys did not change the window");
    }
    if (haveBig)
        judge("64 MiB longest stall finding", median(big, kC, &TRun::stallFind), 20, " ms");
    judge("memory, no file: (c) peak", median(noFile, kC, &TRun::peakMB), 35, " MB");
    for (std::size_t c : {ten, big, bigUtf8}) {
        if (c >= FCases.size())
            continue;
        const double floor = median(noFile, kA, &TRun::peakMB);
        const double peak = median(c, kC, &TRun::peakMB);
        judge(FCases[c].label + " peak bytes per file byte over (a)",
              peak >= 0 && floor >= 0 ? (peak - floor) * 1e6 / double(FCases[c].bytes) : -1, 6,
              " B", {}, "  (2 is the aim)");
    }
    if (haveBig) {
        int intact = 0, measured = 0;
        for (const TRun &run : runsOf(big, kC)) {
            measured += run.saveIntact >= 0;
            intact += run.saveIntact == 1;
        }
        char text[256];
        std::snprintf(text, sizeof text, "%-58s %d of %d runs  %s",
                      "64 MiB edited at the end and saved keeps every byte", intact, measured,
                      measured && intact == measured ? "PASS" : "FAIL");
        lines.push_back(text);
        judge("64 MiB longest stall while it is saved", median(big, kC, &TRun::stallSave), 20,
              " ms");
        int everyKey = 0, counted = 0;
        for (const TRun &run : runsOf(big, kC)) {
            counted += run.saveIntact >= 0;
            everyKey += run.keysKept > 0 && run.keysKept == run.keysTyped;
        }
        std::snprintf(text, sizeof text, "%-58s %d of %d runs  %s",
                      "64 MiB every key typed while it is saved kept", everyKey, counted,
                      counted && everyKey == counted ? "PASS" : "FAIL");
        lines.push_back(text);
        judge("64 MiB longest stall typing while it is saved", median(big, kC, &TRun::stallTyping),
              20, " ms");
    }
    if (!FOptions.microSummary.empty()) {
        std::ifstream summary(FOptions.microSummary);
        std::string line;
        while (std::getline(summary, line)) {
            if (line.rfind("target: ", 0) == 0)
                lines.push_back(line.substr(8));
        }
    }
    std::fprintf(out, "Targets\n");
    for (const std::string &line : lines)
        std::fprintf(out, "  %s\n", line.c_str());
}

bool parse(int argc, char **argv, TOptions &options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        if (name == "--fixtures")
            options.fixtures = value;
        else if (name == "--work")
            options.work = value;
        else if (name == "--empty")
            options.empty = value;
        else if (name == "--plain")
            options.plain = value;
        else if (name == "--kelvane")
            options.kelvane = value;
        else if (name == "--peer")
            options.peer = value;
        else if (name == "--runs")
            options.runs = std::max(1, std::atoi(value.c_str()));
        else if (name == "--micro-summary")
            options.microSummary = value;
        else if (name == "--out")
            options.out = value;
        else if (name == "--cases")
            options.cases = value;
        else if (name == "--shots")
            options.shots = value;
        else if (name == "--trace")
            options.trace = value == "1";
        else
            return false;
    }
    return !options.fixtures.empty() && !options.work.empty() && !options.empty.empty()
        && !options.plain.empty() && !options.kelvane.empty();
}

} // namespace

int main(int argc, char **argv)
{
    TOptions options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: bench-e2e --fixtures DIR --work DIR --empty PATH --plain PATH "
                     "--kelvane PATH [--peer NAME] [--runs N] [--cases LIST] "
                     "[--micro-summary FILE] [--out FILE] [--shots DIR]\n");
        return 2;
    }
    // Every program starts in the same clean environment: a home of the benchmark's own
    // (kept between runs, so font caches are warm), the X display, no desktop session.
    const fs::path home = fs::path(options.work) / "home";
    std::error_code error;
    fs::create_directories(home, error);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER", "QT_SCALE_FACTOR",
                             "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                             "QT_STYLE_OVERRIDE", "XDG_CURRENT_DESKTOP", "WAYLAND_DISPLAY"})
        unsetenv(name);
    TBench bench(options);
    return bench.run();
}
