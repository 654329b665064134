/*
 * Computes key actions and new positions from plain values and keeps no state, so the caller
 * stores each result. Steps through changes and files wrap around, while column offsets stop at
 * both ends.
 */
#include "presentation/split_diff/split_navigation.hpp"

#include <algorithm>

namespace tesk::presentation::split_diff {

std::optional<SplitKeyAction> split_key_action(std::string_view key, bool shift, bool alt) {
    if (key == "f7") return shift ? SplitKeyAction::PreviousChange : SplitKeyAction::NextChange;
    if (key == "left") return alt ? SplitKeyAction::PreviousFile : SplitKeyAction::ColumnsLeft;
    if (key == "right") return alt ? SplitKeyAction::NextFile : SplitKeyAction::ColumnsRight;
    if (key == "escape") return SplitKeyAction::Toggle;
    return std::nullopt;
}

std::uint64_t step_change(std::uint64_t current, std::uint64_t count, bool forward) {
    // An index left over from a longer list is brought into range first. Adding count before
    // subtracting avoids unsigned underflow: 0 of 5 going back gives 4.
    current %= count;
    return forward ? (current + 1) % count : (current + count - 1) % count;
}

std::uint64_t columns_left(std::uint64_t offset) { return offset > kColumnStep ? offset - kColumnStep : 0; }

std::uint64_t columns_right(std::uint64_t offset, std::uint64_t widest) {
    const std::uint64_t limit = widest == 0 ? 0 : widest - 1;
    // The sum saturates instead of overflowing, then the limit applies: offset 16 with widest 20
    // gives 19, not 24.
    const std::uint64_t next = offset > UINT64_MAX - kColumnStep ? UINT64_MAX : offset + kColumnStep;
    return std::min(next, limit);
}

std::optional<std::uint64_t> first_change_to_centre(const domain::SplitDiff& split) {
    if (split.change_starts.empty() || split.change_starts.front() <= kCentreFirstChangeAfter) return std::nullopt;
    return split.change_starts.front();
}

std::optional<std::size_t> step_file_index(std::size_t index, std::size_t count, bool forward) {
    // An index out of range is refused here, not wrapped as in step_change.
    if (count < 2 || index >= count) return std::nullopt;
    return forward ? (index + 1) % count : (index + count - 1) % count;
}

}  // namespace tesk::presentation::split_diff
