#pragma once
// An OpenGL 3.3 core context without any display or window, on Mesa's surfaceless EGL platform
// (its software rasteriser when there is no GPU). Drawing goes into framebuffer objects.

#include <memory>
#include <string>

#include "domain/result.hpp"

namespace tesk::platform::gl {

class EglContext {
public:
    // Creates the context and makes it current on the calling thread.
    static Result<std::unique_ptr<EglContext>> create();
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    void make_current() const;
    // The GL_RENDERER string, for reports.
    [[nodiscard]] std::string renderer_name() const;

private:
    EglContext() = default;
    void* m_display = nullptr;
    void* m_context = nullptr;
};

}  // namespace tesk::platform::gl
