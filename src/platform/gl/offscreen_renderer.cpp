/*
 * Draws a scene into an offscreen framebuffer and reads it back as an image. OffscreenRenderer
 * owns the context, the renderer, a target it reuses while the size stays the same, and a draw
 * list. draw must succeed before read_image has something to return, and both make the context
 * current first. render_scene_to_png runs the whole sequence once with a renderer of its own.
 */
#include "platform/gl/offscreen_renderer.hpp"

#include <cmath>

#include "platform/gl/gl.hpp"
#include "platform/gl/scene_painter.hpp"

namespace tesk::platform::gl {

Result<std::unique_ptr<OffscreenRenderer>> OffscreenRenderer::create(text::GlyphAtlas& atlas) {
    auto context = OffscreenContext::create();
    if (!context) return fail(context.error());
    // Renderer::create issues GL calls at once, so the context has to exist and be current by now.
    auto renderer = Renderer::create();
    if (!renderer) return fail(renderer.error());
    std::unique_ptr<OffscreenRenderer> result(new OffscreenRenderer());
    result->m_atlas = &atlas;
    result->m_context = std::move(*context);
    result->m_renderer = std::move(*renderer);
    return result;
}

Result<bool> OffscreenRenderer::draw(const ui::Scene& scene, const ui::Rgba& clear) {
    m_context->make_current();
    // Sizes are rounded to whole device pixels and kept at 1 or more: a width of 333 at scale 1.25
    // is 416.25 and gives 416, and an empty viewport gives 1.
    const int width = std::max(1, static_cast<int>(std::lround(scene.viewport.width * scene.scale_factor)));
    const int height = std::max(1, static_cast<int>(std::lround(scene.viewport.height * scene.scale_factor)));
    if (!m_target || m_target->width() != width || m_target->height() != height) {
        // The old target goes first, so two never exist together. If the new one fails, m_target
        // stays null and read_image reports that nothing was drawn.
        m_target.reset();
        auto target = OffscreenTarget::create(width, height);
        if (!target) return fail(target.error());
        m_target = std::move(*target);
    }
    m_target->bind();
    // Painting comes before Renderer::draw, which uploads the atlas, so glyph pixels changed while
    // painting still reach the texture.
    paint_scene(scene, width, height, *m_atlas, m_list);
    m_renderer->draw(m_list, *m_atlas, to_color(clear));
    glFinish();
    return true;
}

Result<RgbaImage> OffscreenRenderer::read_image() const {
    if (!m_target) return fail("Nothing has been drawn yet.");
    m_context->make_current();
    return RgbaImage{m_target->width(), m_target->height(), m_target->read_rgba()};
}

Result<bool> render_scene_to_png(const ui::Scene& scene, text::GlyphAtlas& atlas, const ui::Rgba& clear,
                                 const std::filesystem::path& file) {
    // This sets up a context and compiles the shaders on each call; for several scenes, keep one
    // OffscreenRenderer.
    auto renderer = OffscreenRenderer::create(atlas);
    if (!renderer) return fail(renderer.error());
    if (auto drawn = (*renderer)->draw(scene, clear); !drawn) return fail(drawn.error());
    auto image = (*renderer)->read_image();
    if (!image) return fail(image.error());
    return write_png(file, *image);
}

}  // namespace tesk::platform::gl
