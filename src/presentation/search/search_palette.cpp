#include "presentation/app/tesk.hpp"

namespace tesk::presentation::app {

// The search palette drawn over the window while it is open.
ui::Element Tesk::render_search_palette(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& /*colors*/) {
    return ui::div().absolute();
}

// Every key while the palette is open (capture phase).
void Tesk::on_search_key(const ui::KeyDownEvent& /*event*/, ui::Window& /*window*/, ui::App& /*app*/) {}

// Opens the palette in its Search Everywhere mode, or in its Themes mode.
void Tesk::open_search_everywhere(ui::Window& /*window*/, ui::App& /*app*/) {}
void Tesk::open_theme_search(ui::Window& /*window*/, ui::App& /*app*/) {}

// The theme the palette previews on its selected row, if any.
std::optional<theme::Theme> Tesk::previewed_theme() const { return std::nullopt; }

}  // namespace tesk::presentation::app
