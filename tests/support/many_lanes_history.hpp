#pragma once
// A generated history with hundreds of branches alive side by side, as a git fast-import stream:
// every branch lives from near the start to the end and now and then merges another one, so a
// topological walk keeps about as many lanes open as there are branches.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tesk::testing {

struct ManyLanesOptions {
    std::size_t commits = 200000;
    std::size_t branches = 300;  // besides main
    std::size_t merge_percent = 3;
    std::uint64_t seed = 1;
};

// The stream for `git fast-import`: main and `branches` branches named "lane/NNN", a lightweight
// tag every 1000 commits, authors and files that vary, dates one minute apart from 2024-01-01.
// The same for the same options on every run and machine.
std::string many_lanes_fast_import(const ManyLanesOptions& options);

}  // namespace tesk::testing
