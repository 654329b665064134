#include "domain/split_diff/common_affixes.hpp"

#include <algorithm>

namespace tesk::domain {
namespace {

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u; }

}  // namespace

// In valid UTF-8 two characters are equal exactly when their bytes are, so the walk compares
// bytes and then moves each offset back to the character boundary it passed: a character only
// counts when all of its bytes matched.
CommonAffixes common_affixes(std::string_view a, std::string_view b) {
    // 1. Nothing to compare.
    if (a.empty()) return {0, 0};
    // 2. Prefix.
    const std::size_t shorter = std::min(a.size(), b.size());
    std::size_t start = 0;
    while (start < shorter && a[start] == b[start]) ++start;
    while (start > 0 && start < a.size() && is_continuation(a[start])) --start;
    // 3. Suffix, within what is left after the prefix on both sides.
    const std::size_t room = shorter - start;
    std::size_t suffix = 0;
    while (suffix < room && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) ++suffix;
    while (suffix > 0 && is_continuation(a[a.size() - suffix])) --suffix;
    // 4. The differing middle of `a`.
    return {start, a.size() - suffix};
}

}  // namespace tesk::domain
