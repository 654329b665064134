/*
 * Lays out a tree of boxes as single-line flex rows and columns, with absolutely positioned
 * children and culling in scroll containers. The caller builds the tree from nodes, children,
 * measure functions and scroll offsets, then runs one of the compute calls. Each drops the cached
 * sizes, settles the root's size and runs layout_node with perform set, which sizes children
 * through the cached node_size, places them relative to their parent and recurses. A last walk by
 * place makes the origins absolute. Nodes point at their styles, so those must outlive the
 * computation.
 */
#include "ui/layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tesk::ui {

namespace {

using Opt = std::optional<float>;

// The lower bound is applied last and so wins when the two conflict, as in CSS: 50 with a minimum
// of 80 and a maximum of 60 gives 80.
float clampf(float v, Opt lo, Opt hi) {
    if (hi) v = std::min(v, *hi);
    if (lo) v = std::max(v, *lo);
    return v;
}

// An unknown size stays unknown; a known one stops at zero when padding and border are larger than
// the box.
Opt minus(Opt v, float d) {
    if (!v) return std::nullopt;
    return std::max(0.0f, *v - d);
}

// The resolved edges of one node. pb_x and pb_y are the difference between the border box, in
// which sizes are stated here, and the content box; margins lie outside both.
struct Box {
    Edges<float> padding;
    Edges<float> border;
    Edges<float> margin;
    float pb_x() const { return padding.left + padding.right + border.left + border.right; }
    float pb_y() const { return padding.top + padding.bottom + border.top + border.bottom; }
};

// All edges resolve against the containing block's width, the vertical ones too, as CSS does for
// percentages. Padding is held at zero or more while margins may be negative, and a length that
// can't be resolved counts as 0.
Box resolve_box(const Style& s, Opt cb_width, float rem) {
    auto r = [&](const Length& l) { return std::max(0.0f, l.resolve(cb_width, rem).value_or(0)); };
    auto m = [&](const Length& l) { return l.resolve(cb_width, rem).value_or(0); };
    return {{r(s.padding.top), r(s.padding.right), r(s.padding.bottom), r(s.padding.left)},
            s.border_widths,
            {m(s.margin.top), m(s.margin.right), m(s.margin.bottom), m(s.margin.left)}};
}

}  // namespace

// Ids are indices into m_nodes, so every id handed out earlier is void after this.
void LayoutEngine::clear() { m_nodes.clear(); }

// Stores the address of the style and not a copy, so the caller must keep the style alive and in
// place until layout is done.
LayoutNodeId LayoutEngine::add_node(const Style& style) {
    m_nodes.push_back(Node{});
    m_nodes.back().style = &style;
    return static_cast<LayoutNodeId>(m_nodes.size() - 1);
}

void LayoutEngine::add_child(LayoutNodeId parent, LayoutNodeId child) { m_nodes[parent].children.push_back(child); }

void LayoutEngine::set_scroll_offset(LayoutNodeId node, Point offset) { m_nodes[node].scroll_offset = offset; }

void LayoutEngine::set_measure(LayoutNodeId node, MeasureFunction measure) { m_nodes[node].measure = std::move(measure); }

void LayoutEngine::compute(LayoutNodeId root, Size available, Point origin, float rem) {
    m_rem = rem;
    // Cached sizes depend on the styles, the rem and the space of the previous run, none of which
    // are part of the cache key.
    for (auto& n : m_nodes) n.cache.clear();
    const Style& s = *m_nodes[root].style;
    Box box = resolve_box(s, available.width, rem);
    Opt w = s.width.resolve(available.width, rem), h = s.height.resolve(available.height, rem);
    // The root fills the viewport unless it says otherwise.
    float rw = clampf(w.value_or(available.width - box.margin.left - box.margin.right),
                      s.min_width.resolve(available.width, rem), s.max_width.resolve(available.width, rem));
    // With 600 available and margins of 10 above and below, a root without a height becomes 580
    // high.
    float rh = clampf(h.value_or(available.height - box.margin.top - box.margin.bottom),
                      s.min_height.resolve(available.height, rem), s.max_height.resolve(available.height, rem));
    layout_node(root, rw, rh, AvailableSpace::definite(rw), available.width, available.height, true);
    // layout_node sets the root's size but not its origin; the margin goes in here and place adds
    // the caller's origin.
    m_nodes[root].bounds.origin = {box.margin.left, box.margin.top};
    place(root, origin);
}

