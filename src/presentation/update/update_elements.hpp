#pragma once
// The update status in the title bar and the dismissable update notice, drawn from the state.

#include <optional>
#include <string>

#include "domain/update/updater.hpp"
#include "presentation/theme/theme.hpp"
#include "ui/element.hpp"
#include "ui/entity.hpp"

namespace tesk::presentation::app {
class Tesk;
}

namespace tesk::presentation::update {

// The title-bar element for the state (an empty element where there is nothing to show).
ui::Element update_status_bar(const domain::UpdateState& state, const theme::ThemeColors& colors,
                              const ui::WeakEntity<app::Tesk>& view);

// The notice bar, or nothing for a state that has no notice.
std::optional<ui::Element> update_notice(const domain::UpdateState& state, const theme::ThemeColors& colors,
                                         const ui::WeakEntity<app::Tesk>& view);

// The notice's text for the state; nullopt for states without a notice.
std::optional<std::string> update_notice_text(const domain::UpdateState& state);

// The change-log page for the release notes of an available update.
std::string update_notes_url(const domain::AvailableUpdate& update);

}  // namespace tesk::presentation::update
