/*
 * Records vector paths as command lists and turns them into polylines, resets and counts a frame's
 * primitives, and maps between byte offsets and x positions in shaped text. The path builders only
 * append and return the path for chaining; geometry is worked out when flatten replays the
 * commands in order, so each one continues from the point the previous one left.
 */
#include "ui/scene.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tesk::ui {

Path& Path::move_to(Point p) {
    commands.push_back({PathCommand::Kind::MoveTo, p, {}, {}, 0, 0, 0});
    return *this;
}

Path& Path::line_to(Point p) {
    commands.push_back({PathCommand::Kind::LineTo, p, {}, {}, 0, 0, 0});
    return *this;
}

Path& Path::cubic_to(Point c1, Point c2, Point p) {
    commands.push_back({PathCommand::Kind::CubicTo, p, c1, c2, 0, 0, 0});
    return *this;
}

Path& Path::arc(Point center, float radius, float start_angle, float end_angle) {
    // The centre travels in the command's end point field, so code that reads commands must not
    // take it for a point on the path.
    commands.push_back({PathCommand::Kind::ArcTo, center, {}, {}, radius, start_angle, end_angle});
    return *this;
}

Path& Path::close() {
    commands.push_back({PathCommand::Kind::Close, {}, {}, {}, 0, 0, 0});
    return *this;
}

std::vector<std::vector<Point>> Path::flatten(float tolerance) const {
    std::vector<std::vector<Point>> out;
    // The floor keeps the divisions by tolerance below finite when a caller passes zero or a
    // negative value.
    tolerance = std::max(tolerance, 0.01f);
    // A path that draws before any MoveTo gets its first polyline here.
    auto current = [&]() -> std::vector<Point>& {
        if (out.empty()) out.emplace_back();
        return out.back();
    };
    for (const auto& c : commands) {
        switch (c.kind) {
            case PathCommand::Kind::MoveTo:
                out.push_back({c.to});
                break;
            case PathCommand::Kind::LineTo:
                current().push_back(c.to);
                break;
            case PathCommand::Kind::CubicTo: {
                auto& poly = current();
                // With no current point the curve starts at its own end point.
                Point p0 = poly.empty() ? c.to : poly.back();
                if (poly.empty()) poly.push_back(p0);
                // Segment count from the control polygon's length: a safe bound on the deviation.
                float len = std::hypot(c.control1.x - p0.x, c.control1.y - p0.y) +
                            std::hypot(c.control2.x - c.control1.x, c.control2.y - c.control1.y) +
                            std::hypot(c.to.x - c.control2.x, c.to.y - c.control2.y);
                // A control polygon 100 long at tolerance 0.25 gives sqrt(400) = 20 segments.
                int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(len / tolerance))), 1, 256);
                for (int i = 1; i <= n; ++i) {
                    float t = static_cast<float>(i) / static_cast<float>(n), u = 1 - t;
                    float a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
                    poly.push_back({a * p0.x + b * c.control1.x + d * c.control2.x + e * c.to.x,
                                    a * p0.y + b * c.control1.y + d * c.control2.y + e * c.to.y});
                }
                break;
            }
            case PathCommand::Kind::ArcTo: {
                auto& poly = current();
                float sweep = c.end_angle - c.start_angle;
                // A chord spanning this angle bulges from the arc by the tolerance. Radius 10 at
                // 0.25 gives about 0.448 radians, so a quarter circle takes 4 segments.
                float step = 2 * std::acos(std::max(-1.0f, 1 - tolerance / std::max(c.radius, tolerance)));
                int n = std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / std::max(step, 0.01f))), 1, 512);
                // Starting at 0 emits the arc's first point, which makes the joining line from the
                // current point.
                for (int i = 0; i <= n; ++i) {
                    float a = c.start_angle + sweep * static_cast<float>(i) / static_cast<float>(n);
                    poly.push_back({c.to.x + c.radius * std::cos(a), c.to.y + c.radius * std::sin(a)});
                }
                break;
            }
            case PathCommand::Kind::Close:
                // Repeats the first point; a LineTo after Close carries on from there in the same
                // polyline.
                if (!out.empty() && !out.back().empty()) out.back().push_back(out.back().front());
                break;
        }
    }
    // A lone MoveTo leaves a single point, which makes no segment.
    std::erase_if(out, [](const auto& p) { return p.size() < 2; });
    return out;
}

void Scene::clear(Size viewport_size, float scale) {
    viewport = viewport_size;
    scale_factor = scale;
    layers.clear();
}

std::size_t Scene::primitive_count() const {
    std::size_t n = 0;
    for (const auto& l : layers) n += l.primitives.size();
    return n;
}

// A byte inside a multi-byte glyph yields the next glyph's x, and one past the last glyph yields
// the line's width.
float ShapedLine::x_for_index(std::size_t byte) const {
    for (const auto& g : glyphs)
        if (g.byte_index >= byte) return g.x;
    return width;
}

// The switch falls at each glyph's middle: for a glyph at 10 with advance 8, x = 13 gives its own
// byte and x = 14 moves on.
std::size_t ShapedLine::index_for_x(float x) const {
    for (const auto& g : glyphs)
        if (x < g.x + g.advance / 2) return g.byte_index;
    return text.size();
}

}  // namespace tesk::ui
