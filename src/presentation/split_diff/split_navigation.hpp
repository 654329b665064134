#pragma once
// The pure rules of the side-by-side view: its keys, change stepping, column offsets and when a
// freshly built view scrolls to its first change.

#include <cstdint>
#include <optional>
#include <string_view>

#include "domain/split_diff/split_diff.hpp"

namespace tesk::presentation::split_diff {

enum class SplitKeyAction : std::uint8_t {
    NextChange,
    PreviousChange,
    PreviousFile,
    NextFile,
    ColumnsLeft,
    ColumnsRight,
    Toggle,
};

// What a key does in the view; nothing for a key the view passes on. Only Shift and Alt count.
std::optional<SplitKeyAction> split_key_action(std::string_view key, bool shift, bool alt);

// The change index after one step, wrapping around; `count` must be above 0.
std::uint64_t step_change(std::uint64_t current, std::uint64_t count, bool forward);

// Characters one press of left or right moves the columns by.
inline constexpr std::uint64_t kColumnStep = 8;
std::uint64_t columns_left(std::uint64_t offset);
// Never beyond the last column of the widest line (0 when there is none).
std::uint64_t columns_right(std::uint64_t offset, std::uint64_t widest);

// A first change further down than this row opens centred instead of at the top.
inline constexpr std::uint64_t kCentreFirstChangeAfter = 12;
// The row to centre when the view opens, if any.
std::optional<std::uint64_t> first_change_to_centre(const domain::SplitDiff& split);

// The file index after one step among `count` files, wrapping around; nothing with one file.
std::optional<std::size_t> step_file_index(std::size_t index, std::size_t count, bool forward);

}  // namespace tesk::presentation::split_diff
