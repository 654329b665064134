#include "presentation/app/tesk.hpp"

namespace tesk::presentation::app {

// The context menu drawn above everything while one is open.
ui::Element Tesk::render_context_menu(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& /*colors*/) {
    return ui::div().absolute();
}

// Keys while a context menu is open (the name of a new branch, tag or rename).
void Tesk::on_name_key(const ui::KeyDownEvent& /*event*/, ui::Window& /*window*/, ui::App& /*app*/) {}

}  // namespace tesk::presentation::app
