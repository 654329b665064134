#include "presentation/app/tesk.hpp"
#include "presentation/history/history_list.hpp"
#include "presentation/history/key_scroll.hpp"

namespace tesk::presentation::app {

ui::Element Tesk::render_history_pane(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& colors) {
    return history::history_list_pane(history::HistoryPaneInputs{
        m_self, colors, snapshot.has_value(), history_page.value_or(nullptr), graph.lane_count, busy,
        history_list_state});
}

// Home, End, Page Up and Page Down scroll the list while it has the focus.
void Tesk::on_history_key(const ui::KeyDownEvent& event, ui::Window& window, ui::App& /*app*/) {
    if (!window.is_focused(history_focus) || event.keystroke.modifiers.any()) return;
    if (!history_page || !*history_page || (*history_page)->commits.empty()) return;
    if (!history::scroll_history_by_key(history_list_state, event.keystroke.key)) return;
    notify();
    window.stop_propagation();
}

}  // namespace tesk::presentation::app
