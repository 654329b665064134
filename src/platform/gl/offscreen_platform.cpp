/*
 * Joins the headless backend to the real text system and the offscreen renderer. create builds the
 * text system up front, while render makes the renderer on its first call and keeps it for later
 * ones. save_png is render followed by write_png.
 */
#include "platform/gl/offscreen_platform.hpp"

namespace tesk::platform::gl {

OffscreenPlatform::OffscreenPlatform(ui::headless::HeadlessOptions options) : m_headless(std::move(options)) {}

Result<std::shared_ptr<OffscreenPlatform>> OffscreenPlatform::create(ui::headless::HeadlessOptions options) {
    std::shared_ptr<OffscreenPlatform> platform(new OffscreenPlatform(std::move(options)));
    auto text = text::FontTextSystem::create();
    if (!text) return fail(text.error());
    platform->m_text = std::move(*text);
    return platform;
}

Result<RgbaImage> OffscreenPlatform::render(const ui::headless::HeadlessWindow& window, const ui::Rgba& clear) {
    // A window without a presented frame has no scene worth drawing, so this is checked before a
    // context is made.
    if (window.presented_frames() == 0) return fail("The window has not presented a frame yet.");
    // The context is made only when a picture is wanted; views run without it.
    if (!m_renderer) {
        // The renderer keeps a pointer to this atlas. m_text is declared before m_renderer, so it
        // is destroyed after it and the pointer stays valid.
        auto renderer = OffscreenRenderer::create(m_text->atlas());
        if (!renderer) return fail(renderer.error());
        m_renderer = std::move(*renderer);
    }
    if (auto drawn = m_renderer->draw(window.last_scene(), clear); !drawn) return fail(drawn.error());
    return m_renderer->read_image();
}

Result<bool> OffscreenPlatform::save_png(const ui::headless::HeadlessWindow& window, const std::filesystem::path& file,
                                         const ui::Rgba& clear) {
    auto image = render(window, clear);
    if (!image) return fail(image.error());
    return write_png(file, *image);
}

}  // namespace tesk::platform::gl
