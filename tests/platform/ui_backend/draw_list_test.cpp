/*
 * Checks the geometry that DrawList and PathFlattener build, without a renderer or a GL context.
 * Each list is begun with a viewport size and a scale, primitives are added, and the resulting
 * batches, vertices and indices are read back directly. Paths pass through the flattener first,
 * whose take() yields the polylines that stroke() and fill() accept.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/gl/draw_list.hpp"
#include "platform/gl/path_flattener.hpp"
#include "platform/text/font_text_system.hpp"

namespace tesk::platform::gl {
namespace {

std::vector<int> kinds(const DrawList& list) {
    std::vector<int> result;
    for (const auto& batch : list.batches()) result.push_back(static_cast<int>(batch.kind));
    return result;
}

// Sums absolute areas, so winding does not matter, and overlapping triangles push the total above
// the true area instead of cancelling out. The corners (0, 0), (10, 0), (10, 10) give |10 × 10 - 0
// × 10| / 2 = 50, half of the square case below.
double triangle_area(const Batch& batch) {
    double area = 0;
    for (std::size_t i = 0; i + 2 < batch.indices.size(); i += 3) {
        const auto& a = batch.vertices[batch.indices[i]].position;
        const auto& b = batch.vertices[batch.indices[i + 1]].position;
        const auto& c = batch.vertices[batch.indices[i + 2]].position;
        area += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
    }
    return area;
}

TEST(DrawListBatching, RowsOfTheSameShapesShareOneBatchPerProgram) {
    auto text = text::FontTextSystem::create();
    ASSERT_TRUE(text);
    const auto label = (*text)->shape_line("Commit subject", {"Segoe UI", 13, ui::FontWeight::Normal});
    // The batch list must not grow with the row count: 40 rows add 160 primitives of four
    // alternating sorts and still give four batches. Backgrounds are 20 px high and 20 px apart,
    // so they do not overlap each other.
    for (int rows : {1, 5, 40}) {
        DrawList list;
        list.begin(800, 1000, 1);
        for (int row = 0; row < rows; ++row) {
            const float y = static_cast<float>(row) * 20;
            list.quad({0, y, 800, 20}, {0.1f, 0.1f, 0.1f, 1});
            PathFlattener lane;
            lane.move_to({10, y});
            lane.line_to({10, y + 20});
            const auto lines = lane.take();
            list.stroke(lines, 1.5f, {0, 0.5f, 1, 1});
            list.quad({6, y + 6, 8, 8}, {0, 0.5f, 1, 1}, {4, 4, 4, 4});
            list.text(label, 30, y + 15, {1, 1, 1, 1}, (*text)->atlas());
        }
        EXPECT_EQ(kinds(list), (std::vector<int>{5, 2, 0, 4})) << rows << " rows";
    }
}

TEST(DrawListBatching, OverlapKeepsPaintingOrder) {
    DrawList list;
    list.begin(400, 400, 1);
    list.quad({0, 0, 100, 100}, {1, 0, 0, 1});
    list.quad({50, 50, 100, 100}, {0, 1, 0, 1}, {8, 8, 8, 8});
    // Over the rounded quad: it cannot join the first rectangle batch.
    list.quad({60, 60, 20, 20}, {0, 0, 1, 1});
    // Elsewhere: it may.
    list.quad({300, 300, 20, 20}, {0, 0, 1, 1});
    EXPECT_EQ(kinds(list), (std::vector<int>{5, 0, 5}));
    // Eight vertices are two quads of four: the first red one and the last blue one, which joined
    // the first batch although it was added after the others.
    EXPECT_EQ(list.batches()[0].vertices.size(), 8u);
}

TEST(DrawListCulling, PrimitivesOutsideTheClipProduceNoVertices) {
    DrawList list;
    list.begin(400, 400, 1);
    list.push_clip({0, 0, 100, 100});
    list.quad({150, 10, 20, 20}, {1, 1, 1, 1});
    list.quad({10, 150, 20, 20}, {1, 1, 1, 1});
    list.quad({10, 10, 20, 20}, {0, 0, 0, 0});  // transparent
    EXPECT_EQ(list.vertex_count(), 0u);
    // This quad spans 90 to 110 and straddles the clip edge at 100, so it is kept, still with four
    // vertices.
    list.quad({90, 90, 20, 20}, {1, 1, 1, 1});
    ASSERT_EQ(list.vertex_count(), 4u);
    // The clip travels with the vertex and is the intersection with the enclosing clips.
    list.push_clip({50, 50, 200, 200});
    list.quad({60, 60, 10, 10}, {1, 1, 1, 1});
    // The clip is stored as left, top, right and bottom, not as a size: 50 to 250 cut by 0 to 100
    // leaves 50 to 100 on both axes.
    const auto& clip = list.batches().back().vertices.back().clip;
    EXPECT_EQ((std::vector<float>{clip[0], clip[1], clip[2], clip[3]}), (std::vector<float>{50, 50, 100, 100}));
}

TEST(DrawListFill, ConcavePolygonsAreTriangulatedExactly) {
    struct Case {
        const char* name;
        std::vector<PointF> points;
        double area;
    };
    // The areas are worked out by hand. The notch is a 60 × 40 rectangle less a triangle of base
    // 40 and depth 20, which is 400; the L is a 10 × 30 bar plus a 20 × 10 foot.
    const std::vector<Case> cases{
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 100},
        {"arrow notch", {{30, 160}, {90, 160}, {70, 180}, {90, 200}, {30, 200}}, 2400 - 400},
        {"L shape counter-clockwise", {{0, 0}, {0, 30}, {30, 30}, {30, 20}, {10, 20}, {10, 0}}, 30 * 10 + 10 * 20},
    };
    for (const auto& c : cases) {
        DrawList list;
        list.begin(400, 400, 1);
        std::vector<Polyline> polygon{{c.points, true}};
        list.fill(polygon, {1, 1, 1, 1});
        ASSERT_FALSE(list.batches().empty()) << c.name;
        ASSERT_EQ(list.batches().front().kind, PrimitiveKind::Solid) << c.name;
        EXPECT_NEAR(triangle_area(list.batches().front()), c.area, 1e-3) << c.name;
    }
}

TEST(PathFlattening, CurvesStayWithinTheTolerance) {
    PathFlattener path(0.25f);
    path.move_to({0, 0});
    path.cubic_to({0, 100}, {100, 100}, {100, 0});
    auto lines = path.take();
    ASSERT_EQ(lines.size(), 1u);
    const auto& points = lines[0].points;
    ASSERT_GT(points.size(), 8u);
    EXPECT_FLOAT_EQ(points.back().x, 100);
    EXPECT_FLOAT_EQ(points.back().y, 0);
    // The chord midpoints stay near the curve: sample the curve densely and measure.
    auto curve = [](float t) {
        // The cubic Bézier formula without its zero terms: the start is the origin and the first
        // control point has x = 0. At t = 0.5 it gives (50, 75).
        const float u = 1 - t;
        return PointF{3 * u * t * t * 100 + t * t * t * 100, 3 * u * u * t * 100 + 3 * u * t * t * 100};
    };
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const PointF mid{(points[i].x + points[i + 1].x) / 2, (points[i].y + points[i + 1].y) / 2};
        float nearest = INFINITY;
        // The curve's speed is at most 300, so neighbouring samples are at most 0.15 apart. The
        // limit of 0.3 leaves room for that on top of the 0.25 tolerance.
        for (int k = 0; k <= 2000; ++k) {
            const auto p = curve(static_cast<float>(k) / 2000);
            nearest = std::min(nearest, std::hypot(p.x - mid.x, p.y - mid.y));
        }
        EXPECT_LT(nearest, 0.3f) << "segment " << i;
    }

    // An arc continues the contour with a line to its start and ends on its end angle.
    path.move_to({0, 50});
    // Point 0 is the move to (0, 50), so point 1 is the arc's start at 50 - 20 = 30, and the last
    // point lies at 50 + 20 = 70.
    path.arc({50, 50}, 20, std::numbers::pi_v<float>, 2 * std::numbers::pi_v<float>);
    path.close();
    lines = path.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].closed);
    EXPECT_FLOAT_EQ(lines[0].points[1].x, 30);
    EXPECT_NEAR(lines[0].points.back().x, 70, 1e-3);
    EXPECT_NEAR(lines[0].points.back().y, 50, 1e-3);
    for (const auto& p : lines[0].points) EXPECT_LE(p.y, 50.001f) << "y down: the upper half";
}

}  // namespace
}  // namespace tesk::platform::gl
