/*
 * Turns the typed query into the palette's rows. match_search_query is the centre: it normalises
 * the query through effective_query, then filters commands, themes or both by substring. The
 * editing helpers change only the query string, so a caller has to run match_search_query again
 * afterwards, or the rows and the selection stay those of the old query.
 */
#include "presentation/search/search_model.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "domain/text/utf8.hpp"
#include "domain/text/whitespace.hpp"
#include "platform/unicode/case_mapping.hpp"

namespace tesk::presentation::search {

namespace {

// The Russian layout's letters and the US keys at the same places.
constexpr std::array<std::pair<char32_t, char>, 32> kLayout{{
    {U'й', 'q'}, {U'ц', 'w'}, {U'у', 'e'}, {U'к', 'r'}, {U'е', 't'}, {U'н', 'y'}, {U'г', 'u'}, {U'ш', 'i'},
    {U'щ', 'o'}, {U'з', 'p'}, {U'х', '['}, {U'ъ', ']'}, {U'ф', 'a'}, {U'ы', 's'}, {U'в', 'd'}, {U'а', 'f'},
    {U'п', 'g'}, {U'р', 'h'}, {U'о', 'j'}, {U'л', 'k'}, {U'д', 'l'}, {U'ж', ';'}, {U'э', '\''}, {U'я', 'z'},
    {U'ч', 'x'}, {U'с', 'c'}, {U'м', 'v'}, {U'и', 'b'}, {U'т', 'n'}, {U'ь', 'm'}, {U'б', ','}, {U'ю', '.'},
}};

// An empty needle is found at position 0, so an empty query matches every row that reaches this
// test.
bool contains(std::string_view haystack, std::string_view needle) { return haystack.find(needle) != std::string_view::npos; }

std::string lower(std::string_view text) { return platform::to_lower_full(text); }

}  // namespace

// Works on whole code points, since each Cyrillic letter takes two bytes in UTF-8. For example
// "йгше" becomes "quit", while Latin letters, digits and spaces are copied as they are.
std::string map_keyboard_layout(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const char32_t c = domain::text::next_code_point(text, pos);
        const auto hit = std::ranges::find(kLayout, c, &std::pair<char32_t, char>::first);
        if (hit != kLayout.end()) {
            out.push_back(hit->second);
        } else {
            out.append(text.substr(start, pos - start));
        }
    }
    return out;
}

// The table holds lower-case letters only, so lowering comes before the mapping.
std::string effective_query(std::string_view query) {
    const std::string lowered = lower(domain::text::decode_utf8_lossy(query));
    // q is a view into lowered, which therefore has to stay a named local until the function
    // returns.
    const std::string_view q = domain::text::trim_unicode(lowered);
    // Tested before the mapping, which would turn "тема" into "ntvf" and match no theme by that
    // word.
    if (q == "тема" || q == "темы") return "theme";
    return map_keyboard_layout(q);
}

std::vector<menu::MenuItem> order_search_commands(std::vector<menu::MenuItem> rows) {
    // The stable partition keeps the other commands in the order they came in.
    std::ranges::stable_partition(rows, [](const menu::MenuItem& row) {
        return row.command.tag == menu::MenuCommandTag::Themes;
    });
    return rows;
}

std::vector<SearchResult> filter_search_items(const std::vector<menu::MenuItem>& commands, std::string_view effective) {
    std::vector<SearchResult> found;
    for (const auto& row : commands) {
        if (!row.enabled) continue;
        // The palette does not offer to quit or to open itself.
        if (row.command.tag == menu::MenuCommandTag::Quit || row.command.tag == menu::MenuCommandTag::SearchEverywhere)
            continue;
        if (contains(lower(row.label), effective)) found.push_back(SearchResult::of_command(row));
    }
    return found;
}

std::vector<SearchResult> filter_search_themes(std::string_view effective) {
    std::vector<SearchResult> found;
    for (const auto& row : theme::BUILTIN_THEMES) {
        if (contains(lower(row.name), effective)) found.push_back(SearchResult::of_theme(row));
    }
    return found;
}

void match_search_query(SearchPalette& palette, const std::vector<menu::MenuItem>& commands) {
    const std::string effective = effective_query(palette.query);
    palette.results.clear();
    palette.selected = 0;
    if (palette.mode == SearchMode::SearchEverywhere) {
        palette.results = filter_search_items(commands, effective);
        // Without a query only the commands are listed; themes join below them once something is
        // typed.
        if (!effective.empty()) {
            auto themes = filter_search_themes(effective);
            palette.results.insert(palette.results.end(), themes.begin(), themes.end());
        }
    } else {
        palette.results = filter_search_themes(effective);
    }
}

// The limit counts code points, not bytes, and the cut falls between them: with 62 used, a text of
// five adds its first two.
bool append_to_query(std::string& query, std::string_view text) {
    const std::string clean = domain::text::decode_utf8_lossy(text);
    const std::size_t used = domain::text::count_code_points(query);
    if (used >= kQueryLimit || clean.empty()) return false;
    std::size_t room = kQueryLimit - used;
    std::size_t pos = 0;
    while (pos < clean.size() && room > 0) {
        (void)domain::text::next_code_point(clean, pos);
        --room;
    }
    query.append(clean, 0, pos);
    return pos > 0;
}

std::string pasted_query_text(std::string_view clipboard_text) {
    std::string out;
    out.reserve(clipboard_text.size());
    for (std::size_t i = 0; i < clipboard_text.size(); ++i) {
        const char c = clipboard_text[i];
        // The '\r' of a "\r\n" pair is dropped and its '\n' gives the space, so "a\r\nb" becomes
        // "a b", not two spaces.
        if (c == '\r' && i + 1 < clipboard_text.size() && clipboard_text[i + 1] == '\n') continue;
        out.push_back(c == '\r' || c == '\n' ? ' ' : c);
    }
    return out;
}

bool remove_last_scalar(std::string& query) {
    if (query.empty()) return false;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte: "aж" is 61 D0 B6, so
    // end goes from 2 to 1 and "a" is left.
    std::size_t end = query.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(query[end]) & 0xC0) == 0x80) --end;
    query.resize(end);
    return true;
}

std::size_t builtin_theme_index(const theme::Theme& current) {
    for (std::size_t i = 0; i < theme::BUILTIN_THEMES.size(); ++i) {
        if (theme::BUILTIN_THEMES[i] == current) return i;
    }
    return 0;
}

}  // namespace tesk::presentation::search
