#pragma once
// One OpenGL 3.3 core context through WGL, made on the first window's device context and shared by
// every window (each gets the same pixel format). Creating it fills the OpenGL entry points.

#include <windows.h>

#include <memory>
#include <string>

#include "domain/result.hpp"

namespace tesk::platform::windows_ui {

class WglContext {
public:
    // Sets a double-buffered RGBA pixel format on `dc`, creates the context there and makes it
    // current.
    static Result<std::unique_ptr<WglContext>> create(HDC dc);
    ~WglContext();
    WglContext(const WglContext&) = delete;
    WglContext& operator=(const WglContext&) = delete;

    // Gives another window's device context the context's pixel format.
    bool adopt(HDC dc) const;
    bool make_current(HDC dc) const;
    [[nodiscard]] std::string renderer_name() const;

private:
    WglContext() = default;
    HGLRC m_context = nullptr;
    int m_format = 0;
    PIXELFORMATDESCRIPTOR m_descriptor{};
};

// A context without a visible window (a hidden one holds its device context), for drawing into
// framebuffer objects: pixel tests and screenshots.
class WglOffscreenContext {
public:
    static Result<std::unique_ptr<WglOffscreenContext>> create();
    ~WglOffscreenContext();
    WglOffscreenContext(const WglOffscreenContext&) = delete;
    WglOffscreenContext& operator=(const WglOffscreenContext&) = delete;

    void make_current() const;
    [[nodiscard]] std::string renderer_name() const { return m_context->renderer_name(); }

private:
    WglOffscreenContext() = default;
    HWND m_window = nullptr;
    HDC m_dc = nullptr;
    std::unique_ptr<WglContext> m_context;
};

}  // namespace tesk::platform::windows_ui
