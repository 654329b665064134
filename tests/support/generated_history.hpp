#pragma once
// Synthetic histories for graph tests and benchmarks: many branches forking and merging, with
// ids of 40 hexadecimal digits, in an order Git's topological walk could give (children first).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "domain/history/commit.hpp"
#include "domain/repository/snapshot.hpp"

namespace tesk::testing {

struct GeneratedHistoryOptions {
    std::size_t commits = 1000;
    std::size_t max_branches = 25;  // branches alive at once, so about as many concurrent lanes
    std::uint64_t seed = 1;
};

std::vector<domain::Commit> generate_history(const GeneratedHistoryOptions& options);

// A snapshot whose HEAD is the newest commit on "main", with `references` references in
// reference-name order (local branches, remote branches and tags) at pseudo-random commits.
domain::RepositorySnapshot generated_snapshot(const std::vector<domain::Commit>& commits, std::size_t references,
                                              std::uint64_t seed = 1);

}  // namespace tesk::testing
