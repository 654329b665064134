/*
 * Loads libX11 and libXtst at run time, keeps the looked-up functions in a table beside the open
 * display connection, and sends input and window manager requests through them. connect() hands
 * out an object only once both the table and the connection are complete, so the other methods use
 * them without checks. Pointer, button, key and close requests end with a sync, so the server has
 * processed them on return; what the application or window manager does in response may still come
 * later. The ids from managed_windows() are the kind close_through_window_manager() takes.
 */
#include "support/display/x_test_input.hpp"

#include <dlfcn.h>

#include <cstdlib>

namespace tesk::testing {

// Signatures are written by hand from Xlib's C interface: Display pointers become void*, ids,
// atoms and times unsigned long, Bool int. dlsym returns untyped addresses, so the compiler cannot
// catch a mismatch here.
struct XTestInput::Api {
    void* x11 = nullptr;
    void* xtst = nullptr;
    void* (*open_display)(const char*) = nullptr;
    int (*close_display)(void*) = nullptr;
    int (*flush)(void*) = nullptr;
    int (*sync)(void*, int) = nullptr;
    unsigned char (*keysym_to_keycode)(void*, unsigned long) = nullptr;
    int (*fake_motion)(void*, int, int, int, unsigned long) = nullptr;
    int (*fake_button)(void*, unsigned, int, unsigned long) = nullptr;
    int (*fake_key)(void*, unsigned, int, unsigned long) = nullptr;
    unsigned long (*intern_atom)(void*, const char*, int) = nullptr;
    unsigned long (*default_root)(void*) = nullptr;
    int (*get_property)(void*, unsigned long, unsigned long, long, long, int, unsigned long, unsigned long*, int*,
                        unsigned long*, unsigned long*, unsigned char**) = nullptr;
    int (*free)(void*) = nullptr;
    int (*send_event)(void*, unsigned long, int, long, void*) = nullptr;
};

namespace {
// F is deduced from the table field, so the symbol is cast to the signature declared there. A
// missing symbol leaves the field null and gives false.
template <class F>
bool load(void* library, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(library, name));
    return out != nullptr;
}
}  // namespace

Result<std::unique_ptr<XTestInput>> XTestInput::connect() {
    auto api = std::make_unique<Api>();
    api->x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    api->xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!api->x11 || !api->xtst) return fail("libX11 or libXtst is not installed.");
    // The chain stops at the first missing symbol, leaving later fields null; the table is usable
    // only when ok is true.
    const bool ok = load(api->x11, "XOpenDisplay", api->open_display) && load(api->x11, "XCloseDisplay", api->close_display) &&
                    load(api->x11, "XFlush", api->flush) && load(api->x11, "XSync", api->sync) &&
                    load(api->x11, "XKeysymToKeycode", api->keysym_to_keycode) &&
                    load(api->x11, "XInternAtom", api->intern_atom) && load(api->x11, "XDefaultRootWindow", api->default_root) &&
                    load(api->x11, "XGetWindowProperty", api->get_property) && load(api->x11, "XFree", api->free) &&
                    load(api->x11, "XSendEvent", api->send_event) &&
                    load(api->xtst, "XTestFakeMotionEvent", api->fake_motion) &&
                    load(api->xtst, "XTestFakeButtonEvent", api->fake_button) &&
                    load(api->xtst, "XTestFakeKeyEvent", api->fake_key);
    if (!ok) return fail("The XTEST functions are missing.");
    // With DISPLAY unset this passes null, for which XOpenDisplay consults DISPLAY itself, so the
    // connection fails and is reported below.
    void* display = api->open_display(std::getenv("DISPLAY"));
    if (display == nullptr) return fail("The X display could not be opened.");
    // The constructor is private, which rules out make_unique. Table and connection are handed
    // over together, since the destructor needs the table to close the display.
    std::unique_ptr<XTestInput> input(new XTestInput());
    input->m_api = std::move(api);
    input->m_display = display;
    return input;
}

XTestInput::~XTestInput() {
    if (m_display) m_api->close_display(m_display);
    // The libraries stay loaded: SDL uses libX11 too.
}

void XTestInput::move_pointer(int x, int y) {
    // Screen -1 means the screen the pointer is on, and the final 0 asks for no delay.
    m_api->fake_motion(m_display, -1, x, y, 0);
    // The 0 keeps events already queued on this connection; a nonzero value would discard them.
    m_api->sync(m_display, 0);
}

void XTestInput::button(int button, bool press) {
    m_api->fake_button(m_display, static_cast<unsigned>(button), press ? 1 : 0, 0);
    m_api->sync(m_display, 0);
}

void XTestInput::key(unsigned long keysym, bool press) {
    // The server takes key codes, not symbols. Shift is not added: the symbols for "a" and "A"
    // normally lead to the same key, so a capital needs left shift pressed first and released
    // afterwards by separate calls.
    m_api->fake_key(m_display, m_api->keysym_to_keycode(m_display, keysym), press ? 1 : 0, 0);
    m_api->sync(m_display, 0);
}

std::vector<unsigned long> XTestInput::managed_windows() {
    constexpr unsigned long kAnyPropertyType = 0;
    unsigned long type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const unsigned long list = m_api->intern_atom(m_display, "_NET_CLIENT_LIST", 0);
    m_api->sync(m_display, 0);
    std::vector<unsigned long> windows;
    // Zero is Xlib's Success. The length counts 32-bit units, so one call yields at most 1024
    // window ids. An absent property also succeeds but has format 0, which leaves the result
    // empty.
    if (m_api->get_property(m_display, m_api->default_root(m_display), list, 0, 1024, 0, kAnyPropertyType, &type, &format,
                            &count, &after, &data) == 0 &&
        data != nullptr) {
        // Format 32 items arrive as longs.
        if (format == 32) {
            const auto* ids = reinterpret_cast<const unsigned long*>(data);
            windows.assign(ids, ids + count);
        }
        // Xlib allocated this buffer, so XFree must release it, after the ids have been copied
        // out.
        m_api->free(data);
    }
    return windows;
}

void XTestInput::close_through_window_manager(unsigned long window) {
    // The layout of Xlib's XClientMessageEvent inside the XEvent union.
    struct ClientMessage {
        int type;
        unsigned long serial;
        int send_event;
        void* display;
        unsigned long window;
        unsigned long message_type;
        int format;
        long data[5];
    };
    // The padding brings the union to the size of Xlib's XEvent, 24 longs, because XSendEvent
    // expects a whole event and not just this member.
    union Event {
        ClientMessage message;
        long pad[24];
    };
    constexpr int kClientMessage = 33;
    constexpr long kSubstructureMask = (1L << 19) | (1L << 20);  // redirect and notify
    Event event{};
    event.message.type = kClientMessage;
    event.message.window = window;
    event.message.message_type = m_api->intern_atom(m_display, "_NET_CLOSE_WINDOW", 0);
    event.message.format = 32;
    event.message.data[0] = 0;  // no timestamp
    event.message.data[1] = 2;  // from a pager or a task bar: the user's own request
    // The message goes to the root window, where the window manager listens with these masks; the
    // window to close is named inside the event.
    m_api->send_event(m_display, m_api->default_root(m_display), 0, kSubstructureMask, &event);
    m_api->sync(m_display, 0);
}

}  // namespace tesk::testing
