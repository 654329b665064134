/*
 * Checks how the palette's query is edited, normalised and matched, all without a window. Text
 * enters the query through append_to_query and leaves it through remove_last_scalar, which both
 * report whether anything changed. match_search_query then normalises the query and refills the
 * palette's results from the given commands and the built-in themes, depending on the mode. The
 * stored query keeps what was typed, and only the matching sees the normalised form.
 */
#include "presentation/search/search_model.hpp"

#include <gtest/gtest.h>

#include "domain/text/utf8.hpp"

namespace tesk::presentation::search {
namespace {

using menu::MenuCommand;
using menu::MenuCommandTag;
using menu::MenuItem;

std::vector<std::string> names(const std::vector<SearchResult>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.is_theme() ? std::string(r.theme.name) : r.item.label);
    return out;
}

TEST(SearchQuery, IsLowerCasedTrimmedAndReadOnTheUsLayout) {
    // Cyrillic letters become the Latin ones on the same keys, so "ещлнщ" gives "tokyo", while
    // "тема" and "темы" are translated first. An invalid byte becomes U+FFFD. The "\xff" literal
    // is split because the following "a" would otherwise be read as part of the hex escape.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"ещлнщ", "tokyo"},
        {"  Nord  ", "nord"},
        {"DARK", "dark"},
        {"ТЕМА", "theme"},
        {"темы", "theme"},
        {"тема2", "ntvf2"},  // only the whole words mean "theme"
        {"ёж", "ё;"},         // ё is not on the table
        {"ÄRGER", "ärger"},
        {"", ""},
        {"\xff" "a", "\xef\xbf\xbd" "a"},
    };
    for (const auto& [query, expected] : cases) EXPECT_EQ(effective_query(query), expected) << query;
}

TEST(SearchQuery, AppendingStopsAtSixtyFourScalarValues) {
    std::string query;
    // Only 64 of the 70 characters fit, yet the call returns true because the query changed. The
    // next call adds nothing and returns false.
    EXPECT_TRUE(append_to_query(query, std::string(70, 'x')));
    EXPECT_EQ(query.size(), 64u);
    EXPECT_FALSE(append_to_query(query, "y"));

    std::string cyrillic(60 * 2, '\0');
    cyrillic.clear();
    for (int i = 0; i < 60; ++i) cyrillic += "ж";
    // The limit counts code points and not bytes. Sixty letters leave room for four of these six,
    // which makes 64 letters in 128 bytes, with no letter cut in half.
    EXPECT_TRUE(append_to_query(cyrillic, "жжжжжж"));
    EXPECT_EQ(domain::text::count_code_points(cyrillic), 64u);
    EXPECT_TRUE(domain::text::is_valid_utf8(cyrillic));

    std::string pasted;
    EXPECT_TRUE(append_to_query(pasted, "a\nb"));
    EXPECT_EQ(pasted, "a\nb") << "pasted text keeps its line breaks";

    // Three bytes but two scalar values, so two removals empty it and the third has nothing to
    // remove.
    std::string word = "жa";
    EXPECT_TRUE(remove_last_scalar(word));
    EXPECT_TRUE(remove_last_scalar(word));
    EXPECT_EQ(word, "");
    EXPECT_FALSE(remove_last_scalar(word));
}

TEST(SearchMatching, FindsThemesAndCommandsByTheirNames) {
    const std::vector<MenuItem> commands = order_search_commands({
        {MenuCommand::of(MenuCommandTag::ToggleSidebar), "Toggle sidebar", "Ctrl+B", true},
        {MenuCommand::of(MenuCommandTag::Themes), "Themes…", "Ctrl+Shift+T", true},
        {MenuCommand::of(MenuCommandTag::SearchEverywhere), "Search Everywhere…", "Shift Shift", true},
        {MenuCommand::of(MenuCommandTag::Refresh), "Refresh", "F5", false},
        {MenuCommand::of(MenuCommandTag::Quit), "Quit", "Ctrl+Q", true},
        {MenuCommand::of(MenuCommandTag::OpenRepository), "Open repository…", "Ctrl+O", true},
    });
    ASSERT_EQ(commands.front().label, "Themes…");

    SearchPalette everywhere;
    match_search_query(everywhere, commands);
    // An empty query lists commands but no themes. Search Everywhere, Quit and the Refresh entry
    // given with false are left out.
    EXPECT_EQ(names(everywhere.results), (std::vector<std::string>{"Themes…", "Toggle sidebar", "Open repository…"}));

    everywhere.query = "ТЕМА";
    match_search_query(everywhere, commands);
    EXPECT_EQ(names(everywhere.results), (std::vector<std::string>{"Themes…"}));

    everywhere.query = "ещлнщ";
    match_search_query(everywhere, commands);
    // Themes join the results once the query matches their names.
    EXPECT_EQ(names(everywhere.results), (std::vector<std::string>{"Tokyo Night", "Tokyo Night Light"}));

    everywhere.query = "ctrl";  // shortcuts are not searched
    match_search_query(everywhere, commands);
    EXPECT_TRUE(everywhere.results.empty());

    SearchPalette themes;
    themes.mode = SearchMode::Themes;
    match_search_query(themes, commands);
    EXPECT_EQ(themes.results.size(), 10u);
    themes.query = "ТЕМА";
    match_search_query(themes, commands);
    // The query reads as "theme", which no theme name contains, and the "Themes…" command is not
    // offered in this mode.
    EXPECT_TRUE(themes.results.empty());
    themes.query = " DARK ";
    match_search_query(themes, commands);
    EXPECT_EQ(names(themes.results), (std::vector<std::string>{"One Dark", "GitHub Dark", "Nord Dark"}));
    EXPECT_EQ(themes.selected, 0u);
}

TEST(SearchMatching, ThemeRowsCarryTheirLightFlagAsKind) {
    const auto rows = filter_search_themes("");
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0].kind, 0);
    EXPECT_EQ(rows[1].kind, 1);
    EXPECT_EQ(builtin_theme_index(theme::BUILTIN_THEMES[8]), 8u);
    theme::Theme changed = theme::BUILTIN_THEMES[8];
    // Flipping one bit of one colour is enough: a theme that keeps its name but not its colours is
    // no longer found, and the index falls back to 0.
    changed.hover ^= 1;
    EXPECT_EQ(builtin_theme_index(changed), 0u);
}

}  // namespace
}  // namespace tesk::presentation::search
