#pragma once
// The repository benchmarks read: the one named by TESK_BENCH_REPO, or else a generated one.

#include <filesystem>

namespace tesk::bench {

// TESK_BENCH_REPO when it is set; otherwise a repository generated once per process and removed
// at exit: 10,000 commits on main with a few merged side lines, 300 branches, 100 tags (half of
// them annotated), authors with non-ASCII names, fixed dates, an `origin` remote with a tracking
// main and its symbolic HEAD, and main as the current branch with a checked-out work tree.
// The same on every run and machine. Generation failures end the process with a message.
const std::filesystem::path& bench_repository();

}  // namespace tesk::bench
