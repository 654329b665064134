/*
 * Turns the graph part of one history row into vector paths and paints them on a canvas.
 * graph_row_canvas copies the row's segments, sizes and colours into a GraphRowData when the
 * element is built; its paint callback later combines them with the final bounds in
 * graph_row_paths and hands the result to the window. Painting therefore does not read the commit
 * graph, which may have been replaced by then.
 */
#include "presentation/history/graph_paint.hpp"

#include <cmath>
#include <numbers>

#include "ui/window.hpp"

namespace tesk::presentation::history {

namespace {

// How far the pieces reach past the row's edges into the neighbouring rows.
constexpr float kOverhang = 0.75f;
// Distance from the cell's left edge to the centre of lane 0. graph_geometry subtracts twice this
// value from the column width, so the two must change together: 21 lanes give a spacing of 164 /
// 20 = 8.2 px, and the last lane lies at 8 + 20 * 8.2 = 172 of 180 px.
constexpr float kLaneInset = 8.0f;
constexpr float kRingWidth = 1.2f;
// Below this radius a ring would close up; a merge then gets a plain dot.
constexpr float kSmallestRingRadius = 2.5f;

struct RowFrame {
    float x = 0;
    float y = 0;
    float h = 0;
    float spacing = 0;

    [[nodiscard]] float lane_x(std::uint64_t lane) const { return x + kLaneInset + static_cast<float>(lane) * spacing; }
    // For a row at y = 100 and 26 px high, the anchors lie at 99.25, 113 and 126.75. The next
    // row's top is at 125.25, so the pieces of the two rows overlap by 1.5 px. A value outside the
    // enum is placed like Bottom.
    [[nodiscard]] float anchor_y(std::uint64_t anchor) const {
        switch (static_cast<domain::SegmentAnchor>(anchor)) {
            case domain::SegmentAnchor::Top:
                return y - kOverhang;
            case domain::SegmentAnchor::Middle:
                return y + h * 0.5f;
            case domain::SegmentAnchor::Bottom:
                break;
        }
        return y + h + kOverhang;
    }
};

bool finite(ui::Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

GraphRowData graph_row_data(const domain::CommitGraph& graph, std::size_t row, bool merge, const GraphGeometry& geometry,
                            const theme::ThemeColors& colors) {
    // The initialiser is positional, and node_lane and node_color have the same type, so their
    // order here matters.
    return GraphRowData{graph.segments(row), geometry, colors.accents, graph.lane(row), graph.color(row), merge};
}

ui::Element graph_row_canvas(const domain::CommitGraph& graph, std::size_t row, bool merge, const GraphGeometry& geometry,
                             const theme::ThemeColors& colors) {
    return ui::canvas([](ui::Bounds, ui::Window&, ui::App&) {},
                      [data = graph_row_data(graph, row, merge, geometry, colors)](ui::Bounds bounds, ui::Window& window,
                                                                                   ui::App&) {
                          paint_graph_edges(bounds, data, window);
                      })
        .w(ui::px(geometry.column_width))
        .h_full()
        .flex_shrink_0();
}

ui::Path commit_dot_path(ui::Point center, float r, bool ring, ui::Rgba color) {
    ui::Path path;
    // The path starts at angle 0, where the first half turn begins, so no stray line leads to the
    // arc. A stroke width of 0 means a filled circle.
    path.move_to({center.x + r, center.y});
    path.arc(center, r, 0.0f, std::numbers::pi_v<float>);
    path.arc(center, r, std::numbers::pi_v<float>, 2.0f * std::numbers::pi_v<float>);
    path.close();
    path.color = color;
    path.stroke_width = ring ? kRingWidth : 0.0f;
    return path;
}

std::vector<ui::Path> graph_row_paths(const ui::Bounds& bounds, const GraphRowData& data) {
    const RowFrame frame{bounds.origin.x, bounds.origin.y, bounds.size.height, data.geometry.lane_spacing};
    std::vector<ui::Path> paths;
    paths.reserve(data.edges.size() + 2);
    for (const domain::GraphSegment& edge : data.edges) {
        const ui::Point start{frame.lane_x(edge.from_lane()), frame.anchor_y(edge.from_anchor())};
        const ui::Point end{frame.lane_x(edge.to_lane()), frame.anchor_y(edge.to_anchor())};
        // A piece whose points cannot be placed is left out rather than drawn wrong.
        if (!finite(start) || !finite(end)) continue;
        ui::Path path;
        path.move_to(start);
        // Exact comparison is enough, because equal lanes go through the same formula and give the
        // same float.
        if (start.x == end.x) {
            path.line_to(end);
        } else {
            // An S-bend: both control points at half height, above the start and above the end.
            const float ym = start.y + (end.y - start.y) * 0.5f;
            // Each control point is straight above or below its end point, so the curve leaves and
            // arrives vertically and meets the neighbouring row's piece without a kink.
            path.cubic_to({start.x, ym}, {end.x, ym}, end);
        }
        // The mask wraps any colour number into the eight palette entries; 10 becomes 2.
        path.color = data.palette[edge.color() & 7];
        path.stroke_width = data.geometry.line_width;
        paths.push_back(std::move(path));
    }

    const ui::Point node{frame.lane_x(data.node_lane), frame.anchor_y(domain::anchor_value(domain::SegmentAnchor::Middle))};
    const ui::Rgba node_color = data.palette[data.node_color & 7];
    const float radius = data.geometry.dot_radius;
    // At the full spacing of 14 px the radius is 3.7, which gives a ring of radius 4.7 around a
    // dot of 1.85. With the sizes from graph_geometry, merges keep their ring up to 18 lanes
    // (radius about 2.6); at 19 the radius falls to about 2.46 and they look like other commits.
    if (data.merge && radius >= kSmallestRingRadius) {
        paths.push_back(commit_dot_path(node, radius + 1.0f, true, node_color));
        paths.push_back(commit_dot_path(node, radius * 0.5f, false, node_color));
    } else {
        paths.push_back(commit_dot_path(node, radius, false, node_color));
    }
    return paths;
}

void paint_graph_edges(const ui::Bounds& bounds, const GraphRowData& data, ui::Window& window) {
    for (const ui::Path& path : graph_row_paths(bounds, data)) window.paint_path(path);
}

void paint_commit_dot(ui::Point center, float r, bool ring, ui::Rgba color, ui::Window& window) {
    window.paint_path(commit_dot_path(center, r, ring, color));
}

}  // namespace tesk::presentation::history
