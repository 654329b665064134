#pragma once
// One frame of an inline element tree drawn offscreen with the real renderer and fonts, for the
// pixel tests of views and panels.

#include <functional>

#include "domain/result.hpp"
#include "platform/gl/image_file.hpp"
#include "ui/app.hpp"

namespace tesk::test {

// Opens a window of `size` whose root renders `body`, lets the app settle and returns the frame it
// presented.
Result<platform::gl::RgbaImage> render_offscreen(ui::Size size, std::function<ui::Element(ui::Window&, ui::App&)> body);

}  // namespace tesk::test
