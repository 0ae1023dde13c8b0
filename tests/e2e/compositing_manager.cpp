// Waits, for the end-to-end tests, until a compositing manager runs on the display's screen
// ("on": something owns the selection _NET_WM_CM_S<screen>) or none does ("off"). Exit code 0
// once it is so, 1 when it is still not so after ten seconds, 2 without a display.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

template <typename T> std::unique_ptr<T, decltype(&std::free)> owned(T* reply)
{
    return {reply, &std::free};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || (std::strcmp(argv[1], "on") != 0 && std::strcmp(argv[1], "off") != 0)) {
        std::fprintf(stderr, "usage: %s on|off\n", argv[0]);
        return 2;
    }
    const bool wanted = std::strcmp(argv[1], "on") == 0;
    int screen = 0;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, &screen),
                                                                                  &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return 2;
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    const auto atom = owned(xcb_intern_atom_reply(
        connection.get(), xcb_intern_atom(connection.get(), 0, uint16_t(name.size()), name.c_str()), nullptr));
    if (!atom)
        return 2;
    for (int i = 0; i < 200; ++i) {
        const auto owner = owned(xcb_get_selection_owner_reply(
            connection.get(), xcb_get_selection_owner(connection.get(), atom->atom), nullptr));
        if (owner && (owner->owner != XCB_WINDOW_NONE) == wanted)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 1;
}
