#pragma once
// The menu bar of the title bar ("File", "View" and the recent-projects button) and the popup of
// the open menu, drawn above the rest of the window.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "presentation/app/tesk.hpp"
#include "presentation/menu/menu_model.hpp"
#include "presentation/menu/menu_texts.hpp"
#include "presentation/theme/theme.hpp"
#include "ui/element.hpp"

namespace tesk::presentation::menu {

struct TitleMenuState {
    app::MenuPhase phase = app::MenuPhase::Closed;
    app::TitleMenuKind open_menu = app::TitleMenuKind::File;
    std::uint64_t highlighted = 0;
    bool is_open(app::TitleMenuKind kind) const { return phase != app::MenuPhase::Closed && open_menu == kind; }
};

// Window x positions of the three buttons (the product mark takes the first 56 px) and the
// popup's top edge.
inline constexpr float kFileX = 56;
inline constexpr float kViewX = 100;
inline constexpr float kProjectsX = 148;
inline constexpr float kPopupTop = 35;
inline constexpr float kFileWidth = 44;
inline constexpr float kViewWidth = 48;
inline constexpr float kMenuWidth = 250;
inline constexpr float kProjectsMenuWidth = 400;
inline constexpr float kProjectsMaxWidth = 260;
inline constexpr float kRowHeight = 28;
inline constexpr float kRecentRowHeight = 46;

// `rows` are the rows of the open menu (empty while closed); `projects_label` names the button.
ui::Element title_menu(const theme::ThemeColors& colors, const TitleMenuState& state,
                       const std::vector<MenuItem>& rows, const std::string& projects_label,
                       const std::vector<std::filesystem::path>& recent, const ui::WeakEntity<app::Tesk>& view);

ui::Element menu_button(app::TitleMenuKind kind, const theme::ThemeColors& colors, const TitleMenuState& state,
                        const ui::WeakEntity<app::Tesk>& view);

ui::Div menu_row(std::uint64_t index, const MenuItem& item, bool highlighted, const theme::ThemeColors& colors,
                 const ui::WeakEntity<app::Tesk>& view);

std::vector<ui::Element> menu_rows(const std::vector<MenuItem>& rows, const TitleMenuState& state,
                                   const std::vector<std::filesystem::path>& recent, const theme::ThemeColors& colors,
                                   const ui::WeakEntity<app::Tesk>& view);

// The second line of a recent-project row: the whole path as the platform writes it.
std::string recent_path_text(const std::filesystem::path& path);

// The popup's left edge for a menu.
float popup_x(app::TitleMenuKind kind);

}  // namespace tesk::presentation::menu
