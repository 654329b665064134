#pragma once
// The filters panel's texts and element ids.

#include <array>
#include <string_view>

namespace tesk::presentation::filters {

inline constexpr std::string_view kTitle = "Filters";
inline constexpr std::string_view kAllRefs = "All refs";
inline constexpr std::string_view kResetReferenceId = "filter-reset-ref";
inline constexpr std::string_view kReset = "Reset";
inline constexpr std::string_view kResetId = "filter-reset";
inline constexpr std::string_view kApply = "Apply";
inline constexpr std::string_view kApplying = "Loading…";
inline constexpr std::string_view kApplyId = "filter-apply";
inline constexpr std::string_view kHint = "Enter to apply · hash:abcdef · filtered graph shows direct visible links";
inline constexpr std::string_view kCaret = "|";

// The captions of the five fields, by FilterField; each is also the id of its box.
inline constexpr std::array<std::string_view, 5> kCaptions{
    "Message / hash", "Author", "From (YYYY-MM-DD)", "To (YYYY-MM-DD)", "Path from repository root",
};

// Prefixes the reference line drops, each pass in this order.
inline constexpr std::array<std::string_view, 3> kReferencePrefixes{"refs/heads/", "refs/remotes/", "refs/tags/"};

}  // namespace tesk::presentation::filters
