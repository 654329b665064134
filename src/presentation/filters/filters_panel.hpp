#pragma once
// The filters panel: the edit buffer as a reference line and five text fields, with the reset and
// apply buttons and a hint. It only draws; its keys go to the view's filter key handler.

#include <cstdint>

#include "domain/history/history_filter.hpp"
#include "presentation/app/view_state.hpp"
#include "presentation/theme/theme.hpp"
#include "ui/element.hpp"
#include "ui/entity.hpp"
#include "ui/focus.hpp"

namespace tesk::presentation::app {
class Tesk;
}

namespace tesk::presentation::filters {

// The focused field, its cursor and select-all, and whether the panel holds the keyboard focus.
struct FieldState {
    app::FilterField focused_field = app::FilterField::Query;
    std::uint64_t cursor = 0;
    bool select_all = false;
    bool has_focus = false;
};

ui::Element filters_panel(const theme::ThemeColors& colors, const domain::HistoryFilter& input, const FieldState& state,
                          const ui::FocusHandle& focus, bool busy, const ui::WeakEntity<app::Tesk>& view);

// One caption and its box; a click on the box focuses the field with the cursor at its end.
ui::Div filter_text_field(app::FilterField field, const domain::HistoryFilter& input, const FieldState& state,
                              const theme::ThemeColors& colors, const ui::WeakEntity<app::Tesk>& view);

}  // namespace tesk::presentation::filters
