#pragma once
// The sidebar's texts and element ids.

#include <array>
#include <string_view>

namespace tesk::presentation::sidebar {

inline constexpr std::string_view kReferencesTitle = "References";
inline constexpr std::string_view kNoRepository = "No repository selected";
inline constexpr std::string_view kAllRefs = "All refs";
inline constexpr std::string_view kAllRefsId = "all-refs";
inline constexpr std::string_view kHeadTitle = "HEAD";
inline constexpr std::string_view kHeadFilterId = "head-filter";
inline constexpr std::string_view kHeadReference = "HEAD";
inline constexpr std::string_view kRemotesTitle = "Remotes";
inline constexpr std::string_view kScrollId = "repository-scroll";
inline constexpr std::string_view kThumbId = "sidebar-thumb-grab";
inline constexpr std::string_view kNone = "None";
inline constexpr std::string_view kExpanded = "▾";
inline constexpr std::string_view kCollapsed = "▸";

// "Auto-fetch: {}" of "{} · {}m" (remote, minutes).
inline constexpr std::string_view kAutoFetchLine = "Auto-fetch: {}";
inline constexpr std::string_view kAutoFetchSetting = "{} · {}m";
// Arrow, title and count: "▸  Local branches (3)".
inline constexpr std::string_view kSectionHeader = "{}  {} ({})";

// Remote rows: the id, the first line (the mark says the row opens a menu) and the upstream line.
inline constexpr std::string_view kRemoteRowId = "remote-{}";
inline constexpr std::string_view kRemoteRowName = "{}  ⋯";
inline constexpr std::string_view kUpstreamLine = "↑ {}  ↓ {}  ·  {}";

// The branch label of the repository header and the status bar.
inline constexpr std::string_view kNoHead = "No HEAD";
inline constexpr std::string_view kDetachedHead = "Detached HEAD ({})";
inline constexpr std::string_view kUnbornBranch = "{} (unborn)";

// Sections: local branches, remote-tracking branches, tags. The prefix is the header's id too.
struct SectionInfo {
    std::string_view title;
    std::string_view prefix;
};
inline constexpr std::array<SectionInfo, 3> kSections{{
    {"Local branches", "refs/heads/"},
    {"Remote branches", "refs/remotes/"},
    {"Tags", "refs/tags/"},
}};
inline constexpr std::size_t kLocalSection = 0;

}  // namespace tesk::presentation::sidebar
