/*
 * Checks the paths drawn for one row of the commit graph: the line pieces come first, then the
 * node's circles on top. Hand-made rows from row_data go through graph_row_paths with a cell, and
 * the resulting commands are compared with worked coordinates. The last test takes its rows from a
 * built graph with many lanes instead, and demands the same paths as a reference graph that lists
 * every piece.
 */
#include "presentation/history/graph_paint.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "domain/graph/lane.hpp"
#include "support/generated_history.hpp"
#include "support/reference_graph.hpp"

namespace tesk::presentation::history {
namespace {

using domain::GraphSegment;
using domain::SegmentAnchor;
using Kind = ui::PathCommand::Kind;

// Heights within a row at which a piece can start or end. A segment reads as start height, start
// lane, end height, end lane, colour, so {kTop, 1, kMiddle, 1, 0} runs down lane 1 to the row's
// middle.
constexpr std::uint64_t kTop = 0;
constexpr std::uint64_t kMiddle = 1;
constexpr std::uint64_t kBottom = 2;

// Builds a row by hand; lanes is the lane count of the whole graph, which sets the spacing, and
// not the number of pieces in this row.
GraphRowData row_data(std::vector<GraphSegment> edges, std::uint64_t lanes, bool merge = false,
                      std::uint64_t node_lane = 0, std::uint64_t node_color = 0) {
    GraphRowData data;
    data.edges = std::move(edges);
    data.geometry = graph_geometry(lanes);
    // Each entry has its index in the red channel, so a path's colour tells which entry was
    // picked: 0.3 is entry 3.
    for (std::size_t i = 0; i < data.palette.size(); ++i) data.palette[i] = ui::Rgba{float(i) / 10, 0, 0, 1};
    data.node_lane = node_lane;
    data.node_color = node_color;
    data.merge = merge;
    return data;
}

// A row canvas at (100, 52), 26 px high.
const ui::Bounds kCell = ui::Bounds::from_xywh(100, 52, 178, 26);

// Coordinates are results of float arithmetic, so they are compared with a small tolerance instead
// of exactly.
void expect_point(ui::Point actual, ui::Point expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4);
    EXPECT_NEAR(actual.y, expected.y, 1e-4);
}

TEST(GraphPaintTest, StraightPiecesRunFromJustAboveTheRowToItsMiddleOrJustBelow) {
    const auto paths = graph_row_paths(kCell, row_data({{kTop, 1, kMiddle, 1, 0}, {kTop, 2, kBottom, 2, 3}}, 3));
    ASSERT_EQ(paths.size(), 3u);  // two pieces, then the node
    ASSERT_EQ(paths[0].commands.size(), 2u);
    EXPECT_EQ(paths[0].commands[0].kind, Kind::MoveTo);
    EXPECT_EQ(paths[0].commands[1].kind, Kind::LineTo);
    // Lane 0 sits 8 px inside the cell and lanes are 14 px apart here: 100 + 8 + 14 = 122. The
    // start is 0.75 px, half the stroke width, above the cell's top at 52.
    expect_point(paths[0].commands[0].to, {122, 51.25f});
    expect_point(paths[0].commands[1].to, {122, 65});
    expect_point(paths[1].commands[0].to, {136, 51.25f});
    // The cell ends at 78 and the piece 0.75 px below it, so it overlaps the piece that continues
    // in the next row.
    expect_point(paths[1].commands[1].to, {136, 78.75f});
    EXPECT_FLOAT_EQ(paths[0].stroke_width, 1.5f);
    EXPECT_EQ(paths[1].color, (ui::Rgba{0.3f, 0, 0, 1}));
}

TEST(GraphPaintTest, APieceBetweenLanesIsAnSBendWithControlPointsAtHalfHeight) {
    const ui::Bounds cell = ui::Bounds::from_xywh(0, 0, 178, 26);
    const auto paths = graph_row_paths(cell, row_data({{kMiddle, 0, kBottom, 2, 1}}, 3));
    ASSERT_EQ(paths[0].commands.size(), 2u);
    const ui::PathCommand& curve = paths[0].commands[1];
    EXPECT_EQ(curve.kind, Kind::CubicTo);
    expect_point(paths[0].commands[0].to, {8, 13});
    // Half way between 13 and 26.75 is 19.875. Each control point keeps the x of its own end, so
    // the curve leaves and arrives vertically and joins the straight pieces without a kink.
    expect_point(curve.control1, {8, 19.875f});
    expect_point(curve.control2, {36, 19.875f});
    expect_point(curve.to, {36, 26.75f});
}

TEST(GraphPaintTest, ColoursAreTakenModuloEight) {
    const auto paths = graph_row_paths(kCell, row_data({{kTop, 0, kMiddle, 0, 9}}, 1, false, 0, 15));
    // 9 modulo 8 is entry 1 for the piece, and 15 modulo 8 is entry 7 for the node.
    EXPECT_EQ(paths[0].color, (ui::Rgba{0.1f, 0, 0, 1}));
    EXPECT_EQ(paths.back().color, (ui::Rgba{0.7f, 0, 0, 1}));
}

// One row of the table: the graph's lane count, whether the commit is a merge, and the circles
// expected in paint order.
struct NodeCase {
    const char* name;
    std::uint64_t lanes;
    bool merge;
    std::vector<std::pair<float, bool>> circles;  // radius, ring
};

class GraphNodeTest : public ::testing::TestWithParam<NodeCase> {};

// The node comes last so that it covers the lines; its circles start at (x + r, y).
TEST_P(GraphNodeTest, NodeIsARingAroundADotOnlyWhereThereIsRoomForIt) {
    const NodeCase& c = GetParam();
    const auto paths = graph_row_paths(kCell, row_data({{kTop, 1, kMiddle, 1, 0}}, c.lanes, c.merge, 1, 2));
    // One path for the single line piece, then one for each circle: a merge with room gives three
    // paths, the other cases two.
    ASSERT_EQ(paths.size(), 1 + c.circles.size());
    // The node is in lane 1, one spacing to the right of lane 0 at 108. The spacing comes from the
    // geometry because it depends on the lane count.
    const float x = 108 + graph_geometry(c.lanes).lane_spacing;
    for (std::size_t i = 0; i < c.circles.size(); ++i) {
        const ui::Path& circle = paths[1 + i];
        const auto [radius, ring] = c.circles[i];
        EXPECT_NEAR(circle.commands[0].to.x, x + radius, 1e-3) << i;
        EXPECT_FLOAT_EQ(circle.commands[0].to.y, 65);
        // A ring is stroked 1.2 px wide; a dot has stroke width 0, which stands for a filled path.
        EXPECT_EQ(circle.stroke_width, ring ? 1.2f : 0.0f) << i;
        // Two half circles, all the way round.
        ASSERT_GE(circle.commands.size(), 3u);
        EXPECT_EQ(circle.commands[1].kind, Kind::ArcTo);
        EXPECT_NEAR(circle.commands[1].radius, radius, 1e-3);
        // From the start of the first arc to the end of the second must be a full turn, otherwise
        // the circle would stay open.
        EXPECT_NEAR(circle.commands[2].end_angle - circle.commands[1].start_angle, 2 * M_PI, 1e-4);
    }
}

// The case name becomes part of the test's name, so it may hold only letters, digits and
// underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(Table, GraphNodeTest,
                         ::testing::Values(NodeCase{"merge_with_few_lanes", 3, true, {{4.7f, true}, {1.85f, false}}},
                                           NodeCase{"plain_with_few_lanes", 3, false, {{3.7f, false}}},
                                           NodeCase{"merge_with_forty_lanes", 40, true, {{1.1354f, false}}}),
                         [](const ::testing::TestParamInfo<NodeCase>& param_info) { return std::string(param_info.param.name); });

