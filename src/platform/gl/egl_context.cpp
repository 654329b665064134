/*
 * Opens an OpenGL 3.3 core context through EGL with no window or surface and holds its display and
 * context handles until destruction. EglContext::create takes the EGL steps in a fixed order:
 * display, initialisation, API choice, context, make current. A step that fails after
 * initialisation undoes the earlier ones before it returns the error. The destructor walks the
 * same steps backwards.
 */
#include "platform/gl/egl_context.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <fmt/format.h>

#include "platform/gl/gl.hpp"

namespace tesk::platform::gl {

Result<std::unique_ptr<EglContext>> EglContext::create() {
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return fail("The offscreen EGL display is not available.");
    EGLint major = 0;
    EGLint minor = 0;
    if (eglInitialize(display, &major, &minor) != EGL_TRUE) {
        return fail(fmt::format("The offscreen EGL display could not be initialised (EGL error 0x{:x}).",
                                static_cast<unsigned>(eglGetError())));
    }
    // The bound API is per-thread state that decides what kind of context eglCreateContext makes,
    // and its default is OpenGL ES, so this has to come before it.
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        eglTerminate(display);
        return fail("EGL offers no desktop OpenGL.");
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    // No config and no surface: everything is drawn into framebuffer objects.
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        // The error code is read before eglTerminate, which would replace it with its own outcome.
        const auto error = eglGetError();
        eglTerminate(display);
        return fail(fmt::format("An OpenGL 3.3 core context could not be created (EGL error 0x{:x}).",
                                static_cast<unsigned>(error)));
    }
    if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE) {
        eglDestroyContext(display, context);
        eglTerminate(display);
        return fail("The offscreen OpenGL context could not be made current.");
    }
    std::unique_ptr<EglContext> result(new EglContext());
    result->m_display = display;
    result->m_context = context;
    return result;
}

EglContext::~EglContext() {
    auto* display = static_cast<EGLDisplay>(m_display);
    // The context is released first, because EGL puts off destroying one that is still current.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, static_cast<EGLContext>(m_context));
    eglTerminate(display);
}

void EglContext::make_current() const {
    eglMakeCurrent(static_cast<EGLDisplay>(m_display), EGL_NO_SURFACE, EGL_NO_SURFACE,
                   static_cast<EGLContext>(m_context));
}

std::string EglContext::renderer_name() const {
    // glGetString gives null when no context is current; that becomes an empty name.
    const auto* name = glGetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : std::string();
}

}  // namespace tesk::platform::gl
