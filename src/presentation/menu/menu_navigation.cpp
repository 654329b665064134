/*
 * Finds enabled rows by a linear scan and leaves storing the highlight to the caller.
 */
#include "presentation/menu/menu_navigation.hpp"

namespace tesk::presentation::menu {

std::uint64_t first_enabled_row(const std::vector<MenuItem>& rows) {
    for (std::uint64_t i = 0; i < rows.size(); ++i) {
        if (rows[i].enabled) return i;
    }
    return 0;
}

std::optional<std::uint64_t> step_enabled_row(const std::vector<MenuItem>& rows, std::uint64_t from, bool forward) {
    const std::uint64_t n = rows.size();
    if (n == 0) return std::nullopt;
    const std::uint64_t h = from % n;
    for (std::uint64_t k = 1; k <= n; ++k) {
        // Adding n before subtracting k keeps the unsigned value from wrapping below zero: n = 4,
        // h = 0, k = 1 gives 3.
        const std::uint64_t i = forward ? (h + k) % n : (h + n - k) % n;
        if (rows[i].enabled) return i;
    }
    return std::nullopt;
}

}  // namespace tesk::presentation::menu
