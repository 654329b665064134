#include "presentation/app/tesk.hpp"
#include "presentation/details/details_panel.hpp"

namespace tesk::presentation::app {

ui::Element Tesk::render_commit_details(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& colors) {
    const std::optional<SelectedCommit> selected = selected_loaded_commit();
    const details::DetailsPanelInput input{colors, selected ? selected->commit : nullptr,
                                           selected ? &graph.decorations(selected->index) : nullptr, commit_details,
                                           selected_file, changed_file_tree()};
    return details::commit_details_panel(input, m_self);
}

}  // namespace tesk::presentation::app
