# The UI backend: its source folders under src/ (TESK_UI_BACKEND_DIRS) and its system libraries
# (TESK_UI_BACKEND_LIBS).
if(WIN32)
  # Windows (src/platform/{windows_ui,gl,text}): Win32 windows and input, OpenGL through WGL with the
  # same renderer, DirectWrite and Direct2D text into the same glyph atlas (text/windows), WIC,
  # the shell's dialogs. The FreeType, HarfBuzz, fontconfig, EGL and libpng sources stay on Linux.
  set(TESK_UI_BACKEND_DIRS platform/windows_ui platform/gl platform/text)
  set(TESK_UI_BACKEND_EXCLUDE "/src/platform/text/(font_library|font_text_system|shaper)\\.cpp$"
      "/src/platform/gl/(egl_context|offscreen_platform)\\.cpp$")
  set(TESK_UI_BACKEND_LIBS opengl32 gdi32 user32 dwrite d2d1 windowscodecs ole32 oleaut32 uuid shell32 comctl32)
  return()
endif()

# Linux (src/platform/{sdl,gl,text}): SDL2 for windows and input, OpenGL with EGL for drawing (on
# screen and offscreen without a display), FreeType, HarfBuzz and fontconfig for text, and libpng
# for screenshots and reference images.
set(TESK_UI_BACKEND_DIRS platform/sdl platform/gl platform/text)
find_package(PkgConfig REQUIRED)
pkg_check_modules(TESK_SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(TESK_GL REQUIRED IMPORTED_TARGET opengl egl)
pkg_check_modules(TESK_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(TESK_HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(TESK_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(TESK_PNG REQUIRED IMPORTED_TARGET libpng)

set(TESK_UI_BACKEND_LIBS PkgConfig::TESK_SDL2 PkgConfig::TESK_GL PkgConfig::TESK_FREETYPE
    PkgConfig::TESK_HARFBUZZ PkgConfig::TESK_FONTCONFIG PkgConfig::TESK_PNG)
