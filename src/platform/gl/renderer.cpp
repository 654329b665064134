/*
 * Draws a DrawList with OpenGL and provides the framebuffer for drawing offscreen.
 * Renderer::create compiles one program per primitive kind and sets up one vertex array; each draw
 * then clears, brings the glyph texture up to date, uploads all batches into two shared buffers
 * and draws them in list order. Blending and clearing work on premultiplied colour, which
 * OffscreenTarget::read_rgba turns back into straight alpha. These calls need a current context,
 * and draw renders into whichever framebuffer is bound, so OffscreenTarget::bind comes before it.
 */
#include "platform/gl/renderer.hpp"

#include <fmt/format.h>

#include <cstddef>
#include <string>

#include "platform/gl/gl.hpp"
#include "platform/gl/shaders.hpp"
#include "platform/text/glyph_atlas.hpp"

namespace tesk::platform::gl {
namespace {

Result<GLuint> compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        // The log is cut to the 4096-byte buffer; length leaves out the terminating null, so the
        // resize trims the string to the text itself.
        std::string log(4096, '\0');
        GLsizei length = 0;
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), &length, log.data());
        log.resize(static_cast<std::size_t>(length));
        glDeleteShader(shader);
        return fail(fmt::format("A shader did not compile: {}", log));
    }
    return shader;
}

// Describes one field of Vertex to the bound vertex array, taking its data from the buffer bound
// to GL_ARRAY_BUFFER at this moment. With a buffer bound, GL reads the pointer argument as a byte
// offset.
void attribute(GLuint index, GLint components, GLenum type, bool normalized, std::size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, components, type, normalized ? GL_TRUE : GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offset));
}

Result<GLuint> link_program(int kind) {
    // GLSL wants #version ahead of everything else, so the prefix comes before the shared source.
    // The KIND value makes each program a variant of the same two shaders.
    const std::string prefix = fmt::format("#version 330 core\n#define KIND {}\n", kind);
    const std::string vertex_source = prefix + kVertexShader;
    const std::string fragment_source = prefix + kFragmentShader;
    auto vertex = compile(GL_VERTEX_SHADER, vertex_source.c_str());
    if (!vertex) return fail(vertex.error());
    auto fragment = compile(GL_FRAGMENT_SHADER, fragment_source.c_str());
    if (!fragment) {
        glDeleteShader(*vertex);
        return fail(fragment.error());
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, *vertex);
    glAttachShader(program, *fragment);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here and go away with the program, so both the
    // success and the failure path are covered.
    glDeleteShader(*vertex);
    glDeleteShader(*fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        glDeleteProgram(program);
        return fail("The renderer's shader program did not link.");
    }
    return program;
}

}  // namespace

Result<std::unique_ptr<Renderer>> Renderer::create() {
    std::unique_ptr<Renderer> renderer(new Renderer());
    // Programs are stored at the index of their kind, which draw uses to look them up.
    for (int kind = 0; kind < kPrimitiveKinds; ++kind) {
        auto program = link_program(kind);
        if (!program) return fail(program.error());
        auto& slot = renderer->m_programs[kind];
        slot.id = *program;
        // A uniform that a variant does not use has location -1, and glUniform calls ignore that,
        // so draw can set all three for each kind.
        slot.viewport = glGetUniformLocation(slot.id, "u_viewport");
        slot.atlas_size = glGetUniformLocation(slot.id, "u_atlas_size");
        slot.atlas = glGetUniformLocation(slot.id, "u_atlas");
    }

    glGenVertexArrays(1, &renderer->m_vao);
    glBindVertexArray(renderer->m_vao);
    glGenBuffers(1, &renderer->m_vbo);
    glGenBuffers(1, &renderer->m_ibo);
    glBindBuffer(GL_ARRAY_BUFFER, renderer->m_vbo);
    // The vertex array records this index buffer binding, so it must be bound first; draw then
    // gets the index buffer by binding the array alone. The GL_ARRAY_BUFFER binding is not
    // recorded, which is why draw binds it again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, renderer->m_ibo);
    attribute(0, 2, GL_FLOAT, false, offsetof(Vertex, position));
    attribute(1, 2, GL_FLOAT, false, offsetof(Vertex, local));
    attribute(2, 2, GL_FLOAT, false, offsetof(Vertex, half));
    attribute(3, 4, GL_FLOAT, false, offsetof(Vertex, radii));
    attribute(4, 4, GL_FLOAT, false, offsetof(Vertex, border));
    attribute(5, 4, GL_FLOAT, false, offsetof(Vertex, clip));
    attribute(6, 2, GL_FLOAT, false, offsetof(Vertex, params));
    // Colours are four bytes, normalised so that 255 reaches the shader as 1.0.
    attribute(7, 4, GL_UNSIGNED_BYTE, true, offsetof(Vertex, color));
    attribute(8, 4, GL_UNSIGNED_BYTE, true, offsetof(Vertex, border_color));
    glBindVertexArray(0);

    glGenTextures(1, &renderer->m_atlas);
    return renderer;
}

