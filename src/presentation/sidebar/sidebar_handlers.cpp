// The sidebar's members of the main view: choosing a reference and folding a section.

#include "presentation/app/tesk.hpp"

namespace tesk::presentation::app {

void Tesk::select_sidebar_reference(ui::App& app, const std::string& full_name) {
    if (busy) return;
    filter_input.reference = full_name;
    filters_visible = true;
    apply_filters(app);
    notify();
}

void Tesk::on_toggle_sidebar_section(std::size_t section) {
    if (section >= expanded_sections.size()) return;
    expanded_sections[section] = !expanded_sections[section];
    notify();
}

}  // namespace tesk::presentation::app
