/*
 * Looks up a built-in theme and converts its packed colours into the palette that views draw with.
 * The two steps are separate: theme_by_name returns a copy of the table row, which theme_colors
 * then expands.
 */
#include "presentation/theme/theme.hpp"

#include <algorithm>
#include <cassert>

namespace tesk::presentation::theme {

Theme theme_by_name(std::optional<std::string_view> name, std::uint8_t default_index) {
    if (name) {
        const auto found = std::ranges::find(BUILTIN_THEMES, *name, &Theme::name);
        if (found != BUILTIN_THEMES.end()) return *found;
    }
    // Reached for a missing or unknown name. The assert vanishes when NDEBUG is defined, so
    // callers must keep the index in range.
    assert(default_index < BUILTIN_THEMES.size());
    return BUILTIN_THEMES[default_index];
}

ThemeColors theme_colors(const Theme& theme) {
    ThemeColors colors;
    for (std::size_t i = 0; i < theme.accents.size(); ++i) colors.accents[i] = ui::rgb(theme.accents[i]);
    colors.background = ui::rgb(theme.background);
    colors.panel = ui::rgb(theme.panel);
    colors.title_bar = ui::rgb(theme.title_bar);
    colors.border = ui::rgb(theme.border);
    colors.text = ui::rgb(theme.text);
    colors.muted_text = ui::rgb(theme.muted_text);
    colors.hover = ui::rgb(theme.hover);
    // Has to come after the loop, which fills the accents.
    colors.accent = colors.accents[0];
    return colors;
}

}  // namespace tesk::presentation::theme
