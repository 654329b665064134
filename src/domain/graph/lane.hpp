#pragma once
// The lane graph of the loaded commits: one row per commit with the line pieces of its graph cell,
// its reference labels and the lane and colour of its node. Built over the first page and a
// refresh, and extended from where the last build stopped by every further page.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "domain/graph/commit_graph.hpp"
#include "domain/history/commit.hpp"
#include "domain/history/commit_list.hpp"
#include "domain/repository/snapshot.hpp"
#include "domain/result.hpp"

namespace tesk::domain {

// Where a build stopped: the lanes open below its last row, each by the id of the commit it waits
// for (empty for a free slot inside the table) with its colour, and the colour counter. With it a
// later build can go on over commits appended to the same list without redoing the rows above.
struct GraphTail {
    std::vector<std::string> waiting;
    std::vector<std::uint64_t> colors;
    std::uint64_t next_color = 0;
    std::uint64_t rows = 0;  // the number of commits the build covered
    bool text_filter_active = false;
    // The hashes of the covered commits' ids (a table with 0 for a free slot), for the order
    // checks of commits appended later.
    std::vector<std::uint64_t> id_hashes;
    std::size_t id_count = 0;
};

// Commits must be children before parents with unique ids; otherwise "Duplicate commit {} in graph"
// or "Parent {} is not after commit {} in graph". With `text_filter_active`, parents outside the
// input get no lane and no edge, so the list shows only direct links between loaded commits.
Result<CommitGraph> build_commit_graph(std::span<const Commit> commits, const RepositorySnapshot& snapshot,
                                       bool text_filter_active);
// The same, also giving where the build stopped.
Result<CommitGraph> build_commit_graph(std::span<const Commit> commits, const RepositorySnapshot& snapshot,
                                       bool text_filter_active, GraphTail& tail);

// The rows of `page` appended to `loaded`, exactly as a build over the whole list would give them
// once appended to the graph of `loaded` (CommitGraph::append), with the whole list's lane count; `tail`, where the build over `loaded` stopped, is brought to
// where the build over the whole list stops (and is of no use after an error). The rows of
// `loaded` stay as they were, except when a text filter is active (parents it hid may be loaded
// now) or `tail` is not the tail of `loaded`: then the whole list is built again and `rebuilt`
// says that `rows` replace every row.
struct GraphExtension {
    CommitGraph rows;
    bool rebuilt = false;
};
Result<GraphExtension> extend_commit_graph(const CommitList& loaded, std::uint64_t loaded_lane_count, GraphTail& tail,
                                           std::span<const Commit> page, const RepositorySnapshot& snapshot,
                                           bool text_filter_active);

}  // namespace tesk::domain
