#pragma once
// The painted frame as plain data. A renderer draws the layers in order, and within a layer the
// primitives in order; every primitive carries the clip rectangle (window logical pixels) that
// its pixels must stay inside. Nothing here refers back to elements or to the text system's
// internals other than through the shaped lines the text system itself produced.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "ui/color.hpp"
#include "ui/geometry.hpp"
#include "ui/text_system.hpp"

namespace tesk::ui {

// A rounded rectangle with a fill and per-side borders drawn inside its bounds.
struct Quad {
    Bounds bounds;
    Rgba background;
    Edges<float> border_widths;
    Rgba border_color;
    Corners corner_radii;
};

// A blurred rounded rectangle drawn below the quad it belongs to. bounds already include the
// offset and the spread; blur is the standard deviation-like blur radius of CSS box-shadow.
struct Shadow {
    Bounds bounds;
    Corners corner_radii;
    Rgba color;
    float blur_radius = 0;
};

struct PathCommand {
    enum class Kind : std::uint8_t { MoveTo, LineTo, CubicTo, ArcTo, Close };
    Kind kind = Kind::MoveTo;
    Point to;        // MoveTo, LineTo, CubicTo: the end point; ArcTo: the centre
    Point control1;  // CubicTo
    Point control2;  // CubicTo
    float radius = 0;       // ArcTo
    float start_angle = 0;  // ArcTo, radians, 0 = +x, clockwise on screen (y grows down)
    float end_angle = 0;    // ArcTo
};

// A vector path: filled (non-zero rule) when stroke_width is 0, else stroked with that width.
struct Path {
    std::vector<PathCommand> commands;
    Rgba color;
    float stroke_width = 0;
    bool antialias = true;

    Path& move_to(Point p);
    Path& line_to(Point p);
    Path& cubic_to(Point c1, Point c2, Point p);
    // Continues the current contour with a line to the arc's start, then the arc.
    Path& arc(Point center, float radius, float start_angle, float end_angle);
    Path& close();
    // The path as polylines (one per contour), curves and arcs split into segments no farther
    // than `tolerance` from the true curve. Renderers that tessellate use this.
    std::vector<std::vector<Point>> flatten(float tolerance = 0.25f) const;
};

// One line of shaped text drawn with its baseline starting at `origin`.
struct GlyphRun {
    Point origin;
    std::shared_ptr<const ShapedLine> line;
    Rgba color;
};

struct Primitive {
    std::variant<Shadow, Quad, Path, GlyphRun> shape;
    Bounds clip;
};

struct Layer {
    std::vector<Primitive> primitives;
};

struct Scene {
    Size viewport;
    float scale_factor = 1;
    std::vector<Layer> layers;  // drawn in order; deferred overlays sit in later layers

    void clear(Size viewport_size, float scale);
    std::size_t primitive_count() const;
};

}  // namespace tesk::ui
