#include "presentation/app/tesk.hpp"

namespace tesk::presentation::app {

// The inline diff of the selected file or comparison; filled in with the diff pane.
ui::Element Tesk::render_diff_pane(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& /*colors*/) {
    return ui::div().flex_col().flex_1().min_h(ui::px(0));
}

}  // namespace tesk::presentation::app
