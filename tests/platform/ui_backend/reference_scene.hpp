#pragma once
// A fixed scene that exercises every primitive of the renderer: rounded quads with uniform and
// per-side borders, a circle, a box shadow, stroked and filled paths with cubic curves and arcs,
// clipped content, Latin, Cyrillic and symbol text, and the four window caption glyphs.

#include "ui/scene.hpp"
#include "ui/text_system.hpp"

namespace tesk::testing {

inline constexpr float kReferenceWidth = 480;
inline constexpr float kReferenceHeight = 320;

ui::Scene reference_scene(ui::TextSystem& text, float scale = 1);

}  // namespace tesk::testing
