#pragma once
// The GLSL 3.30 sources of the one program that draws every primitive kind.

namespace tesk::platform::gl {

extern const char* const kVertexShader;
extern const char* const kFragmentShader;

}  // namespace tesk::platform::gl