// GL deletes these names in the current context, so the one that created them must still exist and
// be current.
Renderer::~Renderer() {
    glDeleteTextures(1, &m_atlas);
    glDeleteBuffers(1, &m_vbo);
    glDeleteBuffers(1, &m_ibo);
    glDeleteVertexArrays(1, &m_vao);
    for (auto& program : m_programs) glDeleteProgram(program.id);
}

// Brings the glyph texture up to date. A new generation or size replaces the whole texture and
// drops the pending dirty rectangle, which the full upload covers; otherwise only that rectangle
// is sent. The texture stays bound to unit 0 for draw.
void Renderer::upload_atlas(text::GlyphAtlas& atlas) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_atlas);
    // Texels are single bytes. With GL's default alignment of 4, rows of a width not divisible by
    // 4 would be read with padding that is not there.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (atlas.generation() != m_atlas_generation || atlas.size() != m_atlas_size) {
        m_atlas_size = atlas.size();
        m_atlas_generation = atlas.generation();
        (void)atlas.take_dirty();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, m_atlas_size, m_atlas_size, 0, GL_RED, GL_UNSIGNED_BYTE, atlas.pixels());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return;
    }
    if (auto dirty = atlas.take_dirty()) {
        // The rectangle is read straight out of the full atlas, so GL has to step by whole atlas
        // rows. In an atlas 1024 wide, a rectangle at x 10, y 3 starts at byte 3 * 1024 + 10 =
        // 3082.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, m_atlas_size);
        glTexSubImage2D(GL_TEXTURE_2D, 0, dirty->x, dirty->y, dirty->width, dirty->height, GL_RED, GL_UNSIGNED_BYTE,
                        atlas.pixels() + static_cast<std::ptrdiff_t>(dirty->y) * m_atlas_size + dirty->x);
        // The row length is context state; left set, it would give a later full upload of another
        // size the wrong step.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
}

