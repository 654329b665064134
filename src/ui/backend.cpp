/*
 * Stateless helpers: one sorts a point into a resize border zone, the other joins an error with
 * its causes.
 */
#include "ui/backend.hpp"

namespace tesk::ui {

std::optional<ResizeEdge> resize_edge_at(Point p, Size content, float border) {
    bool left = p.x < border, right = p.x >= content.width - border;
    bool top = p.y < border, bottom = p.y >= content.height - border;
    // Corners are tested first because a corner point also passes the single-edge tests: with
    // border 5, (3, 2) gives TopLeft, not Top.
    if (top && left) return ResizeEdge::TopLeft;
    if (top && right) return ResizeEdge::TopRight;
    if (bottom && left) return ResizeEdge::BottomLeft;
    if (bottom && right) return ResizeEdge::BottomRight;
    if (top) return ResizeEdge::Top;
    if (bottom) return ResizeEdge::Bottom;
    if (left) return ResizeEdge::Left;
    if (right) return ResizeEdge::Right;
    return std::nullopt;
}

std::string ErrorChain::to_string() const {
    std::string out = message;
    for (const auto& cause : causes) out += ": " + cause;
    return out;
}

}  // namespace tesk::ui
