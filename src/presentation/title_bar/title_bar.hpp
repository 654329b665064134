#pragma once
// The client-drawn title bar: the product mark, the title menus, a stretch that drags the window,
// the update status and the three caption buttons, whose window-control areas the platform acts on.

#include <string>

#include "presentation/theme/theme.hpp"
#include "ui/element.hpp"
#include "ui/window.hpp"

namespace tesk::presentation::title_bar {

inline constexpr float kHeight = 36;
inline constexpr float kMarkWidth = 56;
inline constexpr float kCaptionButtonWidth = 46;

// The caption glyphs (drawn as vector icons where no font has them).
inline constexpr const char* kMinimizeGlyph = "\uE921";
inline constexpr const char* kMaximizeGlyph = "\uE922";
inline constexpr const char* kRestoreGlyph = "\uE923";
inline constexpr const char* kCloseGlyph = "\uE8BB";

ui::Element title_bar(ui::Window& window, const theme::ThemeColors& colors, ui::Element title_menu,
                      ui::Element update_status);

ui::Element caption_button(ui::ElementId id, std::string glyph, ui::WindowControlArea area,
                           const theme::ThemeColors& colors);

}  // namespace tesk::presentation::title_bar
