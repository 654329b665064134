/*
 * Reads the two start numbers out of a hunk header. parse_hunk_start checks the opening marker and
 * splits the rest into words, range_start strips the expected sign, and parse_start turns the
 * digits into a number. A failure at any step gives an empty result for the whole line.
 */
#include "domain/split_diff/hunk_header.hpp"

#include <limits>
#include <vector>

#include "domain/text/whitespace.hpp"

namespace tesk::domain {
namespace {

// Decimal digits with one optional leading '+', no overflow of 64 bits.
std::optional<std::uint64_t> parse_start(std::string_view digits) {
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before the multiplication so the sum cannot wrap: at 1844674407370955161 a next
        // digit of 5 still fits and a 6 is refused.
        if (value > (kMax - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::uint64_t> range_start(std::string_view token, char sign) {
    if (!token.starts_with(sign)) return std::nullopt;
    token.remove_prefix(1);
    // Without a comma find gives npos and the whole token is read, so "-12,3" gives 12 and "+15"
    // gives 15.
    return parse_start(token.substr(0, token.find(',')));
}

}  // namespace

std::optional<HunkStart> parse_hunk_start(std::string_view line) {
    if (!line.starts_with("@@ ")) return std::nullopt;
    const std::vector<std::string_view> tokens = text::split_unicode_whitespace(line.substr(3));
    if (tokens.size() < 2) return std::nullopt;
    const auto old_start = range_start(tokens[0], '-');
    const auto new_start = range_start(tokens[1], '+');
    if (!old_start || !new_start) return std::nullopt;
    return HunkStart{*old_start, *new_start};
}

}  // namespace tesk::domain
