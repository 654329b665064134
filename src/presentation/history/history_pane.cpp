#include "presentation/app/tesk.hpp"

namespace tesk::presentation::app {

// The history list; filled in with the history view.
ui::Element Tesk::render_history_pane(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& /*colors*/) {
    return ui::div().flex_col().flex_1().min_h(ui::px(0));
}

// Keys while the history list is in front.
void Tesk::on_history_key(const ui::KeyDownEvent& /*event*/, ui::Window& /*window*/, ui::App& /*app*/) {}

}  // namespace tesk::presentation::app
