// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

// Watches a program from outside, through the X server it draws on: finds its main window,
// grabs what it shows, types keys into it and measures how long its event loop takes to
// answer. Nothing here needs the program's help.

// CLOCK_MONOTONIC in nanoseconds.
std::int64_t nowNs();

// The pixels of the middle of a window (from 10 % to 70 % of its width, 25 % to 75 % of
// its height): where every program here shows the top of the document, away from tool bars,
// caret and scroll bars.
struct TFrame
{
    std::int64_t time = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB

    // The share of pixels that differ from the other frame (1 when the sizes differ).
    double differenceTo(const TFrame &other) const;
    // The share of pixels that differ from the frame's most common colour.
    double nonBackground() const;
    // Writes the frame as a binary PPM picture.
    bool save(const std::string &path) const;
};

class TXWatch
{
public:
    TXWatch() = default;
    ~TXWatch();
    TXWatch(const TXWatch &) = delete;
    TXWatch &operator=(const TXWatch &) = delete;

    // Connects to $DISPLAY; false with a reason when the server lacks what is needed.
    bool open(std::string &error);

    // Forgets the events queued so far (windows of earlier runs).
    void drain();
    // Waits until the process maps a top-level window; 0 when the deadline passed or
    // stillRunning() said no.
    template <typename F>
    xcb_window_t waitForWindow(pid_t pid, std::int64_t deadline, F &&stillRunning)
    {
        while (nowNs() < deadline) {
            if (const xcb_window_t window = nextMappedWindow(pid, nowNs() + 20'000'000))
                return window;
            if (!stillRunning())
                return 0;
        }
        return 0;
    }

    // Starts following the window's drawing and gives it the keyboard focus.
    void watch(xcb_window_t window);
    void unwatch();
    // Handles events until the deadline; true when the window was drawn on meanwhile.
    bool pump(std::int64_t deadline);
    // The middle of the window (see TFrame), or the whole of it.
    TFrame grab();
    TFrame grabWhole();

    // Presses the keys in order and releases them in reverse (X key symbols).
    void keys(const std::vector<std::uint32_t> &keysyms);
    // Asks the window to close, as a window manager's close button does.
    void requestClose();

private:
    xcb_window_t nextMappedWindow(pid_t pid, std::int64_t deadline);
    bool waitForEvent(std::int64_t deadline);
    void handle(xcb_generic_event_t *event, bool &damaged);
    void updateGeometry();
    std::uint8_t keycodeOf(std::uint32_t keysym);
    TFrame grabArea(int x, int y, int width, int height);

    xcb_connection_t *FConnection = nullptr;
    xcb_window_t FRoot = 0;
    std::uint8_t FDamageEvent = 0;
    xcb_atom_t FWmProtocols = 0, FDeleteWindow = 0, FWmPid = 0;
    std::vector<std::uint32_t> FKeysyms;
    std::uint8_t FMinKeycode = 0;
    int FKeysymsPerCode = 0;

    xcb_window_t FWindow = 0;
    std::uint32_t FDamage = 0;
    int FX = 0, FY = 0, FWidth = 0, FHeight = 0;
};

// Sends _NET_WM_PING to the window every few milliseconds from its own connection and
// thread, and keeps when each answer came back. Qt and GTK answer it from their event loop,
// so the time to an answer is how long that loop could not run.
class TPinger
{
public:
    ~TPinger();
    bool open(std::string &error);

    void start(xcb_window_t window);
    void stop();
    // The longest wait for an answer among the pings sent in [from, to], in milliseconds; a
    // ping still unanswered counts until now. -1 when none was sent then.
    double longestWait(std::int64_t from, std::int64_t to);
    // For tracing: each stall over limitMs as "sent+wait", in ms from start.
    std::string slowPings(std::int64_t start, double limitMs);

private:
    struct TPing
    {
        std::int64_t sent = 0;
        std::int64_t answered = 0;
    };
    void run();

    xcb_connection_t *FConnection = nullptr;
    xcb_window_t FRoot = 0;
    xcb_atom_t FWmProtocols = 0, FPing = 0;
    std::thread FThread;
    std::atomic<bool> FQuit {false};
    std::atomic<xcb_window_t> FTarget {0};
    std::mutex FMutex;
    std::uint32_t FGeneration = 0;
    std::vector<TPing> FPings;
};
