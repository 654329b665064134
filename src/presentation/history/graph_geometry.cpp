#include "presentation/history/graph_geometry.hpp"

#include <algorithm>

namespace tesk::presentation::history {

GraphGeometry graph_geometry(std::uint64_t lane_count) {
    // e: the distance in lanes between the first and the last lane.
    const float e = lane_count == 0 ? 0.0f : static_cast<float>(lane_count - 1);
    GraphGeometry g;
    g.column_width = std::min(std::max(e * 14.0f + 24.0f, 36.0f), 180.0f);
    g.lane_spacing = lane_count < 2 ? 14.0f : std::min((g.column_width - 16.0f) / e, 14.0f);
    g.dot_radius = std::min(std::max(0.27f * g.lane_spacing, 0.8f), 3.7f);
    g.line_width = std::min(std::max(0.25f * g.lane_spacing, 0.5f), 1.5f);
    return g;
}

}  // namespace tesk::presentation::history
