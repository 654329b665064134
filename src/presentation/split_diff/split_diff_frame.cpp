#include "presentation/app/tesk.hpp"

namespace tesk::presentation::app {

// The side-by-side view that replaces the main row while it is open; filled in with that view.
ui::Element Tesk::render_split_diff_frame(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& /*colors*/) {
    return ui::div().flex_col().flex_1().min_h(ui::px(0)).overflow_hidden();
}

// Keys while the side-by-side view is in front.
void Tesk::on_split_diff_key(const ui::KeyDownEvent& /*event*/, ui::Window& /*window*/, ui::App& /*app*/) {}

// Opens or closes the side-by-side view.
void Tesk::toggle_split_diff(ui::Window& /*window*/, ui::App& /*app*/) {}

}  // namespace tesk::presentation::app