// Sizes the root to its content, with the available width as the limit at which text wraps.
void LayoutEngine::compute_fit(LayoutNodeId root, Size available, Point origin, float rem) {
    compute_sized(root, std::nullopt, std::nullopt, available, origin, rem);
}

// Takes the given sides as they are and measures the missing ones. max_content matters only
// without a width: the content is then measured unwrapped instead of against the available width.
void LayoutEngine::compute_sized(LayoutNodeId root, std::optional<float> width, std::optional<float> height,
                                 Size available, Point origin, float rem, bool max_content) {
    m_rem = rem;
    for (auto& n : m_nodes) n.cache.clear();
    Size sz{width.value_or(0), height.value_or(0)};
    if (!width || !height) {
        AvailableSpace space = width || !max_content ? AvailableSpace::definite(width.value_or(available.width))
                                                     : AvailableSpace::max_content();
        sz = node_size(root, width, height, space, available.width, available.height);
    }
    layout_node(root, sz.width, sz.height, AvailableSpace::definite(sz.width), available.width, available.height, true);
    // place adds to the stored origin, so a value left from an earlier run would shift the whole
    // tree. The root's margin is not applied here, unlike in compute.
    m_nodes[root].bounds.origin = {};
    place(root, origin);
}

// Turns parent-relative origins into absolute ones from the top down. It must run once per layout,
// as a second walk would add the offsets again. A culled node gets its own position, but its
// subtree was not laid out and is left alone.
void LayoutEngine::place(LayoutNodeId id, Point origin) {
    Node& n = m_nodes[id];
    n.bounds.origin = n.bounds.origin + origin;
    if (n.culled) return;
    for (LayoutNodeId c : n.children) place(c, n.bounds.origin);
}

// Sizes a node without placing anything and remembers the answer. A parent asks for the same child
// several times, for its base, minimum and cross size, and without the cache that work would
// multiply at each level of nesting.
Size LayoutEngine::node_size(LayoutNodeId id, Opt width, Opt height, AvailableSpace avail, Opt parent_w, Opt parent_h) {
    Node& n = m_nodes[id];
    for (const auto& e : n.cache)
        if (e.w == width && e.h == height && e.kind == avail.kind && e.avail == avail.value) return e.result;
    Size s = layout_node(id, width, height, avail, parent_w, parent_h, false);
    m_nodes[id].cache.push_back({width, height, avail.kind, avail.value, s});
    return s;
}

