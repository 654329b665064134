#pragma once
// Small element builders and hover styles shared by the main window, the title bar and the
// release-notes window: the plain buttons, section headers and monospace rows, and the looks
// that apply while the pointer is over an element.

#include <functional>
#include <string>
#include <vector>

#include "presentation/theme/theme.hpp"
#include "ui/element.hpp"

namespace tesk::presentation::elements {

// A style change applied while the pointer is over an element: `.hover(hover_tint(c))`.
using HoverFn = std::function<void(ui::HoverStyle&)>;

// A clickable button with the given id and label; the caller adds its click listener.
ui::Div action_button(ui::ElementId id, std::string label, const theme::ThemeColors& colors);

// A 32 px section header row on the panel colour with a bottom border.
ui::Div label_row(std::string text, const theme::ThemeColors& colors);

// One monospace row, at least 22 px high, per text (conflicting paths and the like).
std::vector<ui::Element> monospace_rows(const std::vector<std::string>& texts);

HoverFn hover_background(ui::Rgba color);
HoverFn hover_underline();
// The colour drawn at alpha 0.28.
HoverFn hover_tint(ui::Rgba color);
// Caption buttons: "close" turns white on red, every other button takes the colour.
HoverFn title_button_hover(const ui::ElementId& id, ui::Rgba color);

inline constexpr float kTintAlpha = 0.28f;
inline constexpr ui::Rgba kCloseHoverBackground = ui::rgb(0xE81120);

}  // namespace tesk::presentation::elements
