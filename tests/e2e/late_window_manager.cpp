// A window manager for the end-to-end tests that maps windows only when the test lets it, as a
// busy desktop may be late: it takes over the screen's root window (SubstructureRedirect) and
// holds every window that asks to be mapped until it receives SIGUSR1; from then on it maps each
// window at once, until SIGUSR2 makes it hold them again. Moves and resizes are granted at once,
// as asked. No frames, no focus, no EWMH.
// On standard output, one line each, flushed, so that a test can wait for them: "ready" once it
// manages the screen, "held <window> <name>" for a map request it holds, "released" and "holding"
// once it has acted on SIGUSR1 and SIGUSR2. It exits 1 when another window manager already runs.

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

struct FileDescriptor {
    int fd;
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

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

// The window's WM_NAME as the client set it before it asked to be mapped ("" without one).
std::string nameOf(xcb_connection_t* c, xcb_window_t window)
{
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 8)
        return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       size_t(xcb_get_property_value_length(reply.get())));
}

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void forget(std::vector<xcb_window_t>& held, xcb_window_t window)
{
    std::erase(held, window);
}

} // namespace

int main()
{
    // Blocked before "ready", so that a signal the test sends from then on waits to be read.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGUSR1);
    sigaddset(&signals, SIGUSR2);
    if (sigprocmask(SIG_BLOCK, &signals, nullptr) != 0)
        return 1;
    const FileDescriptor signalled{signalfd(-1, &signals, SFD_CLOEXEC)};
    if (signalled.fd < 0)
        return 1;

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
    say("ready");

    bool holding = true;
    std::vector<xcb_window_t> held;
    pollfd watched[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {signalled.fd, POLLIN, 0}};
    for (;;) {
        while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(c), &std::free}) {
            switch (event->response_type & 0x7f) {
            case XCB_MAP_REQUEST: {
                const xcb_window_t window = reinterpret_cast<xcb_map_request_event_t*>(event.get())->window;
                if (!holding) {
                    xcb_map_window(c, window);
                    break;
                }
                held.push_back(window);
                char id[16];
                std::snprintf(id, sizeof id, "0x%x", window);
                say("held " + std::string(id) + " " + nameOf(c, window));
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
            // A window hidden or destroyed while held stays unmapped (a client that hides a
            // window tells the root with an UnmapNotify of its own, as ICCCM asks).
            case XCB_UNMAP_NOTIFY:
                forget(held, reinterpret_cast<xcb_unmap_notify_event_t*>(event.get())->window);
                break;
            case XCB_DESTROY_NOTIFY:
                forget(held, reinterpret_cast<xcb_destroy_notify_event_t*>(event.get())->window);
                break;
            default: // errors of a window that went while held are of no concern
                break;
            }
        }
        if (xcb_connection_has_error(c))
            return 0; // the X server went away: the session is over
        xcb_flush(c);

        if (::poll(watched, 2, -1) < 0)
            return 1;
        if (watched[1].revents & POLLIN) {
            signalfd_siginfo info;
            if (::read(signalled.fd, &info, sizeof info) != ssize_t(sizeof info))
                return 1;
            holding = info.ssi_signo == SIGUSR2;
            if (!holding) {
                for (const xcb_window_t window : held)
                    xcb_map_window(c, window);
                held.clear();
            }
            // The maps are on their way before the test reads that they are.
            xcb_flush(c);
            say(holding ? "holding" : "released");
        }
    }
}
