#pragma once
// What the program remembers between runs.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/history/history_filter.hpp"

namespace tesk::domain {

// Numbered as the UI framework numbers its window modes, so the value converts unchanged.
enum class WindowMode : std::uint8_t {
    Windowed = 0,
    Maximized = 1,
    Fullscreen = 2,
};

// "windowed", "maximized" or "fullscreen".
std::string_view window_mode_name(WindowMode mode);
std::optional<WindowMode> window_mode_from_name(std::string_view name);

// The main window's restore rectangle in logical pixels, global desktop coordinates.
struct WindowPlacement {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    WindowMode mode = WindowMode::Windowed;

    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

struct SessionState {
    std::optional<std::string> highest_version;
    std::optional<std::filesystem::path> repository;
    std::vector<std::filesystem::path> recent_projects;  // newest first
    HistoryFilter filter;
    std::optional<std::string> selected_commit;
    bool light_theme = false;
    std::optional<std::string> theme;
    bool sidebar_visible = true;
    bool filters_visible = false;
    std::optional<WindowPlacement> window;

    friend bool operator==(const SessionState&, const SessionState&) = default;
};

}  // namespace tesk::domain