void Renderer::draw(const DrawList& list, text::GlyphAtlas& atlas, const ColorF& clear_color) {
    m_draw_calls = 0;
    // A background in the list wins over the caller's clear colour.
    const ColorF clear = list.background().value_or(clear_color);
    glViewport(0, 0, list.device_width(), list.device_height());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    // The clear colour is premultiplied like the rest of the frame: white at alpha 0.5 clears to
    // 0.5 in all four channels.
    glClearColor(clear.r * clear.a, clear.g * clear.a, clear.b * clear.a, clear.a);
    glClear(GL_COLOR_BUFFER_BIT);
    std::size_t vertex_count = 0;
    std::size_t index_count = 0;
    for (const auto& batch : list.batches()) {
        vertex_count += batch.vertices.size();
        index_count += batch.indices.size();
    }
    // A frame without indices is finished once cleared. The atlas is not touched, so its pending
    // changes wait for the next frame that draws something.
    if (index_count == 0) return;

    upload_atlas(atlas);
    glEnable(GL_BLEND);
    // Source colour is added as it is, so the shaders' output has to be premultiplied already.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(m_vao);

    // Buffers grow to the largest frame and are then reused; orphaning avoids waiting on the GPU.
    const auto vertex_bytes = vertex_count * sizeof(Vertex);
    const auto index_bytes = index_count * sizeof(std::uint32_t);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    // Growing by half spares a resize for slightly larger frames: 3000 bytes make the capacity
    // 4500, and a later frame of 4000 leaves it there.
    if (vertex_bytes > m_vbo_capacity) m_vbo_capacity = vertex_bytes * 3 / 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vbo_capacity), nullptr, GL_STREAM_DRAW);
    if (index_bytes > m_ibo_capacity) m_ibo_capacity = index_bytes * 3 / 2;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_ibo_capacity), nullptr, GL_STREAM_DRAW);
    std::size_t vertex_offset = 0;
    std::size_t index_offset = 0;
    // Batches are packed back to back in list order. The drawing loop below steps through the same
    // offsets, so both must advance alike.
    for (const auto& batch : list.batches()) {
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(vertex_offset * sizeof(Vertex)),
                        static_cast<GLsizeiptr>(batch.vertices.size() * sizeof(Vertex)), batch.vertices.data());
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(index_offset * sizeof(std::uint32_t)),
                        static_cast<GLsizeiptr>(batch.indices.size() * sizeof(std::uint32_t)), batch.indices.data());
        vertex_offset += batch.vertices.size();
        index_offset += batch.indices.size();
    }

    int current = -1;
    vertex_offset = 0;
    index_offset = 0;
    for (const auto& batch : list.batches()) {
        const int kind = static_cast<int>(batch.kind);
        // Uniforms belong to a program, so they are set after each switch. Neighbouring batches of
        // one kind share the setup, and -1 matches no kind, so the first batch sets it up too.
        if (kind != current) {
            const auto& program = m_programs[kind];
            glUseProgram(program.id);
            glUniform2f(program.viewport, static_cast<float>(list.device_width()), static_cast<float>(list.device_height()));
            glUniform2f(program.atlas_size, static_cast<float>(m_atlas_size), static_cast<float>(m_atlas_size));
            glUniform1i(program.atlas, 0);
            current = kind;
        }
        if (!batch.indices.empty()) {
            // Indices count from 0 within their own batch, and the base vertex shifts them. After
            // a batch of 4 vertices and 6 indices, the next one starts at byte 24 with base vertex
            // 4.
            glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(batch.indices.size()), GL_UNSIGNED_INT,
                                     reinterpret_cast<const void*>(index_offset * sizeof(std::uint32_t)),
                                     static_cast<GLint>(vertex_offset));
            ++m_draw_calls;
        }
        // The offsets also move past a batch without indices, because its vertices were uploaded.
        vertex_offset += batch.vertices.size();
        index_offset += batch.indices.size();
    }
    glBindVertexArray(0);
}

// Makes a framebuffer with one RGBA8 colour buffer and leaves it bound. If it turns out
// incomplete, the target's destructor deletes both GL objects.
Result<std::unique_ptr<OffscreenTarget>> OffscreenTarget::create(int width, int height) {
    if (width <= 0 || height <= 0) return fail("An offscreen image needs a positive size.");
    std::unique_ptr<OffscreenTarget> target(new OffscreenTarget());
    target->m_width = width;
    target->m_height = height;
    glGenFramebuffers(1, &target->m_framebuffer);
    glGenRenderbuffers(1, &target->m_color);
    glBindRenderbuffer(GL_RENDERBUFFER, target->m_color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, target->m_framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target->m_color);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        return fail("The offscreen framebuffer is incomplete.");
    }
    return target;
}

OffscreenTarget::~OffscreenTarget() {
    glDeleteFramebuffers(1, &m_framebuffer);
    glDeleteRenderbuffers(1, &m_color);
}

void OffscreenTarget::bind() const { glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer); }

// Reads the framebuffer back as RgbaImage expects it, and leaves it bound. glReadPixels waits for
// drawing that was issued before it.
std::vector<std::uint8_t> OffscreenTarget::read_rgba() const {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom up; images run top down. Premultiplied colour becomes straight alpha.
    const std::size_t row = static_cast<std::size_t>(m_width) * 4;
    std::vector<std::uint8_t> flipped(pixels.size());
    for (int y = 0; y < m_height; ++y) {
        // In an image 3 rows high, row 0 comes from GL row 2 and row 2 from GL row 0.
        const auto* source = &pixels[static_cast<std::size_t>(m_height - 1 - y) * row];
        auto* target = &flipped[static_cast<std::size_t>(y) * row];
        for (std::size_t x = 0; x < row; x += 4) {
            const unsigned a = source[x + 3];
            for (int c = 0; c < 3; ++c) {
                // Divides the alpha out, with a / 2 added for rounding: colour 64 at alpha 128
                // gives (16320 + 64) / 128 = 128. Alpha 0 has no colour to recover and gives 0,
                // and the cap holds values where colour exceeds alpha.
                target[x + c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (source[x + c] * 255u + a / 2) / a));
            }
            target[x + 3] = static_cast<std::uint8_t>(a);
        }
    }
    return flipped;
}

}  // namespace tesk::platform::gl
