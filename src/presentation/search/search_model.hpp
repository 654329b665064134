#pragma once
// The search palette's state and its matching: commands of the title menus and the built-in
// themes, found by a case-insensitive substring of their names, with queries typed on a Russian
// keyboard layout read as the Latin keys at the same places.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/menu/menu_model.hpp"
#include "presentation/theme/theme.hpp"

namespace tesk::presentation::search {

enum class SearchMode : std::uint8_t { SearchEverywhere = 0, Themes = 1 };

// One row: a theme or a command. `kind` is the theme's light flag (0 or 1) for a theme row and 2
// for a command row.
struct SearchResult {
    static constexpr std::uint8_t kCommand = 2;
    std::uint8_t kind = kCommand;
    theme::Theme theme;
    menu::MenuItem item;

    static SearchResult of_theme(const theme::Theme& t) { return {static_cast<std::uint8_t>(t.is_light ? 1 : 0), t, {}}; }
    static SearchResult of_command(menu::MenuItem i) { return {kCommand, {}, std::move(i)}; }
    bool is_theme() const { return kind != kCommand; }
    friend bool operator==(const SearchResult&, const SearchResult&) = default;
};

// The most a query holds, in Unicode scalar values.
inline constexpr std::size_t kQueryLimit = 64;

struct SearchPalette {
    std::string query;
    std::vector<SearchResult> results;
    std::size_t selected = 0;
    SearchMode mode = SearchMode::SearchEverywhere;
};

// Each Cyrillic lower-case letter of the Russian layout becomes the US key at its place.
std::string map_keyboard_layout(std::string_view lower_case_text);

// The text the rows are matched against: lower-cased (full Unicode), trimmed, "тема"/"темы" read
// as "theme", then passed through the layout table.
std::string effective_query(std::string_view query);

// The offered command rows with "Themes…" first (the enabled flags are the caller's).
std::vector<menu::MenuItem> order_search_commands(std::vector<menu::MenuItem> view_then_file);

std::vector<SearchResult> filter_search_items(const std::vector<menu::MenuItem>& commands, std::string_view effective);
std::vector<SearchResult> filter_search_themes(std::string_view effective);

// Recomputes the rows from the query and the mode; selected goes back to 0.
void match_search_query(SearchPalette& palette, const std::vector<menu::MenuItem>& commands);

// Appends as much of the text as fits the query limit; true when anything was appended.
bool append_to_query(std::string& query, std::string_view text);
// Clipboard text as the one-line query takes it: each line break ("\r\n", "\n" or "\r") becomes
// a space.
std::string pasted_query_text(std::string_view clipboard_text);
// Removes the last scalar value; false when the query was empty.
bool remove_last_scalar(std::string& query);

// The index of the table row equal to the theme (name, colours and light flag); 0 when none.
std::size_t builtin_theme_index(const theme::Theme& theme);

}  // namespace tesk::presentation::search
