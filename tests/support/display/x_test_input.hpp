#pragma once
// Real pointer and key input for window tests, sent to the X server through its XTEST extension
// (loaded at run time, so the tests need no X development files).

#include <memory>
#include <vector>

#include "domain/result.hpp"

namespace tesk::testing {

class XTestInput {
public:
    // Connects to the X server named by DISPLAY.
    static Result<std::unique_ptr<XTestInput>> connect();
    ~XTestInput();
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;

    void move_pointer(int x, int y);  // global device pixels
    void button(int button, bool press);  // 1 left, 2 middle, 3 right
    // A key by its X key symbol (0x61 "a", 0xffe1 left shift, 0xffe3 left control).
    void key(unsigned long keysym, bool press);

    // The top-level windows the window manager keeps (its _NET_CLIENT_LIST), oldest first; empty
    // without a window manager.
    std::vector<unsigned long> managed_windows();
    // Asks the window manager to close a window, as its close button does (_NET_CLOSE_WINDOW).
    void close_through_window_manager(unsigned long window);

private:
    XTestInput() = default;
    struct Api;
    std::unique_ptr<Api> m_api;
    void* m_display = nullptr;
};

}  // namespace tesk::testing
