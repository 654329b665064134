#pragma once
// The commands of the title menus and the search palette, and one row of a menu.

#include <cstdint>
#include <string>

namespace tesk::presentation::menu {

// The numbering is fixed: tables and the palette index commands by it.
enum class MenuCommandTag : std::uint64_t {
    OpenRepository = 0,
    OpenRecent = 1,
    Refresh = 2,
    CheckForUpdates = 3,
    WhatsNew = 4,
    Quit = 5,
    ToggleSplitDiff = 6,
    ToggleSidebar = 7,
    UsageStatistics = 8,
    Themes = 9,
    SearchEverywhere = 10,
    ToggleFilters = 11,
};

// A tag and its parameter; only OpenRecent uses the parameter (the index in the recent list).
struct MenuCommand {
    MenuCommandTag tag = MenuCommandTag::OpenRepository;
    std::uint64_t parameter = 0;

    static MenuCommand of(MenuCommandTag t) { return {t, 0}; }
    static MenuCommand open_recent(std::uint64_t index) { return {MenuCommandTag::OpenRecent, index}; }
    friend bool operator==(const MenuCommand&, const MenuCommand&) = default;
};

struct MenuItem {
    MenuCommand command;
    std::string label;
    std::string shortcut;  // empty when the row has none
    bool enabled = false;
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

}  // namespace tesk::presentation::menu
