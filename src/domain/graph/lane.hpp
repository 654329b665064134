#pragma once
// The lane graph of the loaded commits: one row per commit with the line pieces of its graph cell,
// its reference labels and the lane and colour of its node. Rebuilt from the first loaded commit
// over all loaded commits after every page.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "domain/history/commit.hpp"
#include "domain/repository/snapshot.hpp"
#include "domain/result.hpp"

namespace tesk::domain {

// Where a segment starts or ends inside its row; painters index tables by this value.
enum class SegmentAnchor : std::uint8_t {
    Top = 0,     // the row's upper edge
    Middle = 1,  // the commit node, at half height
    Bottom = 2,  // the row's lower edge
};

// Chip colours are picked by this value; labels of one commit are ordered by it.
enum class DecorationKind : std::uint8_t {
    Head = 0,
    LocalBranch = 1,
    RemoteBranch = 2,
    Tag = 3,
};

// One straight or curved line piece inside one row.
struct GraphSegment {
    std::uint64_t from_anchor = 0;  // a SegmentAnchor value
    std::uint64_t from_lane = 0;
    std::uint64_t to_anchor = 0;    // a SegmentAnchor value
    std::uint64_t to_lane = 0;
    std::uint64_t color = 0;

    friend bool operator==(const GraphSegment&, const GraphSegment&) = default;
};

struct Decoration {
    std::string text;
    DecorationKind kind = DecorationKind::Head;

    friend bool operator==(const Decoration&, const Decoration&) = default;
};

struct GraphRow {
    // The pieces of the lanes occupied above this row in lane order, then this commit's edges in
    // parent order.
    std::vector<GraphSegment> segments;
    std::vector<Decoration> decorations;  // sorted by kind, stable
    std::uint64_t lane = 0;
    std::uint64_t color = 0;  // painted modulo the palette size

    friend bool operator==(const GraphRow&, const GraphRow&) = default;
};

struct CommitGraph {
    std::vector<GraphRow> rows;  // one per input commit, same order
    // Highest lane used by any node or edge target, plus 1; 0 for no commits.
    std::uint64_t lane_count = 0;

    friend bool operator==(const CommitGraph&, const CommitGraph&) = default;
};

inline constexpr std::uint64_t anchor_value(SegmentAnchor anchor) {
    return static_cast<std::uint64_t>(anchor);
}

// Commits must be children before parents with unique ids; otherwise "Duplicate commit {} in graph"
// or "Parent {} is not after commit {} in graph". With `text_filter_active`, parents outside the
// input get no lane and no edge, so the list shows only direct links between loaded commits.
Result<CommitGraph> build_commit_graph(std::span<const Commit> commits, const RepositorySnapshot& snapshot,
                                       bool text_filter_active);

}  // namespace tesk::domain
