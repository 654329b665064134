#pragma once

#include <cstdint>
#include <string>

namespace tesk::domain {

enum class DiffLineKind : std::uint8_t {
    Added = 0,
    Removed = 1,
    Hunk = 2,
    Context = 3,
    Header = 4,
    Binary = 5,
};

// One line of a unified patch without its line end, first column included.
struct DiffLine {
    std::string text;
    DiffLineKind kind = DiffLineKind::Context;

    friend bool operator==(const DiffLine&, const DiffLine&) = default;
};

}  // namespace tesk::domain
