#pragma once
// Draws a commit graph as text, two lines per row, so that a lane fault shows up as a wrong picture.
//
// Lane i is column 2i. The node line shows '*' for the node, the colour of every lane passing the
// node, and after the art the commit id and the node colour ("B:1"). The link line below shows the
// lower half of the row: verticals as their colour, pieces that change lanes as '/' or '\' next to
// the lane they leave and '_' across the lanes they pass. Two pieces in one cell draw 'X' when both
// are diagonals, '+' otherwise; '?' marks a piece the graph never should have.
// Colours are drawn 0-9, then a-z.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/graph/lane.hpp"
#include "domain/history/commit.hpp"

namespace tesk::domain::testing {

std::string draw_graph(const CommitGraph& graph, std::span<const Commit> commits);

// Commits from lines "id parent parent…", in the order given.
std::vector<Commit> commits_from(std::initializer_list<std::string_view> lines);

}  // namespace tesk::domain::testing
