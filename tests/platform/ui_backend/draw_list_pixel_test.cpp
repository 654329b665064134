/*
 * Draws a shadow, quads, flattened paths and four lines of text into a 480 by 320 offscreen target
 * and writes the result as a PNG. The primitives are gathered in a draw list, and the renderer
 * turns them into pixels in a single draw() once the target is bound; read_rgba() then fetches
 * them. The checks cover setup and the file write, not colours or shapes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/gl/draw_list.hpp"
#include "platform/gl/egl_context.hpp"
#include "platform/gl/image_file.hpp"
#include "platform/gl/renderer.hpp"
#include "platform/text/font_library.hpp"
#include "platform/text/glyph_atlas.hpp"
#include "platform/text/shaper.hpp"

namespace tesk::platform::gl {
namespace {

TEST(DrawListPixels, Experiment) {
    auto context = EglContext::create();
    ASSERT_TRUE(context) << context.error();
    auto renderer = Renderer::create();
    ASSERT_TRUE(renderer) << renderer.error();
    auto target = OffscreenTarget::create(480, 320);
    ASSERT_TRUE(target) << target.error();
    auto fonts = text::FontLibrary::create();
    ASSERT_TRUE(fonts);
    text::Shaper shaper(**fonts);
    text::GlyphAtlas atlas(**fonts);
    DrawList list;
    list.begin(480, 320, 1);
    // The shadow goes in before its quad and 4 px lower, so the quad paints over it and the shadow
    // shows below.
    list.shadow({40, 44, 160, 80}, {8, 8, 8, 8}, {0, 0, 0, 0.5f}, 8);
    list.quad({40, 40, 160, 80}, {0.2f, 0.4f, 0.8f, 1}, {8, 8, 8, 8}, {2, 2, 2, 2}, {1, 1, 1, 1});
    list.quad({220, 40, 60, 60}, {0.9f, 0.3f, 0.2f, 1}, {30, 30, 30, 30});
    PathFlattener path;
    path.move_to({300, 50});
    path.cubic_to({340, 0}, {380, 120}, {440, 60});
    auto lines = path.take();
    list.stroke(lines, 2, {1, 1, 0, 1});
    // take() has emptied the flattener, so this starts a new contour. With y down, angles 0 to pi
    // run through (380, 150), and close() adds the flat side between (350, 120) and (410, 120).
    path.arc({380, 120}, 30, 0, 3.14159f);
    path.close();
    auto shape = path.take();
    list.fill(shape, {0.3f, 0.9f, 0.4f, 1});
    auto latin = shaper.shape("Hello, world — Tesk", {"Segoe UI"}, 16);
    list.text(*latin, 20, 180, {1, 1, 1, 1}, atlas);
    auto cyr = shaper.shape("Привет, мир ✓ ⚠ →", {"Segoe UI"}, 16);
    list.text(*cyr, 20, 210, {1, 1, 1, 1}, atlas);
    auto mono = shaper.shape("a1b2c3d4 Consolas\tTab", {"Consolas"}, 13);
    list.text(*mono, 20, 240, {0.8f, 0.8f, 0.8f, 1}, atlas);
    auto icons = shaper.shape("\uE921 \uE922 \uE923 \uE8BB", {"Segoe MDL2 Assets"}, 10);
    list.text(*icons, 20, 280, {1, 1, 1, 1}, atlas);
    target.value()->bind();
    renderer.value()->draw(list, atlas, {0.12f, 0.12f, 0.14f, 1});
    RgbaImage image{480, 320, target.value()->read_rgba()};
    ASSERT_TRUE(write_png("/tmp/experiment.png", image));
}

}  // namespace
}  // namespace tesk::platform::gl
