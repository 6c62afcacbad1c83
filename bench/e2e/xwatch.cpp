// SPDX-License-Identifier: GPL-3.0-or-later
#include "xwatch.h"

#include <xcb/damage.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <unordered_map>

// Seconds and nanoseconds are folded into one signed 64-bit count: 2 s and 5 ns give
// 2,000,000,005. Deadlines, frame times and ping times share this scale, so they can be subtracted
// from one another but not compared with wall-clock time.
std::int64_t nowNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

double TFrame::differenceTo(const TFrame &other) const
{
    // An empty frame is what a failed grab returns. Two of them have equal sizes yet count as
    // wholly different here, and the test also keeps the division below away from zero.
    if (width != other.width || height != other.height || pixels.empty())
        return 1.0;
    std::size_t differing = 0;
    // The mask leaves the top byte out of the comparison, since it carries no colour. With 3 of 12
    // pixels differing the result is 0.25.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        differing += ((pixels[i] ^ other.pixels[i]) & 0xFFFFFF) != 0;
    return double(differing) / double(pixels.size());
}

double TFrame::nonBackground() const
{
    if (pixels.empty())
        return 0;
    std::unordered_map<std::uint32_t, std::size_t> counts;
    std::size_t most = 0;
    // The largest count is tracked while counting, so no second pass is needed. If 900 of 1000
    // pixels share a colour, the result is 0.1; a frame of one colour gives 0.
    for (std::uint32_t pixel : pixels)
        most = std::max(most, ++counts[pixel & 0xFFFFFF]);
    return 1.0 - double(most) / double(pixels.size());
}

bool TFrame::save(const std::string &path) const
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (std::uint32_t pixel : pixels) {
        const unsigned char rgb[3]
            = {static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
               static_cast<unsigned char>(pixel)};
        std::fwrite(rgb, 1, 3, file);
    }
    // Closing flushes what stdio still buffers, so a write error may first show up here.
    return std::fclose(file) == 0;
}

namespace {

// The 0 passed for only_if_exists makes the server create the atom if it is new. XCB_ATOM_NONE
// therefore means that the request itself failed.
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Waits for the connection's socket to become readable, at most until the deadline.
void waitReadable(xcb_connection_t *connection, std::int64_t deadline)
{
    // The outcome of the wait is not reported: callers poll the event queue and look at the clock
    // again, so a timeout or an early wake-up does no harm.
    const std::int64_t left = deadline - nowNs();
    if (left <= 0)
        return;
    pollfd descriptor {xcb_get_file_descriptor(connection), POLLIN, 0};
    // tv_nsec must stay below one second, so 1,500,000,000 ns becomes 1 s and 500,000,000 ns.
    const timespec timeout {time_t(left / 1'000'000'000), long(left % 1'000'000'000)};
    ppoll(&descriptor, 1, &timeout, nullptr);
}

xcb_window_t rootOf(xcb_connection_t *connection, int screenNumber)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The iterator is advanced screen by screen; a number past the last screen ends with rem at 0
    // and yields 0 instead of a root window.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    return screens.rem ? screens.data->root : 0;
}

void selectOnRoot(xcb_connection_t *connection, xcb_window_t root, std::uint32_t mask)
{
    // Event masks are kept per client, so this leaves other programs' selections alone but
    // replaces the mask this connection had on the root before.
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
}

} // namespace

TXWatch::~TXWatch()
{
    // A failed open() also leaves FConnection set, and xcb wants even a connection in the error
    // state to be disconnected.
    if (FConnection)
        xcb_disconnect(FConnection);
}