// Computes the border-box size of a node whose size may be partly known; with `perform`, also
// positions its children (relative to the node) and fixes their bounds.
Size LayoutEngine::layout_node(LayoutNodeId id, Opt width, Opt height, AvailableSpace avail, Opt parent_w, Opt parent_h,
                               bool perform) {
    const Style& s = *m_nodes[id].style;
    (void)parent_h;
    Box box = resolve_box(s, parent_w, m_rem);
    Opt min_w = s.min_width.resolve(parent_w, m_rem), max_w = s.max_width.resolve(parent_w, m_rem);
    Opt min_h = s.min_height.resolve(parent_h, m_rem), max_h = s.max_height.resolve(parent_h, m_rem);
    // A size passed in by the caller is final and skips the limits here; only one taken from the
    // node's own style is clamped.
    if (!width) {
        if (auto w = s.width.resolve(parent_w, m_rem)) width = clampf(*w, min_w, max_w);
    }
    if (!height) {
        if (auto h = s.height.resolve(parent_h, m_rem)) height = clampf(*h, min_h, max_h);
    }
    // Sizes include padding and border: a width of 100 with padding 10 and border 1 on both sides
    // leaves 78 for the content.
    Opt inner_w = minus(width, box.pb_x()), inner_h = minus(height, box.pb_y());
    AvailableSpace inner_avail = avail;
    if (avail.kind == AvailableSpace::Kind::Definite) inner_avail.value = std::max(0.0f, avail.value - box.pb_x());
    // A known width decides where content wraps, whatever space the parent offered.
    if (inner_w) inner_avail = AvailableSpace::definite(*inner_w);

    // Leaf content (text).
    if (m_nodes[id].measure) {
        // With both sides known the measure function is not called. That is the case in each
        // perform pass, so it can't count on being called with the final size.
        Size content = (width && height) ? Size{*inner_w, *inner_h} : m_nodes[id].measure(inner_w, inner_h, inner_avail);
        Size out{width.value_or(clampf(content.width + box.pb_x(), min_w, max_w)),
                 height.value_or(clampf(content.height + box.pb_y(), min_h, max_h))};
        if (perform) {
            m_nodes[id].bounds.size = out;
            m_nodes[id].content = out;
        }
        return out;
    }

    const bool row = s.flex_direction == FlexDirection::Row;
    const float main_gap = std::max(0.0f, (row ? s.column_gap : s.row_gap).resolve(inner_w, m_rem).value_or(0));
    // One in-flow child while its line is being solved, in main and cross terms so that the same
    // steps serve rows and columns. base is the size before limits, hyp the same after limits, and
    // target the size after growing or shrinking; none of them includes margins.
    struct Item {
        LayoutNodeId id;
        Box box;
        float margin_main = 0, margin_cross = 0;
        float base = 0, hyp = 0, target = 0;
        Opt min_main, max_main, min_cross, max_cross;
        Opt spec_cross;
        float cross = 0;
        bool frozen = false;
        Align align = Align::Stretch;
        bool auto_min = false;
        Opt spec_main, cross_known;
        AvailableSpace child_avail;
    };
    std::vector<Item> items;
    std::vector<LayoutNodeId> absolutes;
    Opt inner_main = row ? inner_w : inner_h;
    Opt inner_cross = row ? inner_h : inner_w;

    for (LayoutNodeId c : m_nodes[id].children) {
        const Style& cs = *m_nodes[c].style;
        // A hidden child takes neither room nor a gap, since it never becomes an item.
        if (cs.display == BoxDisplay::None) {
            if (perform) m_nodes[c].bounds = {};
            continue;
        }
        // Absolute children don't affect the line or the node's own size; they wait for step 7,
        // when that size is final.
        if (cs.position == Position::Absolute) {
            absolutes.push_back(c);
            continue;
        }
        Item it;
        it.id = c;
        it.box = resolve_box(cs, inner_w, m_rem);
        it.margin_main = row ? it.box.margin.left + it.box.margin.right : it.box.margin.top + it.box.margin.bottom;
        it.margin_cross = row ? it.box.margin.top + it.box.margin.bottom : it.box.margin.left + it.box.margin.right;
        Opt spec_w = cs.width.resolve(inner_w, m_rem), spec_h = cs.height.resolve(inner_h, m_rem);
        Opt cmin_w = cs.min_width.resolve(inner_w, m_rem), cmax_w = cs.max_width.resolve(inner_w, m_rem);
        Opt cmin_h = cs.min_height.resolve(inner_h, m_rem), cmax_h = cs.max_height.resolve(inner_h, m_rem);
        Opt spec_main = row ? spec_w : spec_h;
        it.spec_cross = row ? spec_h : spec_w;
        it.min_main = row ? cmin_w : cmin_h;
        it.max_main = row ? cmax_w : cmax_h;
        it.min_cross = row ? cmin_h : cmin_w;
        it.max_cross = row ? cmax_h : cmax_w;
        it.align = cs.align_self.value_or(s.align_items);
        // The cross size known before flexing: specified, or stretched into a definite line.
        Opt cross_known = it.spec_cross;
        if (!cross_known && it.align == Align::Stretch && inner_cross)
            cross_known = clampf(*inner_cross - it.margin_cross, it.min_cross, it.max_cross);
        if (cross_known) cross_known = clampf(*cross_known, it.min_cross, it.max_cross);
        AvailableSpace child_avail = inner_avail;
        // The available space is a width in rows and columns alike, so it is the horizontal
        // margins that come off.
        if (child_avail.kind == AvailableSpace::Kind::Definite)
            child_avail.value = std::max(0.0f, child_avail.value - (row ? it.margin_main : it.margin_cross));
        // Passes the known cross size along, so that text in a stretched column is measured at the
        // width it will really wrap at.
        auto content_main = [&](AvailableSpace a) {
            Size sz = row ? node_size(c, std::nullopt, cross_known, a, inner_w, inner_h)
                          : node_size(c, cross_known, std::nullopt, a, inner_w, inner_h);
            return row ? sz.width : sz.height;
        };
        // 1. Flex base size.
        if (auto basis = cs.flex_basis.resolve(inner_main, m_rem)) it.base = *basis;
        else if (spec_main) it.base = *spec_main;
        // A row asked for its narrowest size sums its items' narrowest sizes, so that text deep
        // inside can still wrap when the row's own parent gives it less room than its content.
        else if (row && inner_avail.kind == AvailableSpace::Kind::MinContent) it.base = content_main(inner_avail);
        else it.base = content_main(row ? AvailableSpace::max_content() : child_avail);
        // Applies to items without a minimum of their own that don't clip their content. Items
        // that can't shrink are left out because they never go below hyp.
        it.auto_min = !it.min_main && (row ? cs.overflow_x : cs.overflow_y) == Overflow::Visible && cs.flex_shrink > 0;
        it.spec_main = spec_main;
        it.child_avail = child_avail;
        it.cross_known = cross_known;
        it.hyp = clampf(it.base, it.min_main, it.max_main);
        items.push_back(it);
    }

    const float gaps = items.size() > 1 ? main_gap * static_cast<float>(items.size() - 1) : 0;
    float sum_hyp = gaps;
    for (const auto& it : items) sum_hyp += it.hyp + it.margin_main;

    // 3. The line's main size.
    float line_main;
    if (inner_main) {
        line_main = *inner_main;
    } else {
        line_main = sum_hyp;
        // Only a row is capped, because the available space is a width; a column without a height
        // takes the height of its content.
        if (row && inner_avail.kind == AvailableSpace::Kind::Definite) line_main = std::min(line_main, inner_avail.value);
        float pb = row ? box.pb_x() : box.pb_y();
        // The limits are border-box sizes, so padding and border are added before clamping and
        // taken off after. Content of 50 with 20 of padding and a maximum of 60 gives 60 outside
        // and a line of 40.
        line_main = clampf(line_main + pb, row ? min_w : min_h, row ? max_w : max_h) - pb;
        line_main = std::max(0.0f, line_main);
    }

    // 2. CSS's automatic minimum size matters only when the line has to shrink.
    if (line_main < sum_hyp) {
        for (auto& it : items) {
            if (!it.auto_min) continue;
            Size sz = row ? node_size(it.id, std::nullopt, it.cross_known, AvailableSpace::min_content(), inner_w, inner_h)
                          : node_size(it.id, it.cross_known, std::nullopt, it.child_avail, inner_w, inner_h);
            float content_min = row ? sz.width : sz.height;
            // A specified size may lower the content minimum but not raise it: with a content
            // minimum of 40, a width of 100 gives 40 and a width of 30 gives 30.
            it.min_main = it.spec_main ? std::min(*it.spec_main, content_min) : content_min;
            if (it.max_main) it.min_main = std::min(*it.min_main, *it.max_main);
            float hyp = clampf(it.base, it.min_main, it.max_main);
            // Keeps the sum in step with the raised sizes, as the choice between growing and
            // shrinking below depends on it.
            sum_hyp += hyp - it.hyp;
            it.hyp = hyp;
        }
    }

    // 4. Resolve the flexible lengths (CSS's freezing loop).
    {
        // The direction is chosen once from the clamped sizes and holds for all rounds, even if
        // freezing items changes the free space.
        bool growing = line_main > sum_hyp;
        for (auto& it : items) {
            const Style& cs = *m_nodes[it.id].style;
            float factor = growing ? cs.flex_grow : cs.flex_shrink;
            it.target = it.hyp;
            // An item stays at hyp if it has no factor, or if its limit already moved it against
            // the direction of flexing, such as a maximum below its base while the line grows.
            it.frozen = factor <= 0 || (growing && it.base > it.hyp) || (!growing && it.base < it.hyp);
        }
        // Each round shares out the free space afresh from the bases, then freezes the items that
        // hit a limit. Two items with base 0 and grow 1 in a line of 200, the first with a maximum
        // of 60, get 100 each; the first is cut to 60 and frozen, and the next round gives the
        // second 140. Items still loose after the last round keep their latest target.
        for (int round = 0; round < 64; ++round) {
            float used = gaps, factors = 0;
            bool any = false;
            for (const auto& it : items) {
                used += it.margin_main + (it.frozen ? it.target : it.base);
                if (!it.frozen) {
                    any = true;
                    const Style& cs = *m_nodes[it.id].style;
                    factors += growing ? cs.flex_grow : cs.flex_shrink;
                }
            }
            if (!any) break;
            float free = line_main - used;
            // Factors that sum to less than 1 take only that share: a single item with grow 0.5
            // and 100 free gains 50.
            if (factors < 1) free *= factors;
            // Shrinking is weighted by base size, so large items give up more. Bases of 200 and
            // 100 with shrink 1 and 60 too much lose 40 and 20.
            float scaled_sum = 0;
            for (const auto& it : items)
                if (!it.frozen) scaled_sum += m_nodes[it.id].style->flex_shrink * it.base;
            float violation = 0;
            for (auto& it : items) {
                if (it.frozen) continue;
                const Style& cs = *m_nodes[it.id].style;
                float t = it.base;
                if (growing && factors > 0) t += free * cs.flex_grow / factors;
                else if (!growing && scaled_sum > 0) t += free * cs.flex_shrink * it.base / scaled_sum;
                float clamped = clampf(t, it.min_main, it.max_main);
                clamped = std::max(clamped, 0.0f);
                violation += clamped - t;
                it.target = clamped;
            }
            for (auto& it : items) {
                if (it.frozen) continue;
                float unclamped_min = it.min_main.value_or(0);
                // The sign of the total tells which limits count. If clamping added size overall,
                // the items at their minimum freeze; if it removed size, those at their maximum
                // do; at zero the targets add up and all are done.
                if (violation == 0) it.frozen = true;
                else if (violation > 0 && it.target <= std::max(unclamped_min, 0.0f)) it.frozen = true;
                else if (violation < 0 && it.max_main && it.target >= *it.max_main) it.frozen = true;
            }
        }
    }

    // 5. Cross sizes.
    float max_cross = 0;
    for (auto& it : items) {
        if (it.spec_cross) {
            it.cross = clampf(*it.spec_cross, it.min_cross, it.max_cross);
        } else if (it.align == Align::Stretch && inner_cross) {
            it.cross = clampf(*inner_cross - it.margin_cross, it.min_cross, it.max_cross);
        } else {
            // Needs the flexed main size, which is why this step follows step 4: the height of
            // wrapped text depends on the width it was given.
            Size sz = row ? node_size(it.id, it.target, std::nullopt, AvailableSpace::definite(it.target), inner_w, inner_h)
                          : node_size(it.id, std::nullopt, it.target,
                                      inner_w ? AvailableSpace::definite(std::max(0.0f, *inner_w - it.margin_cross))
                                              : inner_avail,
                                      inner_w, inner_h);
            it.cross = clampf(row ? sz.height : sz.width, it.min_cross, it.max_cross);
        }
        max_cross = std::max(max_cross, it.cross + it.margin_cross);
    }
    float line_cross;
    if (inner_cross) {
        line_cross = *inner_cross;
    } else {
        float pb = row ? box.pb_y() : box.pb_x();
        line_cross = std::max(0.0f, clampf(max_cross + pb, row ? min_h : min_w, row ? max_h : max_w) - pb);
        // Stretching had to wait for the line's cross size. In a row with items 20 and 50 high,
        // the line is 50 and the first item now becomes 50 too.
        for (auto& it : items)
            if (!it.spec_cross && it.align == Align::Stretch)
                it.cross = clampf(line_cross - it.margin_cross, it.min_cross, it.max_cross);
    }

    Size out = row ? Size{line_main + box.pb_x(), line_cross + box.pb_y()}
                   : Size{line_cross + box.pb_x(), line_main + box.pb_y()};
    if (width) out.width = *width;
    if (height) out.height = *height;
    // Sizing calls end here without having touched any bounds; from here on results are written to
    // the nodes.
    if (!perform) return out;

    // 6. Positions: justify on the main axis, align on the cross axis.
    Node& self = m_nodes[id];
    self.bounds.size = out;
    float used = gaps;
    for (const auto& it : items) used += it.target + it.margin_main;
    // Negative when the items overflow the line. Center and End then begin before the content
    // edge, while SpaceBetween keeps the plain gap and acts like Start.
    float free = line_main - used;
    float main_pos = row ? box.padding.left + box.border.left : box.padding.top + box.border.top;
    float between = main_gap;
    switch (s.justify_content) {
        case Justify::Start:
            break;
        case Justify::Center:
            main_pos += free / 2;
            break;
        case Justify::End:
            main_pos += free;
            break;
        case Justify::SpaceBetween:
            if (free > 0 && items.size() > 1) between += free / static_cast<float>(items.size() - 1);
            break;
    }
    float cross_start = row ? box.padding.top + box.border.top : box.padding.left + box.border.left;
    float content_main_end = 0, content_cross_end = 0;
    for (auto& it : items) {
        float lead_main = row ? it.box.margin.left : it.box.margin.top;
        float lead_cross = row ? it.box.margin.top : it.box.margin.left;
        // Margins are already taken off, so Center splits only what is left around the item's
        // outer box.
        float cross_free = line_cross - it.cross - it.margin_cross;
        float cross_pos = cross_start + lead_cross;
        if (it.align == Align::Center) cross_pos += cross_free / 2;
        else if (it.align == Align::End) cross_pos += cross_free;
        float w = row ? it.target : it.cross, h = row ? it.cross : it.target;
        Node& child = m_nodes[it.id];
        child.bounds.size = {w, h};
        // Relative to this node's border box, since main_pos and cross_pos already include its
        // border and padding; place adds the rest.
        child.bounds.origin = row ? Point{main_pos + lead_main, cross_pos} : Point{cross_pos, main_pos + lead_main};
        content_main_end = std::max(content_main_end, main_pos + lead_main + it.target + (row ? it.box.margin.right : it.box.margin.bottom));
        content_cross_end = std::max(content_cross_end, cross_pos + it.cross + (row ? it.box.margin.bottom : it.box.margin.right));
        main_pos += lead_main + it.target + (row ? it.box.margin.right : it.box.margin.bottom) + between;
    }
    // A scroll container lays out only the children that show in its viewport at its offset;
    // the others keep their place and size, so the scrolled extent stays the same.
    std::optional<Bounds> visible;
    if (m_nodes[id].scroll_offset) {
        float end_main = row ? box.padding.right + box.border.right : box.padding.bottom + box.border.bottom;
        float end_cross = row ? box.padding.bottom + box.border.bottom : box.padding.right + box.border.right;
        Size extent = row ? Size{content_main_end + end_main, content_cross_end + end_cross}
                          : Size{content_cross_end + end_cross, content_main_end + end_main};
        // The offset is limited to the current extent, so content that became shorter doesn't
        // leave a viewport past its end in which all children would be culled.
        Size max_offset{std::max(0.0f, extent.width - out.width), std::max(0.0f, extent.height - out.height)};
        Point offset = clamp_scroll_offset(*m_nodes[id].scroll_offset, max_offset);
        // Offsets turn negative as content moves up or left: at y = -100 a container 200 high
        // shows the stretch from 100 to 300.
        visible = Bounds{{-offset.x, -offset.y}, out};
    }
    for (auto& it : items) {
        Node& child = m_nodes[it.id];
        Bounds placed = child.bounds;
        // Touching an edge doesn't count as showing. The flag is written on every pass, so a child
        // that comes back into view is laid out again.
        child.culled = visible && !(placed.origin.x < visible->right() && placed.right() > visible->origin.x &&
                                    placed.origin.y < visible->bottom() && placed.bottom() > visible->origin.y);
        if (child.culled) continue;
        // The second visit to the child, now with both sides fixed, places its own children.
        layout_node(it.id, placed.size.width, placed.size.height, AvailableSpace::definite(placed.size.width), inner_w,
                    inner_h, true);
        m_nodes[it.id].bounds = placed;
    }

    // 7. Absolutely positioned children, against the padding box.
    float pad_w = out.width - box.border.left - box.border.right;
    float pad_h = out.height - box.border.top - box.border.bottom;
    for (LayoutNodeId c : absolutes) {
        const Style& cs = *m_nodes[c].style;
        Box cb = resolve_box(cs, pad_w, m_rem);
        Opt l = cs.inset.left.resolve(pad_w, m_rem), r = cs.inset.right.resolve(pad_w, m_rem);
        Opt t = cs.inset.top.resolve(pad_h, m_rem), b = cs.inset.bottom.resolve(pad_h, m_rem);
        Opt cmin_w = cs.min_width.resolve(pad_w, m_rem), cmax_w = cs.max_width.resolve(pad_w, m_rem);
        Opt cmin_h = cs.min_height.resolve(pad_h, m_rem), cmax_h = cs.max_height.resolve(pad_h, m_rem);
        Opt w = cs.width.resolve(pad_w, m_rem), h = cs.height.resolve(pad_h, m_rem);
        // Opposite insets fix a missing size: 200 wide with left 10, right 30 and no margins gives
        // 160. A width in the style takes precedence.
        if (!w && l && r) w = std::max(0.0f, pad_w - *l - *r - cb.margin.left - cb.margin.right);
        if (!h && t && b) h = std::max(0.0f, pad_h - *t - *b - cb.margin.top - cb.margin.bottom);
        if (w) w = clampf(*w, cmin_w, cmax_w);
        if (h) h = clampf(*h, cmin_h, cmax_h);
        float avail_w = std::max(0.0f, pad_w - l.value_or(0) - r.value_or(0) - cb.margin.left - cb.margin.right);
        // A side still unknown is sized to the content, within the width that the insets and
        // margins leave.
        Size sz = node_size(c, w, h, AvailableSpace::definite(w.value_or(avail_w)), pad_w, pad_h);
        float fw = w.value_or(sz.width), fh = h.value_or(sz.height);
        layout_node(c, fw, fh, AvailableSpace::definite(fw), pad_w, pad_h, true);
        Node& child = m_nodes[c];
        child.bounds.size = {fw, fh};
        // The left inset wins over the right one, and with neither the child starts at the content
        // edge. With an outer width of 200, border 1, right 10 and a child 50 wide, x is 139.
        float x = l ? box.border.left + *l + cb.margin.left
                    : r ? out.width - box.border.right - *r - cb.margin.right - fw
                        : box.border.left + box.padding.left + cb.margin.left;
        float y = t ? box.border.top + *t + cb.margin.top
                    : b ? out.height - box.border.bottom - *b - cb.margin.bottom - fh
                        : box.border.top + box.padding.top + cb.margin.top;
        child.bounds.origin = {x, y};
    }

    // The scrollable extent: children plus the trailing padding.
    float end_pad_main = row ? box.padding.right + box.border.right : box.padding.bottom + box.border.bottom;
    float end_pad_cross = row ? box.padding.bottom + box.border.bottom : box.padding.right + box.border.right;
    Size content = row ? Size{content_main_end + end_pad_main, content_cross_end + end_pad_cross}
                       : Size{content_cross_end + end_pad_cross, content_main_end + end_pad_main};
    // Never smaller than the box, so content minus size gives a scroll range of zero or more.
    // Absolute children don't add to it.
    self.content = {std::max(content.width, out.width), std::max(content.height, out.height)};
    return out;
}

}  // namespace tesk::ui
