/*
 * Builds polylines from path commands, one subpath at a time. The subpath in progress sits in
 * m_current and moves to m_done when a move, a close or take ends it, provided it has at least two
 * points. While m_open is true, m_current holds at least one point, which the other methods rely
 * on when they read its front or back. Curves and arcs are cut into chords that go through
 * line_to.
 */
#include "platform/gl/path_flattener.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tesk::platform::gl {

// A path that begins with a line or a curve starts at the origin. arc does not come through here
// first: with no open subpath it moves to its own start.
void PathFlattener::start_if_needed() {
    if (!m_open) {
        m_current = Polyline{};
        m_current.points.push_back({0, 0});
        m_open = true;
    }
}

void PathFlattener::move_to(PointF p) {
    if (m_open && m_current.points.size() > 1) m_done.push_back(std::move(m_current));
    m_current = Polyline{};
    m_current.points.push_back(p);
    m_open = true;
}

void PathFlattener::line_to(PointF p) {
    start_if_needed();
    const auto& last = m_current.points.back();
    // A repeated point is skipped, so no segment has zero length.
    if (last.x != p.x || last.y != p.y) m_current.points.push_back(p);
}

void PathFlattener::cubic_to(PointF c1, PointF c2, PointF p) {
    start_if_needed();
    const PointF p0 = m_current.points.back();
    // The deviation of a cubic from its chord is bounded by 3/4 of the largest second
    // difference of its control polygon; n segments reduce it by n².
    const float ddx = std::max(std::fabs(p0.x - 2 * c1.x + c2.x), std::fabs(c1.x - 2 * c2.x + p.x));
    // The largest difference is taken per axis and then combined, which can only overstate the
    // deviation. A deviation of 4 at tolerance 0.25 gives sqrt(16) = 4 segments.
    const float ddy = std::max(std::fabs(p0.y - 2 * c1.y + c2.y), std::fabs(c1.y - 2 * c2.y + p.y));
    const float deviation = 0.75f * std::sqrt(ddx * ddx + ddy * ddy);
    const int segments = std::clamp(static_cast<int>(std::ceil(std::sqrt(deviation / m_tolerance))), 1, 256);
    for (int i = 1; i <= segments; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(segments);
        const float u = 1 - t;
        const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        line_to({a * p0.x + b * c1.x + c * c2.x + d * p.x, a * p0.y + b * c1.y + c * c2.y + d * p.y});
    }
}

void PathFlattener::arc(PointF centre, float radius, float start_angle, float end_angle) {
    const PointF start{centre.x + radius * std::cos(start_angle), centre.y + radius * std::sin(start_angle)};
    if (m_open) {
        line_to(start);
    } else {
        move_to(start);
    }
    const float sweep = end_angle - start_angle;
    // The sagitta of a chord spanning angle a is r(1 - cos(a/2)); keep it under the tolerance.
    const float r = std::max(radius, 0.01f);
    // With radius 10 and tolerance 0.25 this is 2 * acos(0.975), about 0.448 radians, so a quarter
    // turn of 1.571 takes 4 segments. The clamp keeps acos in its domain when the radius is below
    // half the tolerance.
    const float step = 2 * std::acos(std::clamp(1 - m_tolerance / r, -1.0f, 1.0f));
    const int segments = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / std::max(step, 1e-3f))), 1, 1024);
    for (int i = 1; i <= segments; ++i) {
        const float angle = start_angle + sweep * static_cast<float>(i) / static_cast<float>(segments);
        line_to({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
    }
}

void PathFlattener::close() {
    if (!m_open) return;
    m_current.closed = true;
    if (m_current.points.size() > 1) {
        const auto& first = m_current.points.front();
        const auto& last = m_current.points.back();
        // The closed flag already implies the edge back to the start, so a final point equal to
        // the first is dropped.
        if (first.x == last.x && first.y == last.y) m_current.points.pop_back();
    }
    // After a close, drawing goes on from the start of the closed subpath. The point is copied
    // before the move empties m_current.
    const PointF restart = m_current.points.front();
    if (m_current.points.size() > 1) m_done.push_back(std::move(m_current));
    m_current = Polyline{};
    m_current.points.push_back(restart);
}

std::vector<Polyline> PathFlattener::take() {
    // A subpath that was not closed is handed over with closed still false; the single restart
    // point left by close is not.
    if (m_open && m_current.points.size() > 1) m_done.push_back(std::move(m_current));
    m_current = Polyline{};
    m_open = false;
    auto result = std::move(m_done);
    m_done.clear();
    return result;
}

}  // namespace tesk::platform::gl