TEST(GraphPaintTest, TheCircleFlattensIntoPointsAtItsRadius) {
    const ui::Path dot = commit_dot_path({50, 40}, 3.7f, false, {});
    const auto contours = dot.flatten(0.05f);
    ASSERT_FALSE(contours.empty());
    // The distance check says nothing about contours without points, so the points are counted as
    // well.
    std::size_t points = 0;
    for (const auto& contour : contours) {
        for (const ui::Point p : contour) {
            EXPECT_NEAR(std::hypot(p.x - 50, p.y - 40), 3.7f, 0.06f);
            ++points;
        }
    }
    EXPECT_GT(points, 8u);
}


// Compares floats exactly: both sides come out of the same path code, so equal input must give
// identical numbers.
bool same_command(const ui::PathCommand& a, const ui::PathCommand& b) {
    return a.kind == b.kind && a.to == b.to && a.control1 == b.control1 && a.control2 == b.control2 &&
           a.radius == b.radius && a.start_angle == b.start_angle && a.end_angle == b.end_angle;
}

// Passing both end iterators makes lists of different length unequal instead of reading past the
// shorter one.
bool same_paths(const std::vector<ui::Path>& a, const std::vector<ui::Path>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ui::Path& x, const ui::Path& y) {
        return x.color == y.color && x.stroke_width == y.stroke_width && x.antialias == y.antialias &&
               std::equal(x.commands.begin(), x.commands.end(), y.commands.begin(), y.commands.end(), same_command);
    });
}

// Every row of a history with hundreds of lanes paints exactly the paths of the row with all of
// its pieces listed, as the plain assembly gives it.
TEST(GraphPaintTest, ManyLaneRowsPaintWhatTheirFullPieceListsPaint) {
    // The fixed seed gives the same history on each run, so a failing row number can be
    // reproduced.
    const auto commits = testing::generate_history({.commits = 3000, .max_branches = 300, .seed = 7});
    const domain::RepositorySnapshot snapshot = testing::generated_snapshot(commits, 100, 7);
    const auto graph = domain::build_commit_graph(commits, snapshot, false);
    const auto reference = testing::reference_graph(commits, snapshot, false);
    ASSERT_TRUE(graph.has_value() && reference.has_value());
    // Guards the test's purpose: a history that came out narrow would pass without trying rows
    // with many lanes.
    ASSERT_GE(graph->lane_count, 100u);
    // Both graphs are indexed with the same r below, so they need the same number of rows.
    ASSERT_EQ(graph->size(), reference->rows.size());
    const theme::ThemeColors colors = theme::theme_colors(theme::theme_by_name(std::nullopt, 0));
    // Both sides share this geometry, so a difference can only come from the pieces, the node or
    // the colours.
    const GraphGeometry geometry = graph_geometry(graph->lane_count);
    for (std::size_t r = 0; r < reference->rows.size(); ++r) {
        const domain::GraphRow& row = reference->rows[r];
        const bool merge = commits[r].parents.size() >= 2;
        // The plain assembly: all segments of the reference row are copied, with nothing left out
        // or merged.
        const GraphRowData full{std::vector<GraphSegment>(row.segments.begin(), row.segments.end()), geometry,
                                colors.accents, row.lane, row.color, merge};
        // Stops at the first row that differs, so one fault does not produce thousands of
        // messages.
        ASSERT_TRUE(same_paths(graph_row_paths(kCell, graph_row_data(*graph, r, merge, geometry, colors)),
                               graph_row_paths(kCell, full)))
            << "row " << r;
    }
}

}  // namespace
}  // namespace tesk::presentation::history
