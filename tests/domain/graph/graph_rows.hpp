#pragma once
// Every row of a graph as one value each, for comparing whole graphs with lists written out.

#include <vector>

#include "domain/graph/commit_graph.hpp"

namespace tesk::domain {

inline std::vector<GraphRow> rows_of(const CommitGraph& graph) {
    std::vector<GraphRow> rows;
    rows.reserve(graph.size());
    for (std::size_t r = 0; r < graph.size(); ++r) rows.push_back(graph.row(r));
    return rows;
}

}  // namespace tesk::domain
