// The regions of the main window that show Git operations.

#include "presentation/app/tesk.hpp"
#include "presentation/operations/operation_panels.hpp"

namespace tesk::presentation::app {

ui::Element Tesk::render_context_menu(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& colors) {
    if (!context_menu) return ui::div().absolute();
    return operations::context_menu_overlay(*context_menu, colors, m_self);
}

ui::Element Tesk::render_git_output(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& colors) {
    return operations::git_output_panel(status, operation_running, colors, m_self);
}

ui::Element Tesk::render_conflict_details(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& colors) {
    if (!snapshot || !snapshot->operation) return ui::div();
    return operations::conflict_details_panel(*snapshot->operation, colors);
}

}  // namespace tesk::presentation::app
