#pragma once

#include <cstddef>
#include <string_view>

namespace tesk::domain {

// Byte offsets into `a`: a[0, start) is a prefix common to a and b, a[end, size) a suffix common
// to the rest of both; a[start, end) is what differs and is highlighted.
struct CommonAffixes {
    std::size_t start = 0;
    std::size_t end = 0;

    friend bool operator==(const CommonAffixes&, const CommonAffixes&) = default;
};

// Compares whole characters (Unicode scalar values of UTF-8 text), so both offsets fall on
// character boundaries of a; the suffix never overlaps the prefix on either side.
CommonAffixes common_affixes(std::string_view a, std::string_view b);

}  // namespace tesk::domain
