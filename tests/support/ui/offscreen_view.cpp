/*
 * Draws an element tree through a real App on the offscreen GL platform and returns the pixels. A
 * platform that cannot be created or a window that does not open comes back as the error value.
 */
#include "support/ui/offscreen_view.hpp"

#include <utility>

#include "platform/gl/offscreen_platform.hpp"
#include "support/ui/ui_harness.hpp"

namespace tesk::test {

Result<platform::gl::RgbaImage> render_offscreen(ui::Size size, std::function<ui::Element(ui::Window&, ui::App&)> body) {
    auto platform = platform::gl::OffscreenPlatform::create({size, 1, {}});
    if (!platform) return std::unexpected(platform.error());
    // Declared after `platform`, so the app is destroyed before the local handle.
    ui::App app(*platform, 1);
    auto window = app.open_window<LambdaView>(ui::WindowOptions{}, [&](ui::Window&, ui::App& a) {
        return a.new_entity<LambdaView>([&](ui::WeakEntity<LambdaView>) { return LambdaView{std::move(body)}; });
    });
    if (!window) return std::unexpected(window.error().to_string());
    app.run_until_parked();
    return (*platform)->render(*(*platform)->headless().last_window());
}

}  // namespace tesk::test
