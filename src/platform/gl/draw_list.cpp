/*
 * Turns paint calls into vertices and indices. Each drawing method scales its input to device
 * pixels, drops what is invisible or outside the current clip, has open() pick a batch, and fills
 * it with vertices started by base(). begin() has to run first, since it sets the scale and the
 * root clip that the drawing calls read. m_batches and m_boxes run in parallel, index for index,
 * and m_target points into m_batches, so it holds only until the next open().
 */
#include "platform/gl/draw_list.hpp"

#include <algorithm>
#include <cmath>

#include "platform/text/caption_icons.hpp"
#include "platform/text/glyph_atlas.hpp"
#include "ui/text_system.hpp"

namespace tesk::platform::gl {
namespace {

std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

void set_color(std::uint8_t (&out)[4], const ColorF& c) {
    out[0] = to_byte(c.r);
    out[1] = to_byte(c.g);
    out[2] = to_byte(c.b);
    out[3] = to_byte(c.a);
}

// Twice the signed area of the triangle o, a, b. With y pointing down it is positive for a
// clockwise turn on screen, negative for the other way and zero for points in line.
float cross(PointF o, PointF a, PointF b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// p is inside when no two signs conflict, whichever way the triangle winds. Zero counts for
// neither side, so points on an edge are inside.
bool inside_triangle(PointF p, PointF a, PointF b, PointF c) {
    const float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    const bool has_negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool has_positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(has_negative && has_positive);
}

// Ear clipping of a simple polygon into triangles (index triples into `points`).
std::vector<std::uint32_t> triangulate(std::span<const PointF> points) {
    std::vector<std::uint32_t> result;
    const std::size_t n = points.size();
    if (n < 3) return result;
    double area = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = points[i];
        const auto& b = points[(i + 1) % n];
        // The shoelace sum, twice the signed area. Only its sign is used, to make the ear test
        // work for both windings: (0,0), (10,0), (10,10) sums to 100, so orientation is 1.
        area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    const float orientation = area >= 0 ? 1.0f : -1.0f;
    // The ring of corners not yet cut off, as indices into `points`.
    std::vector<std::uint32_t> remaining(n);
    for (std::size_t i = 0; i < n; ++i) remaining[i] = static_cast<std::uint32_t>(i);
    std::size_t guard = 0;
    std::size_t i = 0;
    // `guard` counts failed corners since the last ear. Two full rounds without one end the loop,
    // which would otherwise never finish on a polygon that has no ear left.
    while (remaining.size() > 3 && guard < remaining.size() * 2) {
        const std::size_t m = remaining.size();
        const auto ia = remaining[(i + m - 1) % m], ib = remaining[i % m], ic = remaining[(i + 1) % m];
        const PointF a = points[ia], b = points[ib], c = points[ic];
        // An ear needs a convex corner, and no other remaining corner may lie in its triangle. A
        // corner in line with its neighbours has a cross product of 0 and is not one.
        bool ear = cross(a, b, c) * orientation > 0;
        for (std::size_t k = 0; ear && k < m; ++k) {
            const auto ik = remaining[k];
            if (ik == ia || ik == ib || ik == ic) continue;
            if (inside_triangle(points[ik], a, b, c)) ear = false;
        }
        if (ear) {
            result.insert(result.end(), {ia, ib, ic});
            // Only the tip leaves the ring. `i` stays, so it now names the corner after it, and
            // the modulo below wraps it when the tip was the last.
            remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(i % m));
            guard = 0;
        } else {
            ++i;
            ++guard;
        }
        i %= remaining.size();
    }
    // Either way n points give n - 2 triangles in all: a square loses one ear and leaves this last
    // triangle.
    if (remaining.size() == 3) {
        result.insert(result.end(), {remaining[0], remaining[1], remaining[2]});
    } else {
        // Not simple (self-intersecting or degenerate): a fan still covers it approximately.
        for (std::size_t k = 1; k + 1 < remaining.size(); ++k) {
            result.insert(result.end(), {remaining[0], remaining[k], remaining[k + 1]});
        }
    }
    return result;
}

}  // namespace

// Drops everything of the previous frame, the background included, so set_background() has to come
// after this call.
void DrawList::begin(int device_width, int device_height, float scale) {
    m_batches.clear();
    m_boxes.clear();
    m_target = nullptr;
    m_background.reset();
    m_clips.clear();
    m_width = device_width;
    m_height = device_height;
    // A scale of zero or less falls back to 1.
    m_scale = scale > 0 ? scale : 1;
    // The root clip is the whole surface, and it keeps m_clips.back() valid.
    m_clips.push_back({0, 0, static_cast<float>(device_width), static_cast<float>(device_height)});
}

void DrawList::push_clip(const RectF& rect) {
    const auto& outer = m_clips.back();
    // Rounds outwards to whole pixels, so a partly covered pixel stays in. At scale 1.5, x 10.5
    // and width 3 span 15.75 to 20.25 and clip to 15 to 21.
    Clip clip{std::max(outer.x0, std::floor(rect.x * m_scale)), std::max(outer.y0, std::floor(rect.y * m_scale)),
              std::min(outer.x1, std::ceil((rect.x + rect.width) * m_scale)),
              std::min(outer.y1, std::ceil((rect.y + rect.height) * m_scale))};
    // A rectangle outside the enclosing clip would come out inverted; it collapses to an empty
    // one, under which culled() rejects everything.
    clip.x1 = std::max(clip.x1, clip.x0);
    clip.y1 = std::max(clip.y1, clip.y0);
    m_clips.push_back(clip);
}

void DrawList::pop_clip() {
    // The root clip stays even when pops outnumber pushes.
    if (m_clips.size() > 1) m_clips.pop_back();
}

std::size_t DrawList::vertex_count() const {
    std::size_t count = 0;
    for (const auto& batch : m_batches) count += batch.vertices.size();
    return count;
}

void DrawList::open(PrimitiveKind kind, Box box) {
    // Overlap of the anti-aliased fringe alone (a pixel) does not keep order; adjacent rows
    // and the lanes running through them would otherwise split every batch.
    const auto& clip = m_clips.back();
    // Recorded boxes are shrunk in the same way. Rows at 0 to 20 and 20 to 40 become 1 to 19 and
    // 21 to 39, so they do not overlap and can share a batch.
    const Box tight{std::max(box.x0, clip.x0) + 1, std::max(box.y0, clip.y0) + 1, std::min(box.x1, clip.x1) - 1,
                    std::min(box.y1, clip.y1) - 1};
    const auto overlaps = [&](const Box& a) { return a.x0 < tight.x1 && tight.x0 < a.x1 && a.y0 < tight.y1 && tight.y0 < a.y1; };
    std::size_t chosen = m_batches.size();
    // Walks back from the newest batch, remembering the earliest one of this kind, and stops at
    // the first batch holding something the new primitive overlaps, because moving before it would
    // change what is on top.
    for (std::size_t i = m_batches.size(); i-- > 0;) {
        const bool same = m_batches[i].kind == kind;
        bool blocked = false;
        // The union of the batch's boxes is a cheap first test; the single boxes are searched only
        // when it hits.
        if (overlaps(m_boxes[i].all)) {
            blocked = std::ranges::any_of(m_boxes[i].boxes, overlaps);
        }
        // Taken before the break: joining the blocking batch itself is fine, since its newest
        // vertices are drawn last.
        if (same) chosen = i;
        if (blocked) break;
    }
    if (chosen == m_batches.size()) {
        m_batches.push_back(Batch{kind, {}, {}});
        // The inverted infinite box overlaps nothing, and the first min and max replace it with a
        // real one.
        m_boxes.push_back(BatchBoxes{{INFINITY, INFINITY, -INFINITY, -INFINITY}, {}});
    }
    auto& boxes = m_boxes[chosen];
    if (tight.x0 < tight.x1 && tight.y0 < tight.y1) {
        boxes.boxes.push_back(tight);
        boxes.all = {std::min(boxes.all.x0, tight.x0), std::min(boxes.all.y0, tight.y0), std::max(boxes.all.x1, tight.x1),
                     std::max(boxes.all.y1, tight.y1)};
    }
    // Set anew on each call, because push_back may have moved the batches.
    m_target = &m_batches[chosen];
}

bool DrawList::culled(float x0, float y0, float x1, float y1) const {
    const auto& clip = m_clips.back();
    // Merely touching the clip's edge counts as outside, and an empty clip rejects everything.
    return x1 <= clip.x0 || y1 <= clip.y0 || x0 >= clip.x1 || y0 >= clip.y1 || clip.x0 >= clip.x1 || clip.y0 >= clip.y1;
}

// Fills what all vertices of a primitive share. The rest starts at zero, so callers set only the
// fields their kind uses.
Vertex DrawList::base(PrimitiveKind kind, const ColorF& color) const {
    Vertex v{};
    const auto& clip = m_clips.back();
    v.clip[0] = clip.x0;
    v.clip[1] = clip.y0;
    v.clip[2] = clip.x1;
    v.clip[3] = clip.y1;
    v.params[0] = static_cast<float>(kind);
    set_color(v.color, color);
    return v;
}

void DrawList::push_quad(const Vertex& prototype, const float (&corners)[4][2], const float (&locals)[4][2]) {
    auto& batch = *m_target;
    // Indices count from the batch's own start. With 8 vertices present, the quad adds 8, 9, 10
    // and 8, 10, 11, which needs the corners in order around the outline.
    const auto first = static_cast<std::uint32_t>(batch.vertices.size());
    for (int i = 0; i < 4; ++i) {
        Vertex v = prototype;
        v.position[0] = corners[i][0];
        v.position[1] = corners[i][1];
        v.local[0] = locals[i][0];
        v.local[1] = locals[i][1];
        batch.vertices.push_back(v);
    }
    batch.indices.insert(batch.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

void DrawList::push_box(Vertex v, float x0, float y0, float x1, float y1, const CornersF& radii, float margin) {
    const float hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
    // The half size is that of the real box, while corners and locals both extend by the margin,
    // so the locals still measure from the true centre and edge.
    v.half[0] = hw;
    v.half[1] = hh;
    // No radius may exceed half the shorter side: in a box of 40 by 20 device pixels a radius of
    // 30 becomes 10.
    const float limit = std::min(hw, hh);
    v.radii[0] = std::min(radii.top_left * m_scale, limit);
    v.radii[1] = std::min(radii.top_right * m_scale, limit);
    v.radii[2] = std::min(radii.bottom_right * m_scale, limit);
    v.radii[3] = std::min(radii.bottom_left * m_scale, limit);
    const float corners[4][2] = {{x0 - margin, y0 - margin}, {x1 + margin, y0 - margin}, {x1 + margin, y1 + margin},
                                 {x0 - margin, y1 + margin}};
    const float locals[4][2] = {{-hw - margin, -hh - margin}, {hw + margin, -hh - margin}, {hw + margin, hh + margin},
                                {-hw - margin, hh + margin}};
    push_quad(v, corners, locals);
}

void DrawList::quad(const RectF& bounds, const ColorF& background, const CornersF& radii, const EdgesF& border,
                    const ColorF& border_color) {
    const bool has_border = border.top > 0 || border.right > 0 || border.bottom > 0 || border.left > 0;
    // A transparent background still draws when there is a visible border.
    if (background.a <= 0 && (!has_border || border_color.a <= 0)) return;
    if (bounds.width <= 0 || bounds.height <= 0) return;
    const float s = m_scale;
    const float x0 = bounds.x * s, y0 = bounds.y * s, x1 = (bounds.x + bounds.width) * s, y1 = (bounds.y + bounds.height) * s;
    // Grown by the same pixel as the quad's margin, so an edge that just reaches into the clip is
    // kept.
    if (culled(x0 - 1, y0 - 1, x1 + 1, y1 + 1)) return;
    const bool rounded = radii.top_left > 0 || radii.top_right > 0 || radii.bottom_right > 0 || radii.bottom_left > 0;
    // Plain rectangles get a program of their own; rounding or a border needs the Quad one.
    const auto kind = rounded || has_border ? PrimitiveKind::Quad : PrimitiveKind::Rect;
    open(kind, {x0, y0, x1, y1});
    Vertex v = base(kind, background);
    v.border[0] = border.top * s;
    v.border[1] = border.right * s;
    v.border[2] = border.bottom * s;
    v.border[3] = border.left * s;
    set_color(v.border_color, has_border ? border_color : ColorF{});
    // One pixel of margin leaves room for the anti-aliased edge of unaligned rectangles.
    push_box(v, x0, y0, x1, y1, radii, 1);
}

void DrawList::shadow(const RectF& bounds, const CornersF& radii, const ColorF& color, float blur) {
    if (color.a <= 0 || bounds.width <= 0 || bounds.height <= 0) return;
    const float s = m_scale;
    const float b = std::max(blur * s, 0.0f);
    // The quad reaches one pixel past the blur. A blur of 8 at scale 2 gives b = 16 and a margin
    // of 17, while the ordering box grows by 16.
    const float margin = b + 1;
    const float x0 = bounds.x * s, y0 = bounds.y * s, x1 = (bounds.x + bounds.width) * s, y1 = (bounds.y + bounds.height) * s;
    if (culled(x0 - margin, y0 - margin, x1 + margin, y1 + margin)) return;
    open(PrimitiveKind::Shadow, {x0 - b, y0 - b, x1 + b, y1 + b});
    Vertex v = base(PrimitiveKind::Shadow, color);
    v.params[1] = b;
    push_box(v, x0, y0, x1, y1, radii, margin);
}

// Writes to the current target, so the caller must have opened a Stroke batch.
void DrawList::stroke_segment(PointF a, PointF b, float half_width, const ColorF& color) {
    // A capsule around the segment; the shader measures the distance to the segment, which makes
    // joins and caps round and the edges anti-aliased. A zero half width is an edge fringe.
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A segment of no length gets the x axis as its direction, which avoids dividing by zero and
    // leaves a round dot.
    const float ux = length > 0 ? dx / length : 1, uy = length > 0 ? dy / length : 0;
    const float nx = -uy, ny = ux;
    const float hl = length / 2;
    // Room for the half width, at least half a pixel, and one pixel of soft edge. With a half
    // width of 2 and a length of 10, reach is 3 and along is 8, so the quad is 16 by 6.
    const float reach = std::max(half_width, 0.5f) + 1;
    const float cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2;
    if (culled(std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach, std::max(a.x, b.x) + reach,
               std::max(a.y, b.y) + reach)) {
        return;
    }
    Vertex v = base(PrimitiveKind::Stroke, color);
    v.half[0] = hl;
    v.half[1] = half_width;
    // For strokes this parameter is the fringe flag, not a blur.
    v.params[1] = half_width <= 0 ? 1.0f : 0.0f;
    const float along = hl + reach;
    float corners[4][2];
    float locals[4][2];
    const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        // The same offsets serve twice: turned into the segment's direction they place the corner,
        // and unturned they are its local coordinates.
        const float la = signs[i][0] * along, lc = signs[i][1] * reach;
        corners[i][0] = cx + ux * la + nx * lc;
        corners[i][1] = cy + uy * la + ny * lc;
        locals[i][0] = la;
        locals[i][1] = lc;
    }
    push_quad(v, corners, locals);
}

void DrawList::stroke_device(std::span<const PointF> points, bool closed, float half_width, const ColorF& color) {
    if (points.empty()) return;
    if (points.size() == 1) {
        // A lone point becomes a segment onto itself, a dot as wide as the stroke.
        stroke_segment(points[0], points[0], half_width, color);
        return;
    }
    for (std::size_t i = 0; i + 1 < points.size(); ++i) stroke_segment(points[i], points[i + 1], half_width, color);
    // Two points are already joined; closing them would draw the same segment again.
    if (closed && points.size() > 2) stroke_segment(points.back(), points.front(), half_width, color);
}

void DrawList::stroke(std::span<const Polyline> polylines, float width, const ColorF& color) {
    if (color.a <= 0 || width <= 0) return;
    std::vector<PointF> device;
    const float half = width * m_scale / 2;
    for (const auto& line : polylines) {
        device.clear();
        Box box{INFINITY, INFINITY, -INFINITY, -INFINITY};
        for (const auto& p : line.points) {
            device.push_back({p.x * m_scale, p.y * m_scale});
            box = {std::min(box.x0, device.back().x - half), std::min(box.y0, device.back().y - half),
                   std::max(box.x1, device.back().x + half), std::max(box.y1, device.back().y + half)};
        }
        // Emptiness is tested first, as the box is still infinite then. Each polyline is culled
        // and ordered by its own box, not by that of the whole path.
        if (device.empty() || culled(box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1)) continue;
        open(PrimitiveKind::Stroke, box);
        stroke_device(device, line.closed, half, color);
    }
}

void DrawList::fill(std::span<const Polyline> polylines, const ColorF& color) {
    if (color.a <= 0) return;
    std::vector<PointF> device;
    for (const auto& line : polylines) {
        // Fewer than three points enclose no area.
        if (line.points.size() < 3) continue;
        device.clear();
        float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (const auto& p : line.points) {
            device.push_back({p.x * m_scale, p.y * m_scale});
            x0 = std::min(x0, device.back().x);
            y0 = std::min(y0, device.back().y);
            x1 = std::max(x1, device.back().x);
            y1 = std::max(y1, device.back().y);
        }
        if (culled(x0 - 1, y0 - 1, x1 + 1, y1 + 1)) continue;
        open(PrimitiveKind::Solid, {x0, y0, x1, y1});
        const Vertex prototype = base(PrimitiveKind::Solid, color);
        auto& batch = *m_target;
        const auto first = static_cast<std::uint32_t>(batch.vertices.size());
        for (const auto& p : device) {
            Vertex v = prototype;
            v.position[0] = p.x;
            v.position[1] = p.y;
            batch.vertices.push_back(v);
        }
        // triangulate() counts from the polygon's first point, so its indices are shifted to where
        // the polygon starts in the batch.
        for (auto index : triangulate(device)) batch.indices.push_back(first + index);
        // Outlines the polygon with a stroke of zero half width, which softens its edge. This box
        // overlaps the fill just recorded, so the outline lands in a later batch, on top of it.
        open(PrimitiveKind::Stroke, {x0, y0, x1, y1});
        stroke_device(device, true, 0, color);
    }
}

void DrawList::text(const ui::ShapedLine& line, float x, float baseline, const ColorF& color, text::GlyphAtlas& atlas) {
    if (color.a <= 0 || line.glyphs.empty()) return;
    const float s = m_scale;
    const float size = line.font.size * s;
    const float top = (baseline - line.metrics.ascent) * s, bottom = (baseline + line.metrics.descent) * s;
    // One font size of slack above and below keeps ink that leaves the line box.
    if (culled(x * s, top - size, (x + line.width) * s, bottom + size)) return;
    // The line box stands for the run when batches are ordered; ink beyond it is rare and thin.
    const Box box{x * s, top, (x + line.width) * s, bottom};
    const Vertex prototype = base(PrimitiveKind::Glyph, color);
    bool glyphs_open = false;
    std::vector<PointF> icon_points;
    bool has_icons = false;
    for (const auto& glyph : line.glyphs) has_icons = has_icons || glyph.font_index == text::kIconFontIndex;
    // The whole line as one image when the atlas has room for it.
    const float line_x = x * s;
    const float line_origin = std::floor(line_x);
    // The fraction of a pixel left by floor() becomes a phase from 0 to kSubpixelPhases - 1. Only
    // x has phases; the baseline is rounded to a whole pixel.
    const int line_phase =
        std::clamp(static_cast<int>((line_x - line_origin) * text::kSubpixelPhases), 0, text::kSubpixelPhases - 1);
    const auto composed = atlas.line(line, size, line_phase);
    // An atlas image with its origin at a device pixel.
    const auto image_quad = [&](const text::AtlasGlyph& image, float origin_x, float origin_y) {
        // `top` counts upwards from the baseline, hence the subtraction. Quad and image have the
        // same size, so one texel covers one pixel. A Glyph batch must be open.
        const float gx0 = origin_x + static_cast<float>(image.left);
        const float gy0 = origin_y - static_cast<float>(image.top);
        const float gx1 = gx0 + static_cast<float>(image.width), gy1 = gy0 + static_cast<float>(image.height);
        const float u0 = static_cast<float>(image.x), v0 = static_cast<float>(image.y);
        const float u1 = u0 + static_cast<float>(image.width), v1 = v0 + static_cast<float>(image.height);
        const float corners[4][2] = {{gx0, gy0}, {gx1, gy0}, {gx1, gy1}, {gx0, gy1}};
        const float locals[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        push_quad(prototype, corners, locals);
    };
    if (composed && composed->width > 0) {
        open(PrimitiveKind::Glyph, box);
        image_quad(*composed, line_origin, std::round(baseline * s));
    }
    // With a composed image, the loop below is needed only for icons.
    if (composed && !has_icons) return;
    for (const auto& glyph : line.glyphs) {
        const float gx = (x + glyph.x) * s;
        if (glyph.font_index == text::kIconFontIndex) {
            // Centred on pixel centres with a whole-pixel extent, so 1 px lines stay crisp.
            const float extent = std::max(1.0f, std::round(size / 2));
            const float cx = std::floor(gx + glyph.advance * s / 2) + 0.5f;
            // The middle of the line box: ascent 12 and descent 4 put it 4 above the baseline.
            const float cy = std::floor((baseline - (line.metrics.ascent - line.metrics.descent) / 2) * s) + 0.5f;
            const float half_width = text::caption_icon_stroke_width(size) / 2;
            open(PrimitiveKind::Stroke, {cx - extent - 1, cy - extent - 1, cx + extent + 1, cy + extent + 1});
            // The target is now a Stroke batch, so the next glyph has to open a Glyph batch again.
            glyphs_open = false;
            for (const auto& icon : text::caption_icon_strokes(static_cast<char32_t>(glyph.glyph_id))) {
                icon_points.clear();
                // Icon points are relative to the centre: at size 20 the extent is 10, and a point
                // at 0.5 lands 10 pixels out.
                for (const auto& p : icon.points) icon_points.push_back({cx + p.x * 2 * extent, cy + p.y * 2 * extent});
                stroke_device(icon_points, icon.closed, half_width, color);
            }
            continue;
        }
        if (composed) continue;
        const float origin_x = std::floor(gx);
        const int phase = std::clamp(static_cast<int>((gx - origin_x) * text::kSubpixelPhases), 0, text::kSubpixelPhases - 1);
        const float origin_y = std::round(baseline * s);
        if (culled(origin_x - size, origin_y - 2 * size, origin_x + 2 * size, origin_y + size)) continue;
        const auto placed = atlas.glyph(glyph.font_index, glyph.glyph_id, size, phase);
        // Glyphs without an image, or with one of no width, are skipped before any batch is
        // opened.
        if (!placed || placed->width == 0) continue;
        // Opened once per run of glyphs, with the box of the whole line, so the search for a batch
        // is not repeated for each glyph.
        if (!glyphs_open) {
            open(PrimitiveKind::Glyph, box);
            glyphs_open = true;
        }
        image_quad(*placed, origin_x, origin_y);
    }
}

}  // namespace tesk::platform::gl
