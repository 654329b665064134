#pragma once
// The program's 14 named actions and the key bindings that produce them.

#include <string_view>
#include <vector>

#include "ui/action.hpp"
#include "ui/keymap.hpp"

namespace tesk::presentation::app {

#define TESK_ACTION(Type)                                                   \
    struct Type : ui::UnitAction<Type> {                                    \
        static constexpr std::string_view kName = "tesk::" #Type;           \
    }

TESK_ACTION(ToggleSplitDiff);
TESK_ACTION(OpenRepository);
TESK_ACTION(RefreshRepository);
TESK_ACTION(ToggleSidebar);
TESK_ACTION(Themes);
TESK_ACTION(Search);
TESK_ACTION(ToggleFilters);
TESK_ACTION(Quit);
TESK_ACTION(OpenFileMenu);
TESK_ACTION(OpenViewMenu);
TESK_ACTION(CloseMenu);
TESK_ACTION(MenuNext);
TESK_ACTION(MenuPrevious);
TESK_ACTION(MenuAccept);

#undef TESK_ACTION

// The key context the root element carries while a title menu is open.
inline constexpr std::string_view kTitleMenuContext = "TitleMenu";

// The 14 bindings in registration order: ten without context, then the four title-menu keys.
std::vector<ui::KeyBinding> key_bindings();

// Makes every action buildable by its name.
void register_actions(ui::ActionRegistry& registry);

}  // namespace tesk::presentation::app
