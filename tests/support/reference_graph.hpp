#pragma once
// A plain, slow assembly of the commit graph that keeps the lane table as id texts, follows the
// algorithm step by step and lists every piece of every row: the reference the graph build and
// its compact rows are compared with.

#include <cstdint>
#include <span>
#include <vector>

#include "domain/graph/commit_graph.hpp"
#include "domain/history/commit.hpp"
#include "domain/repository/snapshot.hpp"
#include "domain/result.hpp"

namespace tesk::testing {

struct ReferenceGraph {
    std::vector<domain::GraphRow> rows;
    std::uint64_t lane_count = 0;
};

Result<ReferenceGraph> reference_graph(std::span<const domain::Commit> commits, const domain::RepositorySnapshot& snapshot,
                                       bool text_filter_active);

}  // namespace tesk::testing
