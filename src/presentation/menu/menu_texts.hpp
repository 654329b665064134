/*
 * Holds the fixed display strings of the title menus, as compile-time constants that can be
 * included from several source files. The shortcut texts are only drawn beside a label; changing
 * one here does not change which keys trigger the command.
 */
#pragma once
// The labels and shortcut texts of the title menus.

namespace tesk::presentation::menu::texts {

// This and kView serve as element ids of their buttons as well as labels, so the two must stay
// different.
inline constexpr const char* kFile = "File";
inline constexpr const char* kView = "View";
inline constexpr const char* kOpenProject = "Open project";

inline constexpr const char* kOpenRepository = "Open repository…";
inline constexpr const char* kRefreshRepository = "Refresh repository";
inline constexpr const char* kWhatsNew = "What's New…";
inline constexpr const char* kCheckForUpdates = "Check for updates…";
inline constexpr const char* kQuit = "Quit";

inline constexpr const char* kSideBySideDiff = "Side-by-side diff";
// Replaces kSideBySideDiff while the split diff is open, since the same command then leads back.
inline constexpr const char* kBackToHistory = "Back to history";
inline constexpr const char* kHideFilters = "Hide filters";
inline constexpr const char* kShowFilters = "Show filters";
inline constexpr const char* kHideSidebar = "Hide sidebar";
inline constexpr const char* kShowSidebar = "Show sidebar";
inline constexpr const char* kSearchEverywhere = "Search Everywhere…";
inline constexpr const char* kUsageStatistics = "Usage statistics…";
inline constexpr const char* kThemes = "Themes…";

inline constexpr const char* kCtrlO = "Ctrl+O";
inline constexpr const char* kF5 = "F5";
inline constexpr const char* kCtrlQ = "Ctrl+Q";
inline constexpr const char* kCtrlD = "Ctrl+D";
inline constexpr const char* kCtrlF = "Ctrl+F";
inline constexpr const char* kCtrlB = "Ctrl+B";
inline constexpr const char* kShiftShift = "Shift Shift";
inline constexpr const char* kCtrlShiftT = "Ctrl+Shift+T";

inline constexpr const char* kMenuOpen = "▴";
inline constexpr const char* kMenuClosed = "▾";
// Drawn on a disabled recent-project row, which is the repository already open.
inline constexpr const char* kCurrentProject = "✓";

}  // namespace tesk::presentation::menu::texts
