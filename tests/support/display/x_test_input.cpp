/*
 * Sends pointer, button and key events through Xlib and XTEST functions that are looked up with
 * dlsym at run time. connect() fills the function table and opens the display before it hands out
 * an object, so the other methods use both without checking. Each input call ends with a sync,
 * which makes the calls take effect in the order they are made.
 */
#include "support/display/x_test_input.hpp"

#include <dlfcn.h>

#include <cstdlib>

namespace tesk::testing {

// The signatures are written by hand with void* for Display* and plain integers for the X types.
// They must match the libraries' real ones, because the casts in load() hide a mismatch from the
// compiler.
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
};

namespace {
// F is deduced from the table's field, so the symbol is cast to that field's type. A missing
// symbol leaves the field null and returns false, which ends the && chain in connect().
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
    const bool ok = load(api->x11, "XOpenDisplay", api->open_display) && load(api->x11, "XCloseDisplay", api->close_display) &&
                    load(api->x11, "XFlush", api->flush) && load(api->x11, "XSync", api->sync) &&
                    load(api->x11, "XKeysymToKeycode", api->keysym_to_keycode) &&
                    load(api->xtst, "XTestFakeMotionEvent", api->fake_motion) &&
                    load(api->xtst, "XTestFakeButtonEvent", api->fake_button) &&
                    load(api->xtst, "XTestFakeKeyEvent", api->fake_key);
    if (!ok) return fail("The XTEST functions are missing.");
    void* display = api->open_display(std::getenv("DISPLAY"));
    if (display == nullptr) return fail("The X display could not be opened.");
    // The constructor is private, so std::make_unique cannot be used here.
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
    // Screen -1 means the screen the pointer is on now, and the last 0 asks for no delay.
    m_api->fake_motion(m_display, -1, x, y, 0);
    // XSync waits until the server has handled the request; the 0 keeps events already queued on
    // this connection.
    m_api->sync(m_display, 0);
}

void XTestInput::button(int button, bool press) {
    m_api->fake_button(m_display, static_cast<unsigned>(button), press ? 1 : 0, 0);
    m_api->sync(m_display, 0);
}

void XTestInput::key(unsigned long keysym, bool press) {
    // The keycode names a physical key, so "A" and "a" give the same one on a usual layout; a
    // caller who wants the capital must press shift first.
    m_api->fake_key(m_display, m_api->keysym_to_keycode(m_display, keysym), press ? 1 : 0, 0);
    m_api->sync(m_display, 0);
}

}  // namespace tesk::testing
