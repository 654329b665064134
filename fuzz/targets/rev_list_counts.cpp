// The ahead and behind counts of `git rev-list --left-right --count`: words of decimal digits with
// an optional leading "+", at most 64 bits; anything else is an error, and each read consumes one word.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/text/utf8.hpp"
#include "domain/text/whitespace.hpp"
#include "infrastructure/git_cli/remotes/remote_status.hpp"
#include "support/check.hpp"
#include "support/plain_text.hpp"

namespace {

// Serves as the expected result for parse_count. At most one plus is dropped and at least one
// digit must follow, so "+" and "++5" give nullopt while "+007" gives 7.
std::optional<std::uint64_t> plain_count(std::string_view word) {
    if (word.starts_with('+')) word.remove_prefix(1);
    if (word.empty()) return std::nullopt;
    // Before each step the value fits 64 bits, so times ten plus nine cannot overflow 128 bits.
    // 18446744073709551615 passes; ending in 6 instead, it is rejected at the last digit.
    unsigned __int128 value = 0;
    for (const char c : word) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > UINT64_MAX) return std::nullopt;
    }
    return static_cast<std::uint64_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace text = tesk::domain::text;
    const std::string decoded =
        text::decode_utf8_lossy(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::vector<std::string_view> words = text::split_unicode_whitespace(decoded);
    const auto plain_words = tesk::fuzz::plain_words(decoded);
    // Equal sizes keep the plain_words index below in range.
    FUZZ_CHECK(words.size() == plain_words.size());

    std::span<const std::string_view> cursor(words);
    // Runs once more than there are words: the extra read meets an empty cursor and must fail,
    // leaving it empty.
    for (std::size_t i = 0; i <= words.size(); ++i) {
        const std::size_t before = cursor.size();
        const auto count = tesk::infrastructure::git_cli::parse_count(cursor);
        if (i == words.size()) {
            FUZZ_CHECK(!count && cursor.empty());
            break;
        }
        FUZZ_CHECK(words[i] == plain_words[i]);
        // A rejected word is consumed too, so "x 5" fails once and then reads 5.
        FUZZ_CHECK(cursor.size() == before - 1);
        const auto expected = plain_count(words[i]);
        FUZZ_CHECK(count.has_value() == expected.has_value());
        if (count) FUZZ_CHECK(*count == *expected);
    }
    return 0;
}
