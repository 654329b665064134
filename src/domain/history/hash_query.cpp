/*
 * Tells an id prefix from a message search. Results are views, not copies, so the caller's text
 * must outlive them.
 */
#include "domain/history/hash_query.hpp"

#include <algorithm>

#include "domain/history/commit_hash.hpp"
#include "domain/text/utf8.hpp"
#include "domain/text/whitespace.hpp"

namespace tesk::domain {

namespace {

constexpr std::string_view kHashPrefix = "hash:";

}  // namespace

std::string_view trim_filter_text(std::string_view text) {
    if (!text::is_valid_utf8(text)) return text::trim_ascii(text);
    return text::trim_unicode(text);
}

std::optional<std::string_view> hash_query_prefix(std::string_view q) {
    if (q.size() < 5) return std::nullopt;
    if (q.starts_with(kHashPrefix)) return trim_filter_text(q.substr(kHashPrefix.size()));
    // Six or fewer bare digits stay a message search, so a word such as "decade" is not taken for
    // an id.
    if (q.size() >= 7 && q.size() <= 64 && std::ranges::all_of(q, is_ascii_hex_digit)) return q;
    return std::nullopt;
}

}  // namespace tesk::domain
