// A window manager for the end-to-end tests that is slow to map: it takes over the screen's
// root window (SubstructureRedirect) and maps each window that asks to be mapped only after a
// delay (the first argument, in milliseconds; 1500 unless given), as a busy desktop may. Moves and
// resizes are granted at once, as asked. No frames, no focus, no EWMH. It prints "ready" once it
// manages the screen and exits 1 when another window manager already does.

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Pending {
    xcb_window_t window;
    Clock::time_point due;
};

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Grants a configure request with exactly the fields it asks for.
void grant(xcb_connection_t* c, const xcb_configure_request_event_t& request)
{
    uint32_t values[7];
    int n = 0;
    const uint16_t mask = request.value_mask;
    if (mask & XCB_CONFIG_WINDOW_X)
        values[n++] = uint32_t(int32_t(request.x));
    if (mask & XCB_CONFIG_WINDOW_Y)
        values[n++] = uint32_t(int32_t(request.y));
    if (mask & XCB_CONFIG_WINDOW_WIDTH)
        values[n++] = request.width;
    if (mask & XCB_CONFIG_WINDOW_HEIGHT)
        values[n++] = request.height;
    if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH)
        values[n++] = request.border_width;
    if (mask & XCB_CONFIG_WINDOW_SIBLING)
        values[n++] = request.sibling;
    if (mask & XCB_CONFIG_WINDOW_STACK_MODE)
        values[n++] = request.stack_mode;
    xcb_configure_window(c, request.window, mask, values);
}

void forget(std::vector<Pending>& pending, xcb_window_t window)
{
    std::erase_if(pending, [window](const Pending& p) { return p.window == window; });
}

} // namespace

int main(int argc, char** argv)
{
    const auto delay = std::chrono::milliseconds(argc > 1 ? std::atoi(argv[1]) : 1500);
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, nullptr),
                                                                            &xcb_disconnect);
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "late_window_manager: no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    Reply<xcb_generic_error_t> refused(
        xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &events)), &std::free);
    if (refused) {
        std::fprintf(stderr, "late_window_manager: another window manager runs\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    std::vector<Pending> pending;
    pollfd watched{xcb_get_file_descriptor(c), POLLIN, 0};
    for (;;) {
        while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(c), &std::free}) {
            switch (event->response_type & 0x7f) {
            case XCB_MAP_REQUEST: {
                const auto* request = reinterpret_cast<xcb_map_request_event_t*>(event.get());
                pending.push_back({request->window, Clock::now() + delay});
                break;
            }
            case XCB_CONFIGURE_REQUEST:
                grant(c, *reinterpret_cast<xcb_configure_request_event_t*>(event.get()));
                break;
            case XCB_CIRCULATE_REQUEST: {
                const auto* request = reinterpret_cast<xcb_circulate_request_event_t*>(event.get());
                xcb_circulate_window(c, request->place, request->window);
                break;
            }
            // A window hidden or destroyed before its turn stays unmapped (a client that hides a
            // window tells the root with an UnmapNotify of its own, as ICCCM asks).
            case XCB_UNMAP_NOTIFY:
                forget(pending, reinterpret_cast<xcb_unmap_notify_event_t*>(event.get())->window);
                break;
            case XCB_DESTROY_NOTIFY:
                forget(pending, reinterpret_cast<xcb_destroy_notify_event_t*>(event.get())->window);
                break;
            default: // errors of a window that went before its map are of no concern
                break;
            }
        }
        if (xcb_connection_has_error(c))
            return 0; // the X server went away: the session is over
        const Clock::time_point now = Clock::now();
        for (const Pending& p : pending)
            if (p.due <= now)
                xcb_map_window(c, p.window);
        std::erase_if(pending, [now](const Pending& p) { return p.due <= now; });
        xcb_flush(c);

        int timeout = -1;
        if (!pending.empty()) {
            const auto next = std::min_element(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
                                  return a.due < b.due;
                              })->due;
            timeout = int(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
        }
        if (::poll(&watched, 1, timeout) < 0)
            return 1;
    }
}
