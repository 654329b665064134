#include "presentation/app/tesk.hpp"

namespace tesk::presentation::app {

// The main row: the sidebar, the content column (filters, history, diff pane) and the details
// panel. It takes the height the other rows of the window leave.
ui::Element Tesk::render_main_row(ui::Window& window, ui::App& app, const theme::ThemeColors& colors) {
    auto column = ui::div().flex_col().flex_1().min_w(ui::px(0)).min_h(ui::px(0));
    if (filters_visible) column = std::move(column).child(render_filters_panel(window, app, colors));
    column = std::move(column).child(render_history_pane(window, app, colors));
    if (compare_title || selected_file) column = std::move(column).child(render_diff_pane(window, app, colors));

    auto row = ui::div().flex_row().flex_1().min_h(ui::px(0)).overflow_hidden();
    if (sidebar_visible) row = std::move(row).child(render_sidebar(window, app, colors));
    return std::move(row).child(std::move(column)).child(render_commit_details(window, app, colors));
}

}  // namespace tesk::presentation::app
