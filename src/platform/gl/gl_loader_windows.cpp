#include "platform/gl/gl.hpp"

#include <fmt/format.h>

#define TESK_GL_DEFINE(type, name) type name = nullptr;
TESK_GL_FUNCTIONS(TESK_GL_DEFINE)
#undef TESK_GL_DEFINE

namespace tesk::platform::gl {
namespace {

// wglGetProcAddress answers only for what opengl32 does not export itself, and some drivers
// answer with small numbers instead of null for names they lack.
PROC find(const char* name) {
    PROC proc = wglGetProcAddress(name);
    const auto value = reinterpret_cast<std::intptr_t>(proc);
    if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1) {
        static HMODULE opengl = LoadLibraryW(L"opengl32.dll");
        proc = opengl ? GetProcAddress(opengl, name) : nullptr;
    }
    return proc;
}

}  // namespace

Result<void> load_gl_functions() {
#define TESK_GL_LOAD(type, name)                                                          \
    name = reinterpret_cast<type>(reinterpret_cast<void*>(find(#name)));                  \
    if (name == nullptr) return fail(fmt::format("The OpenGL driver lacks {}.", #name));
    TESK_GL_FUNCTIONS(TESK_GL_LOAD)
#undef TESK_GL_LOAD
    return {};
}

}  // namespace tesk::platform::gl
