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
        std::string log(4096, '\0');
        GLsizei length = 0;
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), &length, log.data());
        log.resize(static_cast<std::size_t>(length));
        glDeleteShader(shader);
        return fail(fmt::format("A shader did not compile: {}", log));
    }
    return shader;
}

void attribute(GLuint index, GLint components, GLenum type, bool normalized, std::size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, components, type, normalized ? GL_TRUE : GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offset));
}

}  // namespace

Result<std::unique_ptr<Renderer>> Renderer::create() {
    auto vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    if (!vertex) return fail(vertex.error());
    auto fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!fragment) {
        glDeleteShader(*vertex);
        return fail(fragment.error());
    }
    std::unique_ptr<Renderer> renderer(new Renderer());
    renderer->m_program = glCreateProgram();
    glAttachShader(renderer->m_program, *vertex);
    glAttachShader(renderer->m_program, *fragment);
    glLinkProgram(renderer->m_program);
    glDeleteShader(*vertex);
    glDeleteShader(*fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(renderer->m_program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) return fail("The renderer's shader program did not link.");
    renderer->m_viewport_location = glGetUniformLocation(renderer->m_program, "u_viewport");
    renderer->m_atlas_size_location = glGetUniformLocation(renderer->m_program, "u_atlas_size");

    glGenVertexArrays(1, &renderer->m_vao);
    glBindVertexArray(renderer->m_vao);
    glGenBuffers(1, &renderer->m_vbo);
    glGenBuffers(1, &renderer->m_ibo);
    glBindBuffer(GL_ARRAY_BUFFER, renderer->m_vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, renderer->m_ibo);
    attribute(0, 2, GL_FLOAT, false, offsetof(Vertex, position));
    attribute(1, 2, GL_FLOAT, false, offsetof(Vertex, local));
    attribute(2, 2, GL_FLOAT, false, offsetof(Vertex, half));
    attribute(3, 4, GL_FLOAT, false, offsetof(Vertex, radii));
    attribute(4, 4, GL_FLOAT, false, offsetof(Vertex, border));
    attribute(5, 4, GL_FLOAT, false, offsetof(Vertex, clip));
    attribute(6, 2, GL_FLOAT, false, offsetof(Vertex, params));
    attribute(7, 4, GL_UNSIGNED_BYTE, true, offsetof(Vertex, color));
    attribute(8, 4, GL_UNSIGNED_BYTE, true, offsetof(Vertex, border_color));
    glBindVertexArray(0);

    glGenTextures(1, &renderer->m_atlas);
    return renderer;
}

Renderer::~Renderer() {
    glDeleteTextures(1, &m_atlas);
    glDeleteBuffers(1, &m_vbo);
    glDeleteBuffers(1, &m_ibo);
    glDeleteVertexArrays(1, &m_vao);
    glDeleteProgram(m_program);
}

void Renderer::upload_atlas(text::GlyphAtlas& atlas) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_atlas);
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
        glPixelStorei(GL_UNPACK_ROW_LENGTH, m_atlas_size);
        glTexSubImage2D(GL_TEXTURE_2D, 0, dirty->x, dirty->y, dirty->width, dirty->height, GL_RED, GL_UNSIGNED_BYTE,
                        atlas.pixels() + static_cast<std::ptrdiff_t>(dirty->y) * m_atlas_size + dirty->x);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
}

void Renderer::draw(const DrawList& list, text::GlyphAtlas& atlas, const ColorF& clear) {
    m_draw_calls = 0;
    glViewport(0, 0, list.device_width(), list.device_height());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(clear.r * clear.a, clear.g * clear.a, clear.b * clear.a, clear.a);
    glClear(GL_COLOR_BUFFER_BIT);
    if (list.indices().empty()) return;

    upload_atlas(atlas);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m_program);
    glUniform2f(m_viewport_location, static_cast<float>(list.device_width()), static_cast<float>(list.device_height()));
    glUniform2f(m_atlas_size_location, static_cast<float>(m_atlas_size), static_cast<float>(m_atlas_size));
    glBindVertexArray(m_vao);

    // Buffers grow to the largest frame and are then reused; orphaning avoids waiting on the GPU.
    const auto vertex_bytes = list.vertices().size() * sizeof(Vertex);
    const auto index_bytes = list.indices().size() * sizeof(std::uint32_t);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    if (vertex_bytes > m_vbo_capacity) m_vbo_capacity = vertex_bytes * 3 / 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vbo_capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertex_bytes), list.vertices().data());
    if (index_bytes > m_ibo_capacity) m_ibo_capacity = index_bytes * 3 / 2;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_ibo_capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(index_bytes), list.indices().data());

    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(list.indices().size()), GL_UNSIGNED_INT, nullptr);
    ++m_draw_calls;
    glBindVertexArray(0);
}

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

std::vector<std::uint8_t> OffscreenTarget::read_rgba() const {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom up; images run top down. Premultiplied colour becomes straight alpha.
    const std::size_t row = static_cast<std::size_t>(m_width) * 4;
    std::vector<std::uint8_t> flipped(pixels.size());
    for (int y = 0; y < m_height; ++y) {
        const auto* source = &pixels[static_cast<std::size_t>(m_height - 1 - y) * row];
        auto* target = &flipped[static_cast<std::size_t>(y) * row];
        for (std::size_t x = 0; x < row; x += 4) {
            const unsigned a = source[x + 3];
            for (int c = 0; c < 3; ++c) {
                target[x + c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (source[x + c] * 255u + a / 2) / a));
            }
            target[x + 3] = static_cast<std::uint8_t>(a);
        }
    }
    return flipped;
}

}  // namespace tesk::platform::gl
