/*
 * Creates one OpenGL 3.3 core context on a window's device context and lends it to any other
 * device context given the same pixel format. WglContext::create settles the pixel format, passes
 * through a short-lived legacy context and leaves the core context current with the GL functions
 * loaded. adopt must succeed on a further device context before make_current can use it there. The
 * offscreen variant runs the same creation on a small window that is never shown, and must drop
 * the context before that window.
 */
#include "platform/windows_ui/wgl_context.hpp"

#include <fmt/format.h>

#include "platform/gl/gl.hpp"

namespace tesk::platform::windows_ui {
namespace {

constexpr int kContextMajorVersion = 0x2091;  // WGL_CONTEXT_MAJOR_VERSION_ARB
constexpr int kContextMinorVersion = 0x2092;  // WGL_CONTEXT_MINOR_VERSION_ARB
constexpr int kContextProfileMask = 0x9126;   // WGL_CONTEXT_PROFILE_MASK_ARB
constexpr int kContextCoreProfile = 0x0001;   // WGL_CONTEXT_CORE_PROFILE_BIT_ARB

using CreateContextAttribs = HGLRC(WINAPI*)(HDC, HGLRC, const int*);

std::string last_error_text() { return fmt::format("Windows error {}", static_cast<unsigned long>(GetLastError())); }

}  // namespace

Result<std::unique_ptr<WglContext>> WglContext::create(HDC dc) {
    std::unique_ptr<WglContext> result(new WglContext());
    auto& pfd = result->m_descriptor;
    // The descriptor and the chosen format index stay in the object, because adopt applies exactly
    // these to later windows.
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cAlphaBits = 8;
    pfd.iLayerType = PFD_MAIN_PLANE;
    result->m_format = ChoosePixelFormat(dc, &pfd);
    // SetPixelFormat must come before wglCreateContext, which takes the format from the device
    // context.
    if (result->m_format == 0 || !SetPixelFormat(dc, result->m_format, &pfd)) {
        return fail(fmt::format("no OpenGL pixel format: {}", last_error_text()));
    }
    // A legacy context first: only through one can the core-profile context be asked for.
    HGLRC legacy = wglCreateContext(dc);
    if (legacy == nullptr || !wglMakeCurrent(dc, legacy)) {
        if (legacy) wglDeleteContext(legacy);
        return fail(fmt::format("no OpenGL context: {}", last_error_text()));
    }
    // wglGetProcAddress answers only while a context is current, so the lookup sits between making
    // the legacy context current and deleting it.
    const auto create_attribs =
        reinterpret_cast<CreateContextAttribs>(reinterpret_cast<void*>(wglGetProcAddress("wglCreateContextAttribsARB")));
    HGLRC core = nullptr;
    if (create_attribs) {
        // The attribute list is made of name and value pairs closed by a 0: major 3, minor 3, core
        // profile.
        const int attributes[] = {kContextMajorVersion, 3, kContextMinorVersion, 3, kContextProfileMask,
                                  kContextCoreProfile,  0};
        core = create_attribs(dc, nullptr, attributes);
    }
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(legacy);
    if (core == nullptr) return fail("no OpenGL 3.3 core context");
    result->m_context = core;
    // The GL functions are loaded after this, since their lookup too depends on the current
    // context. On failure the unique_ptr's destructor deletes the context.
    if (!wglMakeCurrent(dc, core)) return fail(fmt::format("the OpenGL context could not be made current: {}", last_error_text()));
    if (auto loaded = gl::load_gl_functions(); !loaded) return fail(loaded.error());
    return result;
}

WglContext::~WglContext() {
    if (m_context) {
        if (wglGetCurrentContext() == m_context) wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(m_context);
    }
}

// A window's pixel format can be set only once, so a device context that already has the right one
// is left alone.
bool WglContext::adopt(HDC dc) const {
    if (GetPixelFormat(dc) == m_format) return true;
    return SetPixelFormat(dc, m_format, &m_descriptor) != FALSE;
}

bool WglContext::make_current(HDC dc) const {
    // Skips the switch when both context and device context already match; the same context on
    // another window still needs it.
    if (wglGetCurrentContext() == m_context && wglGetCurrentDC() == dc) return true;
    return wglMakeCurrent(dc, m_context) != FALSE;
}

std::string WglContext::renderer_name() const {
    const auto* name = glGetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : std::string();
}

Result<std::unique_ptr<WglOffscreenContext>> WglOffscreenContext::create() {
    static const wchar_t* kClass = L"TeskOffscreenGL";
    static const bool registered = [] {
        WNDCLASSW window_class{};
        window_class.style = CS_OWNDC;
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = kClass;
        return RegisterClassW(&window_class) != 0;
    }();
    if (!registered) return fail("The offscreen window class could not be registered.");
    std::unique_ptr<WglOffscreenContext> result(new WglOffscreenContext());
    result->m_window = CreateWindowExW(0, kClass, L"", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (result->m_window == nullptr) return fail("The offscreen window could not be created.");
    result->m_dc = GetDC(result->m_window);
    auto context = WglContext::create(result->m_dc);
    if (!context) return fail(fmt::format("An OpenGL 3.3 core context could not be created: {}", context.error()));
    result->m_context = std::move(*context);
    return result;
}

WglOffscreenContext::~WglOffscreenContext() {
    // The context goes first, while the window whose device context it was made on still exists.
    m_context.reset();
    if (m_window) DestroyWindow(m_window);
}

void WglOffscreenContext::make_current() const { m_context->make_current(m_dc); }

}  // namespace tesk::platform::windows_ui
