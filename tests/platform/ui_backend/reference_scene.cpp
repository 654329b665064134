/*
 * Builds the fixed scene as plain data; nothing is drawn here. Shapes, paths and text go into a
 * base layer and the caption buttons into a second layer that follows it. Coordinates are logical
 * and stay the same at any scale, which is only recorded in the scene for the renderer. Since the
 * result is compared with a stored image, a change to a position, a colour or the order calls for
 * a new image.
 */
#include "reference_scene.hpp"

#include <memory>
#include <numbers>

namespace tesk::testing {
namespace {

using ui::Bounds;
using ui::PathCommand;

// These helpers fill PathCommand by position: point, two control points, radius, start angle and
// end angle. Fields a command does not use are left empty or zero.
PathCommand move(float x, float y) { return {PathCommand::Kind::MoveTo, {x, y}, {}, {}, 0, 0, 0}; }
PathCommand line(float x, float y) { return {PathCommand::Kind::LineTo, {x, y}, {}, {}, 0, 0, 0}; }
// The arguments follow drawing order, control points before the end point, while the struct holds
// the end point first.
PathCommand cubic(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    return {PathCommand::Kind::CubicTo, {x, y}, {c1x, c1y}, {c2x, c2y}, 0, 0, 0};
}
// For an arc the point is the centre; where it starts and ends follows from the radius and the
// angles.
PathCommand arc(float cx, float cy, float r, float a0, float a1) {
    return {PathCommand::Kind::ArcTo, {cx, cy}, {}, {}, r, a0, a1};
}
PathCommand close() { return {PathCommand::Kind::Close, {}, {}, {}, 0, 0, 0}; }

}  // namespace

ui::Scene reference_scene(ui::TextSystem& text, float scale) {
    ui::Scene scene;
    scene.viewport = {kReferenceWidth, kReferenceHeight};
    scene.scale_factor = scale;
    // Covers the whole viewport, so primitives given this clip are not cut inside it.
    const Bounds all = Bounds::from_xywh(0, 0, kReferenceWidth, kReferenceHeight);
    auto& base = scene.layers.emplace_back();
    // The shape is a generic parameter, so one helper serves quads, shadows, paths and glyph runs
    // alike.
    auto add = [&](ui::Layer& layer, auto shape, Bounds clip) { layer.primitives.push_back({shape, clip}); };

    // Title bar and panel.
    add(base, ui::Quad{Bounds::from_xywh(0, 0, kReferenceWidth, 32), ui::rgb(0x2b2d31), ui::Edges<float>{0, 0, 1, 0},
                       ui::rgb(0x44474d), {}},
        all);
    // Offset by (4, 6) from the blue quad and added before it, so the quad covers most of the
    // shadow.
    add(base, ui::Shadow{Bounds::from_xywh(24, 52, 180, 90), ui::Corners::all(10), ui::rgba(0x00000099), 10}, all);
    add(base, ui::Quad{Bounds::from_xywh(20, 46, 180, 90), ui::rgb(0x3b6fd4), ui::Edges<float>::all(2),
                       ui::rgb(0xf0f0f0), ui::Corners::all(10)},
        all);
    // A radius of 35 on a 70 px square makes a circle, centred at (255, 81).
    add(base, ui::Quad{Bounds::from_xywh(220, 46, 70, 70), ui::rgb(0xe0533a), {}, {}, ui::Corners::all(35)}, all);
    // The fill is half transparent, and the two border widths and the two rounded corners differ
    // from their neighbours, so swapped sides or corners would show in the image.
    add(base, ui::Quad{Bounds::from_xywh(310, 46, 150, 40), ui::rgba(0x30c05a80), ui::Edges<float>{0, 0, 3, 6},
                       ui::rgb(0xffd24a), ui::Corners{0, 12, 0, 12}},
        all);
    // Clipped: only the left half of this quad shows.
    add(base, ui::Quad{Bounds::from_xywh(310, 96, 150, 30), ui::rgb(0x9a5cd0), {}, {}, ui::Corners::all(6)},
        Bounds::from_xywh(310, 96, 75, 30));

    // A lane graph style stroke and a filled shape.
    ui::Path stroke;
    // The line ends at (380, 160), exactly where the arc begins: 410 - 30 at angle pi. The contour
    // is left open because it is stroked.
    stroke.commands = {move(230, 150), cubic(260, 120, 300, 200, 340, 160), line(380, 160),
                       arc(410, 160, 30, std::numbers::pi_v<float>, 2 * std::numbers::pi_v<float>)};
    stroke.color = ui::rgb(0xf5c542);
    stroke.stroke_width = 2;
    add(base, stroke, all);
    ui::Path fill;
    // The point (70, 180) cuts a notch into the right side, which makes the polygon concave and
    // tests more than a simple triangle fan.
    fill.commands = {move(30, 160), line(90, 160), line(70, 180), line(90, 200), line(30, 200), close()};
    fill.color = ui::rgb(0x4ad17b);
    add(base, fill, all);
    ui::Path dot;
    // This contour has no move: it starts at the arc's first point, (142, 180).
    dot.commands = {arc(130, 180, 12, 0, 2 * std::numbers::pi_v<float>), close()};
    dot.color = ui::rgb(0xffffff);
    add(base, dot, all);

    // Text.
    auto run = [&](ui::Layer& layer, std::string_view content, const ui::Font& font, float x, float baseline, ui::Rgba color) {
        // The shaped line is shared and owned by the glyph run, so the scene stays valid after
        // this function returns.
        auto shaped = std::make_shared<const ui::ShapedLine>(text.shape_line(content, font));
        add(layer, ui::GlyphRun{{x, baseline}, shaped, color}, all);
    };
    const ui::Font interface_font{"Segoe UI", 13, ui::FontWeight::Normal};
    run(base, "Tesk — main", interface_font, 12, 21, ui::rgb(0xe6e6e6));
    run(base, "Hello, world: Commit 1a2b3c", {"Segoe UI", 16, ui::FontWeight::Normal}, 20, 240, ui::rgb(0xffffff));
    run(base, "Привет, мир! Ёлка", {"Segoe UI", 16, ui::FontWeight::Bold}, 20, 266, ui::rgb(0xffffff));
    run(base, "✓ ⚠ → ★ ⌘ ∑", {"Segoe UI", 16, ui::FontWeight::Normal}, 20, 292, ui::rgb(0xf5c542));
    run(base, "git log --oneline", {"Consolas", 13, ui::FontWeight::Normal}, 260, 240, ui::rgb(0xb0d0ff));

    // Caption buttons in an overlay layer, over the title bar.
    auto& overlay = scene.layers.emplace_back();
    // The button ends at 434 + 46 = 480, flush with the right edge, and is as high as the title
    // bar it covers.
    add(overlay, ui::Quad{Bounds::from_xywh(434, 0, 46, 32), ui::rgb(0xc42b1c), {}, {}, {}}, all);
    const ui::Font icons{"Segoe MDL2 Assets", 10, ui::FontWeight::Normal};
    run(overlay, "\uE921", icons, 306, 20, ui::rgb(0xffffff));
    run(overlay, "\uE922", icons, 352, 20, ui::rgb(0xffffff));
    run(overlay, "\uE923", icons, 398, 20, ui::rgb(0xffffff));
    run(overlay, "\uE8BB", icons, 452, 20, ui::rgb(0xffffff));
    return scene;
}

}  // namespace tesk::testing
