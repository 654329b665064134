#include "presentation/theme/theme.hpp"

#include <algorithm>
#include <cassert>

namespace tesk::presentation::theme {

namespace {

ThemeColor opaque(std::uint32_t rgb) {
    return ThemeColor{static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                      static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f};
}

}  // namespace

Theme theme_by_name(std::optional<std::string_view> name, std::uint8_t default_index) {
    if (name) {
        const auto found = std::ranges::find(BUILTIN_THEMES, *name, &Theme::name);
        if (found != BUILTIN_THEMES.end()) return *found;
    }
    assert(default_index < BUILTIN_THEMES.size());
    return BUILTIN_THEMES[default_index];
}

ThemeColors theme_colors(const Theme& theme) {
    ThemeColors colors;
    for (std::size_t i = 0; i < theme.accents.size(); ++i) colors.accents[i] = opaque(theme.accents[i]);
    colors.background = opaque(theme.background);
    colors.panel = opaque(theme.panel);
    colors.title_bar = opaque(theme.title_bar);
    colors.border = opaque(theme.border);
    colors.text = opaque(theme.text);
    colors.muted_text = opaque(theme.muted_text);
    colors.hover = opaque(theme.hover);
    colors.accent = colors.accents[0];
    return colors;
}

}  // namespace tesk::presentation::theme
