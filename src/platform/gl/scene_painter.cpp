/*
 * Walks a UI scene and replays its shapes as calls on a DrawList. The small helpers turn the ui
 * value types into the renderer's own, and flatten reduces a path's commands to polylines before
 * it is filled or stroked. paint_scene restarts the list first, may lift the scene's first quad
 * out as the clear colour, and then emits the rest in scene order, so later shapes land on top of
 * earlier ones.
 */
#include "platform/gl/scene_painter.hpp"

#include <type_traits>

#include "platform/text/glyph_atlas.hpp"

namespace tesk::platform::gl {
namespace {

RectF to_rect(const ui::Bounds& b) { return {b.origin.x, b.origin.y, b.size.width, b.size.height}; }

// Clockwise from the top left, the order in which the fragment shader's rounded_box reads its
// radii.
CornersF to_corners(const ui::Corners& c) { return {c.top_left, c.top_right, c.bottom_right, c.bottom_left}; }

// At scale 2 the flattener is given 0.125, a quarter of a device pixel in scene units. The floor
// of 0.01 keeps a zero scale from dividing by zero; the value is then 25.
std::vector<Polyline> flatten(const ui::Path& path, float scale) {
    // Flattened finely enough for device pixels.
    PathFlattener flattener(0.25f / std::max(scale, 0.01f));
    for (const auto& command : path.commands) {
        switch (command.kind) {
            case ui::PathCommand::Kind::MoveTo: flattener.move_to({command.to.x, command.to.y}); break;
            case ui::PathCommand::Kind::LineTo: flattener.line_to({command.to.x, command.to.y}); break;
            case ui::PathCommand::Kind::CubicTo:
                flattener.cubic_to({command.control1.x, command.control1.y}, {command.control2.x, command.control2.y},
                                   {command.to.x, command.to.y});
                break;
            case ui::PathCommand::Kind::ArcTo:
                flattener.arc({command.to.x, command.to.y}, command.radius, command.start_angle, command.end_angle);
                break;
            case ui::PathCommand::Kind::Close: flattener.close(); break;
        }
    }
    return flattener.take();
}

}  // namespace

ColorF to_color(const ui::Rgba& color) { return {color.r, color.g, color.b, color.a}; }

void paint_scene(const ui::Scene& scene, int device_width, int device_height, text::GlyphAtlas& atlas, DrawList& list) {
    list.begin(device_width, device_height, scene.scale_factor);
    // The root's opaque background covering the whole window becomes the clear colour: one
    // full-window pass less, which a software rasteriser feels.
    const ui::Primitive* skipped = nullptr;
    if (!scene.layers.empty() && !scene.layers.front().primitives.empty()) {
        const auto& first = scene.layers.front().primitives.front();
        const auto* quad = std::get_if<ui::Quad>(&first.shape);
        const ui::Bounds viewport{{0, 0}, scene.viewport};
        // A clear gives the whole framebuffer one colour, so the quad must be opaque, unclipped,
        // square-cornered and without a border. A background with alpha 0.9 stays in the list and
        // is blended.
        if (quad && quad->background.a >= 1 && quad->bounds.contains(viewport) && first.clip.contains(viewport) &&
            quad->corner_radii == ui::Corners{} && quad->border_widths == ui::Edges<float>{}) {
            list.set_background(to_color(quad->background));
            skipped = &first;
        }
    }
    for (const auto& layer : scene.layers) {
        for (const auto& primitive : layer.primitives) {
            // Compared by address, so an equal quad later in the scene is still painted.
            if (&primitive == skipped) continue;
            list.push_clip(to_rect(primitive.clip));
            // The chain has no final else: a shape type without a branch here compiles and draws
            // nothing.
            std::visit(
                [&](const auto& shape) {
                    using T = std::decay_t<decltype(shape)>;
                    if constexpr (std::is_same_v<T, ui::Quad>) {
                        const auto& w = shape.border_widths;
                        list.quad(to_rect(shape.bounds), to_color(shape.background), to_corners(shape.corner_radii),
                                  {w.top, w.right, w.bottom, w.left}, to_color(shape.border_color));
                    } else if constexpr (std::is_same_v<T, ui::Shadow>) {
                        list.shadow(to_rect(shape.bounds), to_corners(shape.corner_radii), to_color(shape.color),
                                    shape.blur_radius);
                    } else if constexpr (std::is_same_v<T, ui::Path>) {
                        const auto polylines = flatten(shape, scene.scale_factor);
                        if (shape.stroke_width > 0) {
                            list.stroke(polylines, shape.stroke_width, to_color(shape.color));
                        } else {
                            list.fill(polylines, to_color(shape.color));
                        }
                    } else if constexpr (std::is_same_v<T, ui::GlyphRun>) {
                        // A run without a line is skipped, since the line is dereferenced here.
                        if (shape.line) list.text(*shape.line, shape.origin.x, shape.origin.y, to_color(shape.color), atlas);
                    }
                },
                primitive.shape);
            // Balances the push_clip above, so no clip carries over to the next primitive.
            list.pop_clip();
        }
    }
}

}  // namespace tesk::platform::gl
