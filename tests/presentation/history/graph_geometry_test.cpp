/*
 * Pins the size table of the commit graph column: each case gives a lane count and the four sizes
 * that graph_geometry must return for it, and one parameterized test compares them.
 */
#include "presentation/history/graph_geometry.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tesk::presentation::history {
namespace {

struct GeometryCase {
    std::uint64_t lanes;
    float width;
    float spacing;
    float radius;
    float line;
};

class GraphGeometryTest : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(GraphGeometryTest, SizesFollowTheLaneCount) {
    const GeometryCase& c = GetParam();
    const GraphGeometry g = graph_geometry(c.lanes);
    EXPECT_FLOAT_EQ(g.column_width, c.width);
    EXPECT_NEAR(g.lane_spacing, c.spacing, 0.005);
    EXPECT_NEAR(g.dot_radius, c.radius, 0.005);
    EXPECT_NEAR(g.line_width, c.line, 0.005);
}

// The widths agree with 10 px plus 14 px a lane, held between 36 and 180: 12 lanes give 178, while
// 13 would give 192 and get 180. From there the spacing is 164 / (lanes - 1), and dot and line
// shrink with it until they stop at 0.8 and 0.5.
INSTANTIATE_TEST_SUITE_P(Table, GraphGeometryTest,
                         ::testing::Values(GeometryCase{0, 36, 14, 3.7f, 1.5f}, GeometryCase{1, 36, 14, 3.7f, 1.5f},
                                           GeometryCase{2, 38, 14, 3.7f, 1.5f}, GeometryCase{12, 178, 14, 3.7f, 1.5f},
                                           GeometryCase{13, 180, 164.0f / 12, 3.69f, 1.5f},
                                           GeometryCase{40, 180, 164.0f / 39, 1.135f, 1.051f},
                                           GeometryCase{200, 180, 164.0f / 199, 0.8f, 0.5f}),
                         [](const ::testing::TestParamInfo<GeometryCase>& param_info) {
                             return "lanes_" + std::to_string(param_info.param.lanes);
                         });

}  // namespace
}  // namespace tesk::presentation::history
