#pragma once
// Draws a DrawList with OpenGL 3.3 core: one draw call per batch, each with the program of its
// primitive kind; the glyph atlas is one single-channel texture; premultiplied alpha blending.
// Needs a current context.

#include <cstdint>
#include <memory>

#include "domain/result.hpp"
#include "platform/gl/draw_list.hpp"

namespace tesk::platform::text {
class GlyphAtlas;
}

namespace tesk::platform::gl {

class Renderer {
public:
    static Result<std::unique_ptr<Renderer>> create();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the bound framebuffer to `clear` and draws the list into it.
    void draw(const DrawList& list, text::GlyphAtlas& atlas, const ColorF& clear);
    // Draw calls issued by the last `draw` (batches), for tests of the batching.
    [[nodiscard]] int last_draw_calls() const { return m_draw_calls; }

private:
    Renderer() = default;
    void upload_atlas(text::GlyphAtlas& atlas);

    struct Program {
        unsigned id = 0;
        int viewport = -1;
        int atlas_size = -1;
        int atlas = -1;
    };
    Program m_programs[kPrimitiveKinds];
    unsigned m_vao = 0;
    unsigned m_vbo = 0;
    unsigned m_ibo = 0;
    unsigned m_atlas = 0;
    int m_atlas_size = 0;
    std::uint64_t m_atlas_generation = 0;
    std::size_t m_vbo_capacity = 0;
    std::size_t m_ibo_capacity = 0;
    int m_draw_calls = 0;
};

// A framebuffer object with an RGBA colour buffer, for drawing without a window.
class OffscreenTarget {
public:
    static Result<std::unique_ptr<OffscreenTarget>> create(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    void bind() const;
    [[nodiscard]] int width() const { return m_width; }
    [[nodiscard]] int height() const { return m_height; }
    // The pixels, RGBA with straight alpha, top row first.
    [[nodiscard]] std::vector<std::uint8_t> read_rgba() const;

private:
    OffscreenTarget() = default;
    unsigned m_framebuffer = 0;
    unsigned m_color = 0;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace tesk::platform::gl
