#pragma once
// Our flexbox: style in, bounds out, once per frame.
//
// Implemented (a subset of CSS Flexible Box Layout Level 1):
// - flex-direction row and column; no wrapping (every container is a single line);
// - flex-grow, flex-shrink (scaled by the base size, as CSS does), flex-basis (auto, px, rem, %),
//   with the CSS loop that freezes items clamped by min and max;
// - width and height in px, rem and % (of the containing block's content box; an unknown
//   size makes a percentage auto), min and max sizes;
// - CSS's automatic minimum size for flex items (the content's min-content size, or the
//   specified size when smaller) when overflow is visible on the main axis; 0 otherwise;
// - padding, margin (px, rem, % of the containing block's width), per-side borders; sizes are
//   border-box sizes (width includes padding and border);
// - column gap and row gap between items on the main axis;
// - align-items, align-self (start, centre, end, stretch) and justify-content (start, centre,
//   end, space-between);
// - position relative (in flow) and absolute with insets, against the parent's padding box;
//   an absolute item without insets sits at the content box's start;
// - display none (no box, no space).
// Where it differs from CSS: no flex-wrap, no auto margins, no align-content, no order, no
// baseline alignment, no aspect ratio, no relative-position offsets (insets of a relative item are
// ignored), overflow only affects the automatic minimum size and the scrollable content size,
// and text (leaf) content is sized through a measure function.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ui/geometry.hpp"
#include "ui/scroll.hpp"
#include "ui/style.hpp"

namespace tesk::ui {

using LayoutNodeId = std::uint32_t;

// The width a leaf may take: its min-content, its max-content, or a definite amount.
struct AvailableSpace {
    enum class Kind : std::uint8_t { MinContent, MaxContent, Definite };
    Kind kind = Kind::MaxContent;
    float value = 0;
    static AvailableSpace min_content() { return {Kind::MinContent, 0}; }
    static AvailableSpace max_content() { return {Kind::MaxContent, 0}; }
    static AvailableSpace definite(float v) { return {Kind::Definite, v}; }
};

// A leaf's content size; known sizes are the leaf's content box when already fixed.
using MeasureFunction = std::function<Size(std::optional<float> known_width, std::optional<float> known_height,
                                           AvailableSpace available_width)>;

class LayoutEngine {
public:
    void clear();
    // The style must stay alive until compute returns.
    LayoutNodeId add_node(const Style& style);
    void add_child(LayoutNodeId parent, LayoutNodeId child);
    void set_measure(LayoutNodeId node, MeasureFunction measure);
    // Marks a scroll container with its scroll offset (y <= 0 when scrolled down): its children
    // that lie wholly outside its box at that offset get their bounds but no layout inside.
    void set_scroll_offset(LayoutNodeId node, Point offset);
    // Lays out the tree below `root` in a viewport of `available` at `origin`.
    void compute(LayoutNodeId root, Size available, Point origin = {}, float rem = kRemSize);
    // Like compute, but an auto-sized root takes its content size (shrink to fit) within `available`.
    void compute_fit(LayoutNodeId root, Size available, Point origin = {}, float rem = kRemSize);
    // With the root's border-box width and/or height fixed; an unset one takes the content size.
    // With max_content, an unset width is the content's unwrapped width, not limited by `available`.
    void compute_sized(LayoutNodeId root, std::optional<float> width, std::optional<float> height, Size available,
                       Point origin = {}, float rem = kRemSize, bool max_content = false);

    // Border-box bounds in viewport coordinates (before any scrolling).
    Bounds bounds(LayoutNodeId node) const { return m_nodes[node].bounds; }
    // The extent of the children's margin boxes and the padding, from the node's origin: what a
    // scroll container scrolls over.
    Size content_size(LayoutNodeId node) const { return m_nodes[node].content; }
    // A child of a scroll container outside its viewport: nothing inside it was laid out.
    bool culled(LayoutNodeId node) const { return m_nodes[node].culled; }
    std::size_t size() const { return m_nodes.size(); }

private:
    struct Node {
        const Style* style = nullptr;
        std::vector<LayoutNodeId> children;
        MeasureFunction measure;
        std::optional<Point> scroll_offset;
        bool culled = false;
        Bounds bounds;
        Size content;
        // One cached size computation per node and pass.
        struct CacheEntry {
            std::optional<float> w, h;
            AvailableSpace::Kind kind;
            float avail;
            Size result;
        };
        std::vector<CacheEntry> cache;
    };
    struct Resolved;
    Size node_size(LayoutNodeId id, std::optional<float> width, std::optional<float> height, AvailableSpace avail,
                   std::optional<float> parent_w, std::optional<float> parent_h);
    Size layout_node(LayoutNodeId id, std::optional<float> width, std::optional<float> height, AvailableSpace avail,
                     std::optional<float> parent_w, std::optional<float> parent_h, bool perform);
    void place(LayoutNodeId id, Point origin);

    std::vector<Node> m_nodes;
    float m_rem = kRemSize;
};

}  // namespace tesk::ui
