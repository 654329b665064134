#pragma once
// The repository the paging benchmarks read: the one named by TESK_BENCH_REPO, or else a generated
// one deep enough to page to 100,000 commits.

#include <filesystem>

namespace tesk::bench {

// TESK_BENCH_REPO when it is set; otherwise a repository generated once per process and removed at
// exit: 101,000 commits on main, with a side line of three commits merged back every 100 commits,
// fixed dates and authors, and main checked out.
const std::filesystem::path& deep_bench_repository();

}  // namespace tesk::bench
