#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tesk::domain {

struct HunkStart {
    std::uint64_t old_start = 0;
    std::uint64_t new_start = 0;

    friend bool operator==(const HunkStart&, const HunkStart&) = default;
};

// The two start numbers of "@@ -a[,b] +c[,d] @@ ..."; the counts and the section text are not
// read. Nothing when the line is not such a header.
std::optional<HunkStart> parse_hunk_start(std::string_view line);

}  // namespace tesk::domain
