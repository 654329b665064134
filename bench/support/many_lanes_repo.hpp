#pragma once
// The repository the whole-history paging benchmarks read: the one named by TESK_BENCH_REPO, or
// else a generated one with hundreds of lanes open side by side.

#include <filesystem>

namespace tesk::bench {

// TESK_BENCH_REPO when it is set; otherwise a repository generated once per process and removed at
// exit: 200,000 commits on main and 300 long-lived branches that merge one another now and then
// (so about 300 lanes stay open all the way down), a tag every 1000 commits, fixed dates, and main
// checked out.
const std::filesystem::path& many_lanes_bench_repository();

}  // namespace tesk::bench
