#pragma once
// The sizes of the graph column, computed once per render from the graph's lane count: up to 12
// lanes keep a spacing of 14 px; beyond that the column stops at 180 px and the lanes squeeze.

#include <cstdint>

namespace tesk::presentation::history {

struct GraphGeometry {
    float column_width = 0;
    float lane_spacing = 0;
    float dot_radius = 0;
    float line_width = 0;

    friend bool operator==(const GraphGeometry&, const GraphGeometry&) = default;
};

GraphGeometry graph_geometry(std::uint64_t lane_count);

}  // namespace tesk::presentation::history
