#pragma once
// The OpenGL 3.3 core entry points. They are taken straight from the vendor-neutral libOpenGL,
// which dispatches to whichever context is current (EGL offscreen or the window's), so no loader
// is needed.

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
