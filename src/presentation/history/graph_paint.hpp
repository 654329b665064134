#pragma once
// The graph cell of a history row: the row's line pieces, each its own stroked path in its lane's
// colour, then the commit's node on top. The pieces reach 0.75 px past the row's top and bottom,
// so that consecutive rows join into unbroken lanes; only the list's viewport clips them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "domain/graph/lane.hpp"
#include "presentation/history/graph_geometry.hpp"
#include "presentation/theme/theme.hpp"
#include "ui/element.hpp"
#include "ui/scene.hpp"

namespace tesk::ui {
class Window;
}

namespace tesk::presentation::history {

// What one row's canvas owns, from when the row is built until it is dropped.
struct GraphRowData {
    std::vector<domain::GraphSegment> edges;
    GraphGeometry geometry;
    std::array<ui::Rgba, 8> palette{};
    std::uint64_t node_lane = 0;
    std::uint64_t node_color = 0;
    bool merge = false;
};

// The data of row `row` of `graph`.
GraphRowData graph_row_data(const domain::CommitGraph& graph, std::size_t row, bool merge, const GraphGeometry& geometry,
                            const theme::ThemeColors& colors);

// A canvas `column_width` wide and as high as its cell that paints the row's graph.
ui::Element graph_row_canvas(const domain::CommitGraph& graph, std::size_t row, bool merge, const GraphGeometry& geometry,
                             const theme::ThemeColors& colors);

// The paths of one row in painting order (pieces in list order, then the node), for the canvas
// bounds `bounds`.
std::vector<ui::Path> graph_row_paths(const ui::Bounds& bounds, const GraphRowData& data);

// One circle of radius r around the centre: filled, or a ring stroked 1.2 px wide.
ui::Path commit_dot_path(ui::Point center, float r, bool ring, ui::Rgba color);

void paint_graph_edges(const ui::Bounds& bounds, const GraphRowData& data, ui::Window& window);
void paint_commit_dot(ui::Point center, float r, bool ring, ui::Rgba color, ui::Window& window);

}  // namespace tesk::presentation::history