bool TXWatch::open(std::string &error)
{
    int screen = 0;
    FConnection = xcb_connect(nullptr, &screen);
    // xcb_connect() does not return null on failure; the error has to be read from the connection
    // it returns.
    if (xcb_connection_has_error(FConnection)) {
        error = "cannot connect to the X display (is DISPLAY set?)";
        return false;
    }
    FRoot = rootOf(FConnection, screen);

    // These two replies belong to xcb's own cache and must not be freed, unlike the other replies
    // in this function.
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(FConnection, &xcb_damage_id);
    const xcb_query_extension_reply_t *test = xcb_get_extension_data(FConnection, &xcb_test_id);
    if (!damage || !damage->present || !test || !test->present) {
        error = "the X server lacks the DAMAGE or XTEST extension";
        return false;
    }
    // The server assigns extension event numbers at run time, so the number handle() compares with
    // has to be computed from the reported base.
    FDamageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
    // DAMAGE requires a client to negotiate the version before it uses other requests. The reply
    // is fetched just to complete that exchange.
    std::free(xcb_damage_query_version_reply(FConnection,
                                             xcb_damage_query_version(FConnection, 1, 1), nullptr));

    FWmProtocols = internAtom(FConnection, "WM_PROTOCOLS");
    FDeleteWindow = internAtom(FConnection, "WM_DELETE_WINDOW");
    FWmPid = internAtom(FConnection, "_NET_WM_PID");

    const xcb_setup_t *setup = xcb_get_setup(FConnection);
    FMinKeycode = setup->min_keycode;
    xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
        FConnection,
        xcb_get_keyboard_mapping(FConnection, setup->min_keycode,
                                 std::uint8_t(setup->max_keycode - setup->min_keycode + 1)),
        nullptr);
    if (!mapping) {
        error = "cannot read the keyboard mapping";
        return false;
    }
    FKeysymsPerCode = mapping->keysyms_per_keycode;
    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
    // The symbols are copied because they lie inside the reply, which is freed next. They form a
    // flat table with FKeysymsPerCode entries for each keycode, starting at FMinKeycode.
    FKeysyms.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(mapping));
    std::free(mapping);

    // Map and configure events of every top-level window.
    selectOnRoot(FConnection, FRoot, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    return true;
}

void TXWatch::drain()
{
    xcb_flush(FConnection);
    // Errors from requests sent without a check arrive in this same queue, so they are discarded
    // along with the events.
    while (xcb_generic_event_t *event = xcb_poll_for_event(FConnection))
        std::free(event);
}

// True means that the connection still works, not that an event came: a timeout returns true as
// well. Callers must therefore test the deadline themselves.
bool TXWatch::waitForEvent(std::int64_t deadline)
{
    // Requests still in the output buffer must leave before the sleep, or the server could not
    // send the events they lead to.
    xcb_flush(FConnection);
    waitReadable(FConnection, deadline);
    return !xcb_connection_has_error(FConnection);
}

