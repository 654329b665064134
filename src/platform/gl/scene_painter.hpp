#pragma once
// Turns the layer's Scene into the renderer's DrawList: layers in order, primitives in order,
// each under its clip rectangle.

#include "platform/gl/draw_list.hpp"
#include "ui/scene.hpp"

namespace tesk::platform::gl {

ColorF to_color(const ui::Rgba& color);

// Fills `list` (restarted) for a framebuffer of the given device size.
void paint_scene(const ui::Scene& scene, int device_width, int device_height, text::GlyphAtlas& atlas, DrawList& list);

}  // namespace tesk::platform::gl
