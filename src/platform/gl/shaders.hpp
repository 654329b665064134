#pragma once
// The GLSL 3.30 sources of the programs, without their "#version" line: each primitive kind
// compiles them with its own KIND defined, so a program does only the work of its kind.

namespace tesk::platform::gl {

extern const char* const kVertexShader;
extern const char* const kFragmentShader;

}  // namespace tesk::platform::gl
