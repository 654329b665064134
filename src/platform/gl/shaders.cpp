/*
 * Holds the shader pair that turns the batched vertices into antialiased shapes. The vertex stage
 * maps pixel positions to clip space and hands the shape's data on; the fragment stage works out a
 * coverage from that data, mostly from a distance to the shape's edge, and scales a premultiplied
 * colour by it. The outputs of the first must match the inputs of the second in name, type and
 * flat qualifier.
 */
#include "platform/gl/shaders.hpp"

namespace tesk::platform::gl {

// Pixels with y down become clip space with y up: in an 800 by 600 viewport, (200, 150) maps to
// (-0.5, 0.5). Flat outputs are not interpolated but taken from one vertex of the triangle, so its
// vertices must carry the same shape data.
const char* const kVertexShader = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_local;
layout(location = 2) in vec2 a_half;
layout(location = 3) in vec4 a_radii;
layout(location = 4) in vec4 a_border;
layout(location = 5) in vec4 a_clip;
layout(location = 6) in vec2 a_params;
layout(location = 7) in vec4 a_color;
layout(location = 8) in vec4 a_border_color;

uniform vec2 u_viewport;

out vec2 v_local;
out vec2 v_position;
flat out vec2 v_half;
flat out vec4 v_radii;
flat out vec4 v_border;
flat out vec4 v_clip;
flat out vec2 v_params;
flat out vec4 v_color;
flat out vec4 v_border_color;

void main() {
    v_local = a_local;
    v_position = a_position;
    v_half = a_half;
    v_radii = a_radii;
    v_border = a_border;
    v_clip = a_clip;
    v_params = a_params;
    v_color = a_color;
    v_border_color = a_border_color;
    gl_Position = vec4(a_position.x / u_viewport.x * 2.0 - 1.0, 1.0 - a_position.y / u_viewport.y * 2.0, 0.0, 1.0);
}
)";

// Coverage falls from 1 to 0 over one pixel around an edge: a point 0.2 outside gets 0.3. The clip
// includes its left and top edges and excludes right and bottom. Borders run top, right, bottom,
// left. A shadow has half coverage on the box's edge and fades out at the blur distance. A line
// thinner than a pixel is drawn one pixel wide but fainter: half width 0.2 peaks at 0.4. A KIND
// without a branch, such as 3, keeps full coverage.
const char* const kFragmentShader = R"(
in vec2 v_local;
in vec2 v_position;
flat in vec2 v_half;
flat in vec4 v_radii;
flat in vec4 v_border;
flat in vec4 v_clip;
flat in vec2 v_params;
flat in vec4 v_color;
flat in vec4 v_border_color;

uniform sampler2D u_atlas;
uniform vec2 u_atlas_size;

out vec4 o_color;

// Signed distance to a rounded rectangle centred at the origin; radii tl, tr, br, bl (y down).
float rounded_box(vec2 p, vec2 half_size, vec4 radii) {
    float r = p.x < 0.0 ? (p.y < 0.0 ? radii.x : radii.w) : (p.y < 0.0 ? radii.y : radii.z);
    vec2 q = abs(p) - half_size + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main() {
    if (v_position.x < v_clip.x || v_position.y < v_clip.y || v_position.x >= v_clip.z || v_position.y >= v_clip.w) {
        discard;
    }
    float coverage = 1.0;
#if KIND == 0
    float outer = rounded_box(v_local, v_half, v_radii);
    coverage = clamp(0.5 - outer, 0.0, 1.0);
    // The inner edge: inset by each side's width, corners shrunk by the wider side.
    vec2 inner_half = v_half - vec2(v_border.w + v_border.y, v_border.x + v_border.z) * 0.5;
    vec2 inner_centre = vec2(v_border.w - v_border.y, v_border.x - v_border.z) * 0.5;
    vec4 inner_radii = max(v_radii - vec4(max(v_border.x, v_border.w), max(v_border.x, v_border.y),
                                          max(v_border.z, v_border.y), max(v_border.z, v_border.w)), 0.0);
    float inner = inner_half.x > 0.0 && inner_half.y > 0.0
                      ? rounded_box(v_local - inner_centre, inner_half, inner_radii) : 1.0;
    float in_border = v_border_color.a > 0.0 ? clamp(0.5 + inner, 0.0, 1.0) : 0.0;
    vec4 fill = vec4(v_color.rgb * v_color.a, v_color.a);
    vec4 edge = vec4(v_border_color.rgb * v_border_color.a, v_border_color.a);
    o_color = mix(fill, edge, in_border) * coverage;
    return;
#elif KIND == 1
    float blur = max(v_params.y, 0.5);
    float d = rounded_box(v_local, v_half, v_radii);
    float t = clamp(0.5 - d / (2.0 * blur), 0.0, 1.0);
    coverage = t * t * (3.0 - 2.0 * t);
#elif KIND == 2
    vec2 q = vec2(max(abs(v_local.x) - v_half.x, 0.0), v_local.y);
    float d = length(q);
    if (v_params.y > 0.5) {
        coverage = clamp(0.5 - d, 0.0, 1.0);
    } else {
        float half_width = max(v_half.y, 0.5);
        coverage = clamp(half_width + 0.5 - d, 0.0, 1.0) * min(v_half.y * 2.0, 1.0);
    }
#elif KIND == 4
    coverage = texture(u_atlas, v_local / u_atlas_size).r;
#elif KIND == 5
    vec2 outside = abs(v_local) - v_half;
    coverage = clamp(0.5 - max(outside.x, outside.y), 0.0, 1.0);
#endif
    o_color = vec4(v_color.rgb * v_color.a, v_color.a) * coverage;
}
)";

}  // namespace tesk::platform::gl
