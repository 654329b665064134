#pragma once
// The geometry of one frame for the renderer: every primitive (rounded quads with borders, box
// shadows, stroked and filled paths, glyphs, vector icons) becomes vertices of one format. Each
// vertex carries its clip rectangle, which the fragment shader applies, so clips never split a
// batch. Primitives are grouped into batches by the shader program that draws them: a primitive
// joins the earliest batch of its program that it can reach without passing a primitive it
// overlaps, so painting order is kept wherever it is visible and a frame needs only a handful
// of draw calls, each with a program that does only its own kind of work. Coordinates given to
// the list are logical pixels; it scales them to device pixels itself.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/gl/path_flattener.hpp"

namespace tesk::platform::text {
class GlyphAtlas;
}  // namespace tesk::platform::text

namespace tesk::ui {
struct ShapedLine;
}

namespace tesk::platform::gl {

struct ColorF {
    float r = 0, g = 0, b = 0, a = 0;  // straight alpha, 0 to 1
};

struct RectF {
    float x = 0, y = 0, width = 0, height = 0;
};

struct CornersF {
    float top_left = 0, top_right = 0, bottom_right = 0, bottom_left = 0;
};

struct EdgesF {
    float top = 0, right = 0, bottom = 0, left = 0;
};

// The shader program of a batch; the numbers are the KIND of the shader source.
enum class PrimitiveKind : std::uint8_t { Quad = 0, Shadow = 1, Stroke = 2, Solid = 3, Glyph = 4, Rect = 5 };
inline constexpr int kPrimitiveKinds = 6;

struct Vertex {
    float position[2];  // device pixels, origin top left
    float local[2];     // quads: from the centre; strokes: along and across the segment; glyphs: atlas texels
    float half[2];      // quads: half size; strokes: half length and half width
    float radii[4];     // top left, top right, bottom right, bottom left
    float border[4];    // top, right, bottom, left
    float clip[4];      // x0, y0, x1, y1 in device pixels
    float params[2];    // kind, shadow blur
    std::uint8_t color[4];
    std::uint8_t border_color[4];
};

struct Batch {
    PrimitiveKind kind = PrimitiveKind::Quad;
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  // into this batch's vertices
};

class DrawList {
public:
    // Starts a frame of the given device size; `scale` is device pixels per logical pixel.
    void begin(int device_width, int device_height, float scale);

    // Clips are intersected with the enclosing one.
    void push_clip(const RectF& rect);
    void pop_clip();

    void quad(const RectF& bounds, const ColorF& background, const CornersF& radii = {}, const EdgesF& border = {},
              const ColorF& border_color = {});
    // A box shadow of a rounded rectangle, offset and spread already applied to `bounds`.
    void shadow(const RectF& bounds, const CornersF& radii, const ColorF& color, float blur);
    // Paths in logical pixels: strokes with round joins and caps; fills with the non-zero rule
    // for simple polygons (each closed polyline is one polygon), anti-aliased at the edge.
    void stroke(std::span<const Polyline> polylines, float width, const ColorF& color);
    void fill(std::span<const Polyline> polylines, const ColorF& color);
    // A shaped line with its origin at (x, baseline) in logical pixels.
    void text(const ui::ShapedLine& line, float x, float baseline, const ColorF& color, text::GlyphAtlas& atlas);

    [[nodiscard]] const std::vector<Batch>& batches() const { return m_batches; }
    // An opaque colour under everything, drawn by clearing instead of as a primitive.
    void set_background(const ColorF& color) { m_background = color; }
    [[nodiscard]] const std::optional<ColorF>& background() const { return m_background; }
    [[nodiscard]] std::size_t vertex_count() const;
    [[nodiscard]] int device_width() const { return m_width; }
    [[nodiscard]] int device_height() const { return m_height; }
    [[nodiscard]] float scale() const { return m_scale; }

private:
    struct Clip {
        float x0, y0, x1, y1;
    };
    struct Box {
        float x0, y0, x1, y1;
    };
    struct BatchBoxes {
        Box all;
        std::vector<Box> boxes;
    };
    [[nodiscard]] bool culled(float x0, float y0, float x1, float y1) const;
    // Chooses the batch the next primitive's vertices go to; `box` is its device extent.
    void open(PrimitiveKind kind, Box box);
    Vertex base(PrimitiveKind kind, const ColorF& color) const;
    void push_quad(const Vertex& prototype, const float (&corners)[4][2], const float (&locals)[4][2]);
    // A rounded box of device extent (x0, y0)–(x1, y1), drawn `margin` pixels beyond it.
    void push_box(Vertex v, float x0, float y0, float x1, float y1, const CornersF& radii, float margin);
    void stroke_segment(PointF a, PointF b, float half_width, const ColorF& color);
    void stroke_device(std::span<const PointF> points, bool closed, float half_width, const ColorF& color);

    std::vector<Batch> m_batches;
    std::vector<BatchBoxes> m_boxes;
    Batch* m_target = nullptr;
    std::optional<ColorF> m_background;
    std::vector<Clip> m_clips;
    int m_width = 0;
    int m_height = 0;
    float m_scale = 1;
};

}  // namespace tesk::platform::gl
