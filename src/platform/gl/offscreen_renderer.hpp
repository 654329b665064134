#pragma once
// Draws scenes without any display: an EGL surfaceless context (Mesa's software rasteriser when
// there is no GPU; on Windows a WGL context on a hidden window), a framebuffer object, and the
// same renderer as the windows. Used for pixel tests, screenshots of views and the frame benchmark.

#include <memory>

#include "domain/result.hpp"
#include "platform/gl/draw_list.hpp"
#ifdef _WIN32
#include "platform/windows_ui/wgl_context.hpp"
#else
#include "platform/gl/egl_context.hpp"
#endif
#include "platform/gl/image_file.hpp"
#include "platform/gl/renderer.hpp"
#include "ui/scene.hpp"

namespace tesk::platform::text {
class GlyphAtlas;
}

namespace tesk::platform::gl {

#ifdef _WIN32
using OffscreenContext = windows_ui::WglOffscreenContext;
#else
using OffscreenContext = EglContext;
#endif

class OffscreenRenderer {
public:
    // `atlas` holds the glyphs of the text system that shaped the scenes' text.
    static Result<std::unique_ptr<OffscreenRenderer>> create(text::GlyphAtlas& atlas);

    // Draws the scene at its viewport size times its scale factor and waits until it is done.
    Result<bool> draw(const ui::Scene& scene, const ui::Rgba& clear);
    // The image of the last draw.
    Result<RgbaImage> read_image() const;

    [[nodiscard]] const Renderer& renderer() const { return *m_renderer; }
    [[nodiscard]] std::string renderer_name() const { return m_context->renderer_name(); }

private:
    OffscreenRenderer() = default;
    text::GlyphAtlas* m_atlas = nullptr;
    std::unique_ptr<OffscreenContext> m_context;
    std::unique_ptr<Renderer> m_renderer;
    std::unique_ptr<OffscreenTarget> m_target;
    DrawList m_list;
};

// Renders a scene into a PNG file in one call.
Result<bool> render_scene_to_png(const ui::Scene& scene, text::GlyphAtlas& atlas, const ui::Rgba& clear,
                                 const std::filesystem::path& file);

}  // namespace tesk::platform::gl