// The queue is read at least once, even when the deadline has already passed. A map event is used
// up by the check, so a window that gets its process id property only after being mapped is not
// found by a later call.
xcb_window_t TXWatch::nextMappedWindow(pid_t pid, std::int64_t deadline)
{
    do {
        while (xcb_generic_event_t *event = xcb_poll_for_event(FConnection)) {
            xcb_window_t mapped = 0;
            // The top bit marks events sent by another client through SendEvent; masking it off
            // leaves the plain event number.
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                // Menus, tooltips and similar popups bypass the window manager with this flag, and
                // must not be taken for the main window.
                if (!map->override_redirect)
                    mapped = map->window;
            }
            std::free(event);
            if (!mapped)
                continue;
            xcb_get_property_reply_t *property = xcb_get_property_reply(
                FConnection,
                xcb_get_property(FConnection, 0, mapped, FWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            // One 32-bit value is 4 bytes long. A missing property or one of another type gives
            // length 0, so the value is not read and the window is passed over.
            const bool ours = property && xcb_get_property_value_length(property) == 4
                && *static_cast<std::uint32_t *>(xcb_get_property_value(property))
                    == std::uint32_t(pid);
            std::free(property);
            if (ours)
                return mapped;
        }
    } while (nowNs() < deadline && waitForEvent(deadline));
    return 0;
}

void TXWatch::watch(xcb_window_t window)
{
    FWindow = window;
    FDamage = xcb_generate_id(FConnection);
    // At this level the server reports once when the damaged region stops being empty, then stays
    // silent until handle() empties it again.
    xcb_damage_create(FConnection, FDamage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    // What a window manager does with a new main window: it gets the keyboard.
    xcb_set_input_focus(FConnection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    updateGeometry();
}

// A repeated call finds FDamage at 0 and destroys nothing. The closing drain() sends the request
// out and drops events already received for the old window.
void TXWatch::unwatch()
{
    if (FDamage)
        xcb_damage_destroy(FConnection, FDamage); // an error if the window is gone: ignored
    FDamage = 0;
    FWindow = 0;
    drain();
}

void TXWatch::updateGeometry()
{
    xcb_get_geometry_reply_t *geometry
        = xcb_get_geometry_reply(FConnection, xcb_get_geometry(FConnection, FWindow), nullptr);
    // Geometry is relative to the parent, which may be a window manager's frame, so the position
    // comes from translating the window's own origin to root coordinates.
    xcb_translate_coordinates_reply_t *position = xcb_translate_coordinates_reply(
        FConnection, xcb_translate_coordinates(FConnection, FWindow, FRoot, 0, 0), nullptr);
    // If the window has vanished, a reply is null and the last known geometry stays in force.
    if (geometry && position) {
        FX = position->dst_x;
        FY = position->dst_y;
        FWidth = geometry->width;
        FHeight = geometry->height;
    }
    std::free(geometry);
    std::free(position);
}

void TXWatch::handle(xcb_generic_event_t *event, bool &damaged)
{
    const std::uint8_t type = event->response_type & 0x7F;
    if (type == FDamageEvent) {
        const auto *notify = reinterpret_cast<xcb_damage_notify_event_t *>(event);
        if (notify->damage == FDamage) {
            damaged = true;
            // Subtracting with no region given clears all the damage, which lets the next drawing
            // raise a new event. The flag is set but not reset here, so one pump() can gather
            // several events into one result.
            xcb_damage_subtract(FConnection, FDamage, XCB_NONE, XCB_NONE);
        }
    } else if (type == XCB_CONFIGURE_NOTIFY) {
        if (reinterpret_cast<xcb_configure_notify_event_t *>(event)->window == FWindow)
            updateGeometry();
    }
}

// Returns as soon as damage was seen and the queue is empty, so the deadline is an upper limit on
// waiting rather than a fixed duration.
bool TXWatch::pump(std::int64_t deadline)
{
    bool damaged = false;
    do {
        while (xcb_generic_event_t *event = xcb_poll_for_event(FConnection)) {
            handle(event, damaged);
            std::free(event);
        }
        if (damaged)
            break;
    } while (nowNs() < deadline && waitForEvent(deadline));
    // Leaving through the break skips the flush in waitForEvent(). Without this one the subtract
    // request could stay buffered and new drawing would go unreported.
    xcb_flush(FConnection);
    return damaged;
}

TFrame TXWatch::grab()
{
    // For a 640x460 window at (100, 50) this reads 384x230 pixels from (164, 165).
    return grabArea(FX + FWidth / 10, FY + FHeight / 4, FWidth * 6 / 10, FHeight / 2);
}

TFrame TXWatch::grabWhole()
{
    return grabArea(FX, FY, FWidth, FHeight);
}

TFrame TXWatch::grabArea(int x, int y, int width, int height)
{
    TFrame frame;
    // The time is taken before the request, so it marks when the grab began, not when the pixels
    // arrived.
    frame.time = nowNs();
    // Read from the root window: the screen as shown, valid even while the window is
    // partly off screen.
    x = std::max(0, x);
    y = std::max(0, y);
    if (width <= 0 || height <= 0)
        return frame;
    xcb_get_image_reply_t *image = xcb_get_image_reply(
        FConnection,
        xcb_get_image(FConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, FRoot, std::int16_t(x),
                      std::int16_t(y), std::uint16_t(width), std::uint16_t(height), ~0u),
        nullptr);
    // The server refuses an area reaching beyond the root window. The caller then gets a frame
    // with a time but no pixels.
    if (!image)
        return frame;
    const int length = xcb_get_image_data_length(image);
    // Just the layout of 4 bytes per pixel without row padding is accepted: 384x230 needs 353,280
    // bytes. Another length leaves the frame empty.
    if (length == width * height * 4) {
        const auto *data = reinterpret_cast<const std::uint32_t *>(xcb_get_image_data(image));
        frame.pixels.assign(data, data + std::size_t(width) * std::size_t(height));
        frame.width = width;
        frame.height = height;
    }
    std::free(image);
    return frame;
}

// Looks only at the first symbol of each keycode, the one typed without modifiers. With 7 symbols
// per code and a lowest code of 8, index 21 gives 8 + 21 / 7 = 11. A symbol not found gives 0,
// which is no valid keycode.
std::uint8_t TXWatch::keycodeOf(std::uint32_t keysym)
{
    for (std::size_t i = 0; FKeysymsPerCode > 0 && i < FKeysyms.size(); i += FKeysymsPerCode) {
        if (FKeysyms[i] == keysym)
            return std::uint8_t(FMinKeycode + i / std::size_t(FKeysymsPerCode));
    }
    return 0;
}

// The events go to whichever window has the keyboard focus, which watch() sets. For Control and S,
// Control goes down first and up last, so it is held while S is typed.
void TXWatch::keys(const std::vector<std::uint32_t> &keysyms)
{
    for (std::uint32_t keysym : keysyms)
        xcb_test_fake_input(FConnection, XCB_KEY_PRESS, keycodeOf(keysym), XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
    for (auto keysym = keysyms.rbegin(); keysym != keysyms.rend(); ++keysym)
        xcb_test_fake_input(FConnection, XCB_KEY_RELEASE, keycodeOf(*keysym), XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
    xcb_flush(FConnection);
}

void TXWatch::requestClose()
{
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = FWindow;
    message.type = FWmProtocols;
    message.data.data32[0] = FDeleteWindow;
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the message to the client that created the
    // window. Nothing here waits for the window to close.
    xcb_send_event(FConnection, 0, FWindow, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(FConnection);
}

TPinger::~TPinger()
{
    // The thread uses the connection until it ends, so it must be told to quit and joined before
    // the disconnect. It is not joinable if open() failed or was not called.
    FQuit = true;
    if (FThread.joinable())
        FThread.join();
    if (FConnection)
        xcb_disconnect(FConnection);
}

bool TPinger::open(std::string &error)
{
    int screen = 0;
    FConnection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(FConnection)) {
        error = "cannot connect to the X display";
        return false;
    }
    FRoot = rootOf(FConnection, screen);
    FWmProtocols = internAtom(FConnection, "WM_PROTOCOLS");
    FPing = internAtom(FConnection, "_NET_WM_PING");
    // Qt sends the answer to the root window for its structure listeners (and the window
    // manager, which selects substructure redirection); GTK for substructure listeners.
    selectOnRoot(FConnection, FRoot,
                 XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    // Started last, because run() reads the connection, root and atoms without a lock.
    FThread = std::thread([this] { run(); });
    return true;
}

void TPinger::start(xcb_window_t window)
{
    std::lock_guard lock(FMutex);
    // A late answer to a ping from before this call carries the old generation, so run() cannot
    // credit it to a new ping with the same index.
    ++FGeneration;
    FPings.clear();
    FTarget = window;
}

void TPinger::stop()
{
    // The recorded pings stay, so waits can still be queried afterwards and answers still under
    // way are accepted.
    FTarget = 0;
}

double TPinger::longestWait(std::int64_t from, std::int64_t to)
{
    std::lock_guard lock(FMutex);
    const std::int64_t now = nowNs();
    std::int64_t longest = -1;
    for (const TPing &ping : FPings) {
        if (ping.sent < from || ping.sent > to)
            continue;
        // A ping sent at 10 ms and answered at 13 ms counts 3 ms; one sent at 12 ms and unanswered
        // at 40 ms counts 28 ms, making 28 the result.
        longest = std::max(longest, (ping.answered ? ping.answered : now) - ping.sent);
    }
    return longest < 0 ? -1.0 : double(longest) / 1e6;
}

std::string TPinger::slowPings(std::int64_t start, double limitMs)
{
    std::lock_guard lock(FMutex);
    const std::int64_t now = nowNs();
    std::string out;
    std::size_t answered = 0;
    // One entry per stall: the first ping that waited too long and how long it waited.
    bool inStall = false;
    // With a limit of 50 ms, waits of 3, 80, 78, 4 and 60 ms give two entries, for the 80 and the
    // 60: a ping within the limit ends a stall.
    for (const TPing &ping : FPings) {
        answered += ping.answered != 0;
        const double wait = double((ping.answered ? ping.answered : now) - ping.sent) / 1e6;
        if (wait <= limitMs) {
            inStall = false;
            continue;
        }
        if (inStall)
            continue;
        inStall = true;
        char text[64];
        // A ping sent 120 ms after start that waited 80 ms reads "120+80"; a question mark follows
        // if it is still unanswered.
        std::snprintf(text, sizeof text, " %.0f+%.0f%s", double(ping.sent - start) / 1e6, wait,
                      ping.answered ? "" : "?");
        out += text;
    }
    return std::to_string(FPings.size()) + " pings, " + std::to_string(answered)
        + " answered; stalls (sent+wait ms):" + out;
}

// One thread both sends and receives, so an answer can cut the wait short without delaying the
// next ping. FMutex is held just around the shared list and generation, not while sending or
// sleeping.
void TPinger::run()
{
    constexpr std::int64_t kInterval = 2'000'000;
    std::int64_t next = nowNs();
    while (!FQuit) {
        const xcb_window_t target = FTarget;
        if (target && nowNs() >= next) {
            xcb_client_message_event_t ping {};
            ping.response_type = XCB_CLIENT_MESSAGE;
            ping.format = 32;
            ping.window = target;
            ping.type = FWmProtocols;
            ping.data.data32[0] = FPing;
            ping.data.data32[1] = XCB_CURRENT_TIME;
            ping.data.data32[2] = target;
            {
                std::lock_guard lock(FMutex);
                // Generation and index travel in the message's spare fields and come back in the
                // answer, which identifies the ping. The index is read before the push, so it is
                // the new entry's position.
                ping.data.data32[3] = FGeneration;
                ping.data.data32[4] = std::uint32_t(FPings.size());
                FPings.push_back({nowNs(), 0});
            }
            xcb_send_event(FConnection, 0, target, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char *>(&ping));
            xcb_flush(FConnection);
            // A punctual ping keeps the 2 ms rhythm. After a delay the missed pings are not made
            // up: if next was 100 ms and it is now 110, next becomes 110, not 102.
            next = std::max(next + kInterval, nowNs());
        }
        // start() does not wake this thread, so without a target it looks again after at most
        // about 10 ms; FQuit is noticed in the same way.
        waitReadable(FConnection, target ? next : nowNs() + 10'000'000);
        while (xcb_generic_event_t *event = xcb_poll_for_event(FConnection)) {
            // Taken before the lock, so time spent waiting for the mutex does not count as the
            // program's delay.
            const std::int64_t arrived = nowNs();
            if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                const auto *answer = reinterpret_cast<xcb_client_message_event_t *>(event);
                if (answer->window == FRoot && answer->type == FWmProtocols
                    && answer->data.data32[0] == FPing) {
                    std::lock_guard lock(FMutex);
                    const std::uint32_t index = answer->data.data32[4];
                    // The index comes from another program and is checked before use. A second
                    // answer to the same ping is ignored, keeping the first arrival time.
                    if (answer->data.data32[3] == FGeneration && index < FPings.size()
                        && !FPings[index].answered)
                        FPings[index].answered = arrived;
                }
            }
            std::free(event);
        }
        // A broken connection would no longer make the wait above block usefully, so the thread
        // ends; pings left unanswered go on counting until now.
        if (xcb_connection_has_error(FConnection))
            break;
    }
}
