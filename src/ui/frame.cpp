// The frame pipeline of a window: render the root view, lay the tree out (the main tree, then
// the rows of lists, deferred overlays and anchored boxes as their own layout
// roots), then prepaint and paint it into the scene, registering hitboxes and listeners for dispatch.
#include "ui/window.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "ui/app.hpp"
#include "ui/window_state.hpp"

namespace tesk::ui {

namespace {
// A list with a viewport of its own (a list in flow scrolls with its parent).
bool is_list(const ElementNode& n) { return n.kind == NodeKind::List && !n.in_flow; }
}  // namespace

// Mixes a parent's key with one part, an id hash or a child index, into the key of an element. The
// two arguments are not interchangeable, so the same index under two parents gives different keys.
// The arithmetic is unsigned and wraps by design. Keys must come out equal in successive frames
// for the same place in the tree, as anonymous scroll state is looked up by them.
std::uint64_t combine_key(std::uint64_t parent, std::uint64_t part) {
    std::uint64_t h = parent ^ (part + 0x9e3779b97f4a7c15ull + (parent << 6) + (parent >> 2));
    return h * 0xff51afd7ed558ccdull;
}

// Works on one frame: layout_frame must run before paint_frame, which reads the viewport and the
// computed bounds it left behind. Nested layout roots are queued while a tree is built and laid
// out after it; deferred overlays are queued while the tree is painted and painted after it.
class FramePainter {
public:
    // Dereferences the window's internals and its next frame, so render_pass creates that frame,
    // with its root element, before it constructs the painter.
    FramePainter(Window& w) : m_w(w), m_in(*w.m_internal), m_frame(*w.m_next), m_app(w.m_app) {}

    // ---- Layout ----

    // What a list in flow is seen through: the nearest scroll container with the offset it was
    // laid out at, else the window (in the main tree) or nothing known (a layout root of its own,
    // or a container whose offset is not known before layout).
    struct ViewScope {
        // With a null scroller and `window` false nothing is known about the view, and flow_rows
        // then lays out all the rows.
        const ElementNode* scroller = nullptr;
        Point offset;
        bool window = false;
    };

    // A layout root waiting for its turn. `gid` is the id path with the node's own id already in
    // it; `scope` is filled in for lists in flow and left empty for the others.
    struct SubRoot {
        ElementNode* node;
        GlobalElementId gid;
        ViewScope scope;
    };

    // Builds and computes the main tree first, then drains the queue of nested roots, because
    // those take their position and width from the bounds the main tree gave to their
    // placeholders.
    void layout_frame(Size viewport) {
        m_viewport = viewport;
        ElementNode& root = m_frame.root.node();
        TextStyle base;
        std::vector<SubRoot> work;
        LayoutEngine& e = m_in.engine();
        GlobalElementId path;
        // The main tree is the one root that starts with the window as its view; nested roots
        // start with an empty scope, since their position is not settled while they are built.
        m_scopes.push_back({nullptr, {}, true});
        auto id = build(root, base, e, work, path);
        m_scopes.pop_back();
        e.compute(id, viewport, {}, kRemSize);
        // Must come before drain: lists and overlays read computed.bounds, which this copies out
        // of the engine.
        write_back(root, e);
        drain(work);
        // Kept to the end of the frame, like every laid-out element.
        for (auto& [node, samples] : m_row_samples)
            for (auto& sample : samples) m_frame.extra.push_back(std::move(sample.element));
        // The entries are keyed by node address and their elements were just moved into the frame,
        // so none may be found again.
        m_row_samples.clear();
    }

    // Adds a layout node for the element and, for boxes, for its children. Rows of lists and the
    // contents of overlays are not built here but queued in `work`. The id path and the scope
    // stack are pushed and popped in step, so callers get both back as they were; m_scopes must
    // hold an entry on entry, as a list in flow reads the top one.
    LayoutNodeId build(ElementNode& n, const TextStyle& parent_text, LayoutEngine& e, std::vector<SubRoot>& work,
                       GlobalElementId& path) {
        // The inherited style is refined before anything else, because the children below and the
        // measure callbacks read the result.
        n.computed.text = parent_text;
        n.computed.text.refine(n.style.text);
        if (n.id) path.path.push_back(*n.id);
        LayoutNodeId id;
        switch (n.kind) {
            case NodeKind::Deferred:
            case NodeKind::Anchored:
                // The placeholder takes no room, so the siblings lie as if the overlay were not
                // there, yet it still gets an origin, which is where an overlay without an anchor
                // point is put.
                id = e.add_node(zero_style());
                work.push_back({&n, path, {}});
                break;
            case NodeKind::List: {
                id = e.add_node(n.style);
                // No measure callback here: a list with its own viewport does not report the
                // height of its rows to the layout, and its content scrolls inside whatever box it
                // gets.
                if (!n.in_flow) {
                    work.push_back({&n, path, {}});
                    break;
                }
                // write_back stops at a culled ancestor and does not visit what is below it. A
                // list down there keeps this flag, and layout_list then builds no rows for it.
                n.computed.culled = true;  // until the layout reaches it
                work.push_back({&n, path, m_scopes.back()});
                // Lets the layout size the list from one sample row per kind instead of building
                // every row. The path is captured by value because `path` goes on changing while
                // the rest of the tree is built.
                e.set_measure(id, [this, &n, gid = path](std::optional<float> kw, std::optional<float>,
                                                         AvailableSpace a) {
                    const KindSizes sizes = measure_kinds(n, gid, kw, a);
                    return Size{sizes.width, static_cast<float>(n.row_kinds->total_height(sizes.heights))};
                });
                break;
            }
            case NodeKind::Text: {
                id = e.add_node(n.style);
                e.set_measure(id, [this, &n](std::optional<float> kw, std::optional<float>, AvailableSpace a) {
                    return measure_text(n, kw, a);
                });
                break;
            }
            default: {
                id = e.add_node(n.style);
                // A scroll container with a known offset lays out only what shows.
                const bool scrolls = n.kind == NodeKind::Div &&
                                     (n.style.overflow_x == Overflow::Scroll || n.style.overflow_y == Overflow::Scroll);
                // Stays empty for a scroll container with neither handle nor id: its state is
                // found by paint key, which does not exist before painting. Lists inside it then
                // get an empty scope and lay out all their rows.
                std::optional<Point> offset;
                if (scrolls) {
                    if (n.scroll_handle) offset = n.scroll_handle->offset();
                    else if (n.id) offset = m_w.scroll_state_for(GlobalElementId{path}).offset();
                    // Pushed even when the offset is unknown, so that a list inside does not take
                    // an outer container or the window for its view.
                    m_scopes.push_back(offset ? ViewScope{&n, *offset, false} : ViewScope{});
                }
                for (auto& c : n.children) e.add_child(id, build(c.node(), n.computed.text, e, work, path));
                if (scrolls) m_scopes.pop_back();
                if (offset) e.set_scroll_offset(id, *offset);
                break;
            }
        }
        // The node id belongs to the engine the tree was built in, so bounds have to be read from
        // that same engine.
        n.computed.layout_node = id;
        if (n.id) path.path.pop_back();
        return id;
    }

    // The style of overlay placeholders: no width, no height and no shrinking. Built once on first
    // use and shared by them.
    static const Style& zero_style() {
        static const Style s = [] {
            Style z;
            z.width = px(0);
            z.height = px(0);
            z.flex_shrink = 0;
            return z;
        }();
        return s;
    }

    // Copies the results from the engine into the elements. It goes down through boxes and
    // canvases only, since rows and overlay contents belong to roots of their own. Below a culled
    // node nothing is written, so bounds there must not be relied on; paint_node is not called for
    // culled children either.
    void write_back(ElementNode& n, LayoutEngine& e) {
        n.computed.bounds = e.bounds(n.computed.layout_node);
        n.computed.content = e.content_size(n.computed.layout_node);
        n.computed.culled = e.culled(n.computed.layout_node);
        if (n.computed.culled) return;
        if (n.kind == NodeKind::Div || n.kind == NodeKind::Canvas)
            for (auto& c : n.children) write_back(c.node(), e);
    }

    // Lays out a subtree as its own root and processes what it contains in turn.
    void layout_subtree(ElementNode& n, const TextStyle& inherited, std::optional<float> width,
                        std::optional<float> height, Point origin, GlobalElementId path, bool max_content = false) {
        std::vector<SubRoot> work;
        LayoutEngine& e = m_in.engine();
        // Inside a root of its own, a list in flow knows its view only if a scroll container with
        // a known offset lies between them.
        m_scopes.emplace_back();
        auto id = build(n, inherited, e, work, path);
        m_scopes.pop_back();
        e.compute_sized(id, width, height, m_viewport, origin, kRemSize, max_content);
        // The bounds are copied out before drain, which asks for engines for the roots nested in
        // this one.
        write_back(n, e);
        drain(work);
    }

    // Lays out the queued roots in the order they were found. Each handler builds with a queue of
    // its own and drains it in turn, so this vector does not grow during the loop and nesting is
    // handled by recursion.
    void drain(std::vector<SubRoot>& work) {
        for (std::size_t i = 0; i < work.size(); ++i) {
            // A copy, because the path may be shortened below.
            SubRoot s = work[i];
            ElementNode& n = *s.node;
            if (n.kind == NodeKind::List) {
                layout_list(n, s);
            } else if (n.kind == NodeKind::Deferred) {
                layout_deferred(n, s.gid);
            } else {
                // For a box "menu" under "root" the queued path is root/menu. Without this pop,
                // build would make it root/menu/menu, and scroll state would be looked up under
                // the wrong id. Lists and deferred elements keep their own id, as there it is
                // their rows or child that get built.
                if (n.id && !s.gid.path.empty()) s.gid.path.pop_back();  // build adds it again
                layout_anchored(n, n.computed.text, s.gid);
            }
        }
    }

    // Puts the overlay at the origin of its placeholder. An anchored child with a point of its own
    // keeps it; one without takes the placeholder's origin. The child's id is not yet in `gid`, so
    // the path is passed on unchanged.
    void layout_deferred(ElementNode& n, const GlobalElementId& gid) {
        if (n.children.empty()) return;
        ElementNode& child = n.children.front().node();
        Point at = n.computed.bounds.origin;
        if (child.kind == NodeKind::Anchored) {
            if (!child.anchor) child.anchor = at;
            layout_anchored(child, n.computed.text, gid);
            return;
        }
        layout_subtree(child, n.computed.text, std::nullopt, std::nullopt, at, gid);
    }

    // Lays the box out at its content size at its point, moved inside the window when it sticks out.
    void layout_anchored(ElementNode& n, const TextStyle& inherited, GlobalElementId gid) {
        Point at = n.anchor.value_or(n.computed.bounds.origin);
        std::vector<SubRoot> work;
        LayoutEngine& e = m_in.engine();
        // As a Div the node takes the ordinary branch of build. Left as Anchored it would be
        // queued again, and drain would come back here without end. The kind is restored right
        // after, since painting records it.
        n.kind = NodeKind::Div;
        m_scopes.emplace_back();
        auto id = build(n, inherited, e, work, gid);
        m_scopes.pop_back();
        n.kind = NodeKind::Anchored;
        e.compute_fit(id, m_viewport, at, kRemSize);
        Bounds b = e.bounds(id);
        Point fitted = at;
        // With a window 800 wide, a box 200 wide at x = 700 ends at 900 and moves to x = 600. A
        // box wider than the window starts at 0, so its left edge stays in view.
        if (b.right() > m_viewport.width) fitted.x = std::max(0.0f, m_viewport.width - b.size.width);
        if (b.bottom() > m_viewport.height) fitted.y = std::max(0.0f, m_viewport.height - b.size.height);
        // The bounds of the contents include the origin, so a moved box is computed again at the
        // new point; a box that already fits skips this second pass.
        if (!(fitted == at)) e.compute_fit(id, m_viewport, fitted, kRemSize);
        write_back_children(n, e);
        drain(work);
    }

    // For the anchored box itself, whose restored kind would make write_back stop without reaching
    // the children.
    void write_back_children(ElementNode& n, LayoutEngine& e) {
        n.computed.bounds = e.bounds(n.computed.layout_node);
        n.computed.content = e.content_size(n.computed.layout_node);
        for (auto& c : n.children) write_back(c.node(), e);
    }

    // A list: the kinds' heights from their first rows, the rows in view, and only those rows
    // built and laid out, each where the rows before it end.
    void layout_list(ElementNode& n, const SubRoot& s) {
        // Rows are built anew for each layout; `first_item` is reset too, so that an early return
        // leaves an empty list and not an old range.
        n.children.clear();
        n.first_item = 0;
        const RowKinds& rows = *n.row_kinds;
        const Bounds b = n.computed.bounds;
        std::optional<ScrollHandle> handle;
        // Only a list with its own viewport has scroll state; a list in flow is moved by the
        // container around it.
        if (!n.in_flow) {
            handle = n.scroll_handle ? *n.scroll_handle : m_w.scroll_state_for(s.gid);
            auto& st = handle->state();
            st.viewport = b;
            st.item_count = rows.size();
            // Zero means there is no common row height. scrolled_rows sets it again when the list
            // has a single kind.
            st.item_height = 0;
        }
        // Nothing to show: extent and offset are reset so that no old scroll position survives an
        // empty list. `pending_item` is left alone, so a request to show an item waits for a frame
        // that has rows.
        if (rows.size() == 0 || !n.render_items || (n.in_flow && n.computed.culled)) {
            if (handle) {
                auto& st = handle->state();
                st.max_offset = {};
                st.content = b.size;
                st.offset = {};
            }
            return;
        }
        // The width is settled now, so the samples are measured at it. If the main layout already
        // asked for this width and available space, the stored sizes are used.
        const std::vector<float> heights =
            measure_kinds(n, s.gid, b.size.width, AvailableSpace::definite(b.size.width)).heights;
        // scrolled_rows takes this by reference and may widen it; the rows are then laid out as
        // wide as the content, not just the viewport.
        float content_w = b.size.width;
        const RowRange range =
            handle ? scrolled_rows(n, s.gid, handle->state(), heights, content_w) : flow_rows(n, s.scope, heights);
        // paint_node derives the keys of the rows from this number.
        n.first_item = range.start;
        if (range.start == range.end) return;
        std::vector<Element> built = n.render_items(range.start, range.end, m_w, m_app);
        // The renderer may return fewer or more rows than it was asked for; the extra ones are
        // ignored.
        for (std::size_t k = 0; k < built.size() && range.start + k < rows.size(); ++k) {
            if (!built[k]) continue;
            const std::size_t row = range.start + k;
            // In unscrolled coordinates: the scroll offset is added when painting, so layout
            // positions do not depend on it.
            const Point origin{b.origin.x, b.origin.y + static_cast<float>(rows.top(row, heights))};
            // Each row gets the height of its kind's first row, whatever its own content would
            // need. The row positions are summed from these same heights, so rows neither overlap
            // nor leave gaps.
            layout_subtree(built[k].node(), n.computed.text, content_w, heights[rows.kind(row)], origin, s.gid);
            n.children.push_back(std::move(built[k]));
        }
    }

    // The rows of a list in flow that show through its scroll container (or the window); all of
    // them when neither is known.
    RowRange flow_rows(const ElementNode& n, const ViewScope& scope, const std::vector<float>& heights) const {
        const RowKinds& rows = *n.row_kinds;
        // Written as a negated comparison so that a total that is not a number ends here as well.
        if (!(rows.total_height(heights) > 0)) return {};
        const float list_top = n.computed.bounds.origin.y;
        if (const ElementNode* c = scope.scroller) {
            const Bounds viewport = c->computed.bounds;
            // How far the container can scroll at this frame's content size. The stored offset may
            // date from longer content, so it is clamped just below, as scroll_offset will do when
            // painting.
            const Size max{std::max(0.0f, c->computed.content.width - viewport.size.width),
                           std::max(0.0f, c->computed.content.height - viewport.size.height)};
            // Offsets are negative once scrolled. With the container at y = 100 and an offset of
            // -250 the view starts at layout position 350; for a list whose top is at 120 that is
            // 230 into the list.
            const float top = viewport.origin.y - clamp_scroll_offset(scope.offset, max).y;
            return rows.visible_range(heights, static_cast<double>(top) - list_top, viewport.size.height,
                                      kFlowListOverscan);
        }
        // Outside any scroll container the view starts at window position 0, which is -list_top
        // measured from the top of the list.
        if (scope.window) return rows.visible_range(heights, -list_top, m_viewport.height, kFlowListOverscan);
        return {0, rows.size()};
    }

    // A scrolling list's extent and offset from this frame's row heights (the content as wide as
    // its sizing item, if it has one), and the rows in its viewport at that offset.
    RowRange scrolled_rows(ElementNode& n, const GlobalElementId& gid, ScrollHandle::State& st,
                           const std::vector<float>& heights, float& content_w) {
        const RowKinds& rows = *n.row_kinds;
        const Bounds b = n.computed.bounds;
        // Published only when it holds for every row, that is, with one kind.
        if (rows.kind_count() == 1) st.item_height = heights[0];
        // The index comes from the element and may lie past the end of a list that has shrunk; it
        // is then ignored. Otherwise that row is laid out once without a width, at its natural
        // size, and can only widen the content.
        if (n.horizontal_sizing_item && *n.horizontal_sizing_item < rows.size()) {
            const std::size_t i = *n.horizontal_sizing_item;
            std::vector<Element> sizing = n.render_items(i, i + 1, m_w, m_app);
            if (!sizing.empty() && sizing.front()) {
                layout_subtree(sizing.front().node(), n.computed.text, std::nullopt, heights[rows.kind(i)], b.origin,
                               gid, true);
                content_w = std::max(content_w, sizing.front().node().computed.bounds.size.width);
                m_frame.extra.push_back(std::move(sizing.front()));
            }
        }
        const auto content_h = static_cast<float>(rows.total_height(heights));
        st.content = {content_w, content_h};
        // Content 1000 high in a viewport 300 high can scroll by 700; content that fits gives 0.
        st.max_offset = {std::max(0.0f, content_w - b.size.width), std::max(0.0f, content_h - b.size.height)};
        if (st.pending_item) {
            // The subtraction cannot wrap, because layout_list returns early for an empty list. A
            // request past the end goes to the last row.
            const std::size_t i = std::min(*st.pending_item, rows.size() - 1);
            // Centres the row. With rows 20 high and a viewport of 200, row 50 gives 1000 + 10 -
            // 100 = 910, so the offset is -910. Row 2 gives 40 + 10 - 100 = -50, an offset of +50,
            // which the clamp below has to bring back into range.
            st.offset.y =
                -static_cast<float>(rows.top(i, heights) + heights[rows.kind(i)] / 2.0 - b.size.height / 2.0);
            // Done once; later frames leave the user free to scroll away.
            st.pending_item.reset();
        }
        st.offset = clamp_scroll_offset(st.offset, st.max_offset);
        return rows.visible_range(heights, -st.offset.y, b.size.height);
    }

    // The border-box height of the first row of each kind at the given width (its own width when
    // none is given), and the widest of them; measured once per width and frame.
    struct KindSizes {
        float width = 0;
        // Indexed by kind; a kind without rows or without a usable sample stays at 0.
        std::vector<float> heights;
    };
    // Called both from the layout's measure callback and from layout_list, with the row samples
    // shared between the two, so a kind's first row is rendered once per frame however often its
    // size is asked for.
    KindSizes measure_kinds(ElementNode& n, const GlobalElementId& gid, std::optional<float> width,
                            AvailableSpace a) {
        const RowKinds& rows = *n.row_kinds;
        KindSizes sizes{width.value_or(0), std::vector<float>(rows.kind_count(), 0)};
        if (!n.render_items) return sizes;
        // This reference must survive nested calls: measuring a row that holds a list in flow adds
        // another entry to the map. References into an unordered_map stay valid on insertion; a
        // container that moves its elements would not do here.
        std::vector<RowSample>& samples = m_row_samples[&n];
        samples.resize(rows.kind_count());
        bool measured = false;
        for (std::size_t k = 0; k < samples.size(); ++k) {
            const std::optional<std::size_t> first = rows.first_of(k);
            if (!first) continue;
            if (const std::optional<Size> size = measure_row(samples[k], n, *first, gid, width, a)) {
                sizes.heights[k] = size->height;
                // The first measured row replaces the preset width and later ones can only raise
                // it: rows of 120 and 180 give 180.
                sizes.width = measured ? std::max(sizes.width, size->width) : size->width;
                measured = true;
            }
        }
        return sizes;
    }

    // The first row of one kind, built once and kept with the sizes found for it under different
    // constraints.
    struct RowSample {
        Element element;
        // Separate from `element`, so that a renderer that returned nothing is not asked again in
        // the same frame.
        bool built = false;
        struct Measured {
            std::optional<float> width;
            bool max_content = false;
            float available = 0;
            Size size;
        };
        std::vector<Measured> sizes;
    };

    // Returns the size of a sample row, from its stored sizes when the constraints match exactly,
    // else by laying it out. Nothing is returned when the renderer gave no element.
    std::optional<Size> measure_row(RowSample& sample, ElementNode& n, std::size_t row, const GlobalElementId& gid,
                                    std::optional<float> width, AvailableSpace a) {
        if (!sample.built) {
            sample.built = true;
            std::vector<Element> first = n.render_items(row, row + 1, m_w, m_app);
            if (!first.empty()) sample.element = std::move(first.front());
        }
        if (!sample.element) return std::nullopt;
        const bool max_content = !width && a.kind == AvailableSpace::Kind::MaxContent;
        // Minimum and maximum content carry no number, so the window's width stands in for the
        // available one.
        const float available = a.kind == AvailableSpace::Kind::Definite ? a.value : m_viewport.width;
        for (const auto& known : sample.sizes)
            if (known.width == width && known.max_content == max_content && known.available == available)
                return known.size;
        // This queue is not drained: only the size of the row is wanted, and nested roots do not
        // contribute to it beyond their placeholder or measure callback.
        std::vector<SubRoot> work;
        LayoutEngine& e = m_in.engine();
        GlobalElementId path = gid;
        m_scopes.emplace_back();
        auto id = build(sample.element.node(), n.computed.text, e, work, path);
        m_scopes.pop_back();
        e.compute_sized(id, width, std::nullopt, {available, m_viewport.height}, {}, kRemSize, max_content);
        const Size size = e.bounds(id).size;
        sample.sizes.push_back({width, max_content, available, size});
        return size;
    }

    // Answers the layout's question of how large a text is under a given width constraint. It
    // relies on computed.text, which build has set before the callback is registered.
    Size measure_text(ElementNode& n, std::optional<float> known_w, AvailableSpace a) {
        const TextStyle& ts = n.computed.text;
        TextLayouter& tl = m_app.text_layouter();
        Font f = ts.font();
        float lh = ts.resolved_line_height(tl.line_height(f));
        // Truncation wins over wrapping: such a text keeps one line for each line of its source.
        bool wraps = ts.white_space == WhiteSpace::Normal && !ts.truncate;
        TextWrapOptions o;
        o.line_height = lh;
        if (known_w) {
            // The height follows from the number of line breaks alone, so the text need not be
            // shaped here.
            if (ts.truncate) return {*known_w, lh * line_count(n.text)};
            if (wraps) o.wrap_width = *known_w;
            return {*known_w, tl.measure(n.text, f, o).height};
        }
        switch (a.kind) {
            case AvailableSpace::Kind::MinContent: {
                // A wrapping text breaks inside a word that does not fit, so its narrowest width
                // is one character: a long word then wraps inside a box its parent sizes.
                float w = ts.truncate ? tl.shape(kEllipsis, f)->width
                          : wraps     ? tl.widest_character(n.text, f)
                                      : tl.min_content_width(n.text, f, false);
                // The height must belong to the width returned, so the text is wrapped at that
                // same width.
                if (wraps) o.wrap_width = w;
                return {w, tl.measure(n.text, f, o).height};
            }
            case AvailableSpace::Kind::MaxContent:
                return tl.measure(n.text, f, o);
            case AvailableSpace::Kind::Definite: {
                Size max = tl.measure(n.text, f, o);
                // With 300 available, a text 250 wide keeps its size. One 500 wide is cut to 300
                // if it truncates, stays 500 and overflows if it may not wrap, and otherwise takes
                // the width of its wrapped lines, at most 300.
                if (max.width <= a.value) return max;
                if (ts.truncate) return {a.value, max.height};
                if (!wraps) return max;
                o.wrap_width = a.value;
                Size wrapped = tl.measure(n.text, f, o);
                return {std::min(wrapped.width, a.value), wrapped.height};
            }
        }
        return {};
    }

    // An empty text counts as one line, and a trailing line break opens another: "a\n" gives 2.
    static float line_count(const std::string& s) {
        return static_cast<float>(1 + std::count(s.begin(), s.end(), '\n'));
    }

    // ---- Paint ----

    struct DeferredPaint {
        // What must be remembered from the place where the overlay stands in the tree, since the
        // stacks have moved on by the time it is painted. The clip is deliberately not among it:
        // overlays are clipped to the window only.
        ElementNode* node;
        int priority;
        int dispatch_parent;
        Point offset;
        std::vector<ElementId> id_path;
        std::uint64_t key;
        std::size_t order;
    };

    // Sets up the stacks with one bottom entry each, which paint_node relies on when it reads
    // their tops, then paints the main tree and the overlays after it.
    void paint_frame() {
        m_in.painting = true;
        m_frame.scene.layers.emplace_back();
        m_in.layer = 0;
        Bounds window{{0, 0}, m_viewport};
        m_in.clips = {window};
        m_in.offsets = {{0, 0}};
        m_in.id_path.clear();
        // Entry 0 has no element and no parent; elements that listen for keys hang below it by
        // index.
        m_frame.dispatch.push_back({-1, nullptr});
        m_in.dispatch_stack = {0};
        paint_node(m_frame.root.node(), 1);
        // A stable sort, so overlays of equal priority keep the order in which the tree was
        // painted and the later one lies on top.
        std::stable_sort(m_deferred.begin(), m_deferred.end(),
                         [](const DeferredPaint& a, const DeferredPaint& b) { return a.priority < b.priority; });
        // The size is read anew each round because painting an overlay may queue further ones.
        // These are appended after the sort, so they are painted after those already waiting,
        // whatever their priority.
        for (std::size_t i = 0; i < m_deferred.size(); ++i) {
            // A copy: a nested overlay pushed during painting may reallocate the vector.
            DeferredPaint d = m_deferred[i];
            m_frame.scene.layers.emplace_back();
            m_in.layer = m_frame.scene.layers.size() - 1;
            m_in.clips = {window};
            // The offset at the placeholder, so an overlay opened inside a scrolled container
            // follows its content.
            m_in.offsets = {d.offset};
            m_in.id_path = d.id_path;
            // Keys pressed in the overlay still pass through the ancestors of the place that
            // opened it.
            m_in.dispatch_stack = {d.dispatch_parent};
            for (auto& c : d.node->children) paint_node(c.node(), d.key);
        }
        m_in.painting = false;
    }

    // Must cover every case in which paint_node treats the element as scrolling, since it
    // dereferences the hitbox there without a test.
    bool needs_hitbox(const ElementNode& n) const {
        return !n.mouse_down.empty() || !n.mouse_up.empty() || !n.mouse_move.empty() || !n.scroll_wheel.empty() ||
               !n.mouse_down_outside.empty() || !n.click.empty() || !n.hover_changed.empty() || n.hover ||
               n.style.cursor ||
               n.style.occlude_mouse || n.window_control != WindowControlArea::None ||
               n.style.overflow_x == Overflow::Scroll || n.style.overflow_y == Overflow::Scroll ||
               is_list(n);
    }

    bool is_interactive(const ElementNode& n) const {
        return !n.mouse_down.empty() || !n.mouse_up.empty() || !n.click.empty();
    }

    // Paints one element and what is below it. Its own box, hitbox and listeners come before the
    // clip and the scroll offset are pushed, so these act on the content alone. Everything pushed
    // is popped at the end under the same conditions; the early return for hidden elements comes
    // before the first push.
    void paint_node(ElementNode& n, std::uint64_t key) {
        if (n.style.display == BoxDisplay::None) return;
        if (n.view) m_frame.views.insert(n.view);
        if (n.id) {
            m_in.id_path.push_back(*n.id);
            key = combine_key(key, n.id->hash());
            GlobalElementId gid{m_in.id_path};
#ifndef NDEBUG
            // The set is emptied at each render pass, so a second insertion means that two
            // elements of one pass share an id and therefore their kept state. The element is
            // painted all the same.
            if (!m_in.seen_ids.insert(gid).second) {
                m_frame.duplicates.push_back(gid.to_string());
                std::fprintf(stderr, "tesk ui: duplicate element id %s\n", gid.to_string().c_str());
            }
#endif
        }
        // Layout knows nothing of scrolling; the sum of the offsets of the containers around the
        // element is added here.
        Bounds b = n.computed.bounds.offset(m_in.offsets.back());
        if (n.id || n.kind == NodeKind::Text)
            m_frame.records.push_back(
                {n.id ? GlobalElementId{m_in.id_path} : GlobalElementId{}, b, n.kind, n.kind == NodeKind::Text ? n.text : ""});

        std::optional<HitboxId> hb;
        bool hovered = false;
        if (needs_hitbox(n)) {
            hb = add_hitbox(b, key, n.style.occlude_mouse, is_interactive(n), n.window_control);
            // Hover is updated after a pass has been painted, so the first pass may still show the
            // old state; draw then repeats it.
            hovered = m_w.is_hovered(*hb);
        }
        const HoverStyle* hs = hovered && n.hover ? &*n.hover : nullptr;

        // Look: shadows, then the quad.
        if (n.kind != NodeKind::Text || n.style.background || n.style.border_widths != Edges<float>{}) {
            // A box 100 wide with a spread of 4 casts a shadow 108 wide that starts 4 further
            // left, before the offset is added.
            for (const auto& s : n.style.box_shadows) {
                Bounds sb{{b.origin.x + s.offset.x - s.spread_radius, b.origin.y + s.offset.y - s.spread_radius},
                          {b.size.width + 2 * s.spread_radius, b.size.height + 2 * s.spread_radius}};
                m_w.paint_shadow({sb, n.style.corner_radii, s.color, s.blur_radius});
            }
            std::optional<Rgba> bg = hs && hs->background ? hs->background : n.style.background;
            Rgba border = hs && hs->border_color ? *hs->border_color : n.style.border_color;
            bool has_border = n.style.border_widths != Edges<float>{} && !border.transparent();
            if ((bg && !bg->transparent()) || has_border)
                m_w.paint_quad({b, bg.value_or(transparent_black()), n.style.border_widths, border, n.style.corner_radii});
        }
        // A hover cursor replaces the element's own one, and without a hitbox there is no area to
        // show either in.
        if (auto c = hs && hs->cursor ? hs->cursor : n.style.cursor; c && hb) m_frame.cursors.push_back({*c, hb});

        // Before the children, so the entries of a parent precede those of its descendants in the
        // frame's mouse list.
        if (hb) register_mouse(n, *hb, key);
        bool dispatch = !n.key_down.empty() || !n.key_up.empty() || !n.actions.empty() || n.key_context || n.focus;
        if (dispatch) {
            m_frame.dispatch.push_back({m_in.dispatch_stack.back(), &n});
            m_in.dispatch_stack.push_back(static_cast<int>(m_frame.dispatch.size() - 1));
        }
        bool text_override = hs && (hs->text_color || hs->underline);
        // The three stacks are read together and must grow and shrink together. A missing colour
        // is marked by the flag beside it, a missing underline by -1.
        if (text_override) {
            m_in.text_color_override.push_back(hs->text_color.value_or(Rgba{}));
            m_in.has_text_color_override.push_back(hs->text_color.has_value());
            m_in.underline_override.push_back(hs->underline ? (*hs->underline ? 1 : 0) : -1);
        }
        bool clip = n.style.overflow_x != Overflow::Visible || n.style.overflow_y != Overflow::Visible ||
                    is_list(n);
        // Intersected with the clip in force, so a nested container cannot show anything outside
        // its ancestors.
        if (clip) m_in.clips.push_back(m_in.clips.back().intersect(b));
        bool scrolls = is_list(n) || n.style.overflow_x == Overflow::Scroll ||
                       n.style.overflow_y == Overflow::Scroll;
        if (scrolls) m_in.offsets.push_back(m_in.offsets.back() + scroll_offset(n, b, key, *hb));

        switch (n.kind) {
            case NodeKind::Text:
                paint_text_node(n, b);
                break;
            case NodeKind::Canvas: {
                // Set before either callback runs, with the sequence starting over for each
                // canvas.
                m_in.canvas_key = key;
                m_in.canvas_seq = 0;
                // Whatever prepaint returns is handed to paint unopened; without a prepaint, paint
                // gets an empty value.
                std::any state = n.prepaint ? n.prepaint(b, m_w, m_app) : std::any{};
                if (n.paint) n.paint(b, state, m_w, m_app);
                break;
            }
            case NodeKind::Deferred:
                // Only noted here. paint_frame paints the children later, on a layer of their own.
                m_deferred.push_back({&n, n.priority, m_in.dispatch_stack.back(), m_in.offsets.back(), m_in.id_path, key,
                                      m_deferred.size()});
                break;
            default: {
                // Rows of a list are keyed by their item, so that a press, a hover or the state of
                // an id-less row stays with its item while the list scrolls.
                std::uint64_t index = n.kind == NodeKind::List ? n.first_item : 0;
                for (auto& c : n.children) {
                    // Counted before the culling test, so a culled sibling still uses up its
                    // number and the keys of the others do not shift. In a list whose first row is
                    // item 40 that row gets 41; after scrolling by one, item 41 still gets 42.
                    ++index;
                    if (!c.node().computed.culled) paint_node(c.node(), combine_key(key, index));
                }
                break;
            }
        }

        if (scrolls) m_in.offsets.pop_back();
        if (clip) m_in.clips.pop_back();
        if (text_override) {
            m_in.text_color_override.pop_back();
            m_in.has_text_color_override.pop_back();
            m_in.underline_override.pop_back();
        }
        if (dispatch) m_in.dispatch_stack.pop_back();
        if (n.id) m_in.id_path.pop_back();
    }

    // Clips the area, so content scrolled out of its container cannot be hit. The id returned is
    // an index into this frame's hitboxes and means nothing in another frame.
    HitboxId add_hitbox(Bounds b, std::uint64_t key, bool occlude, bool interactive, WindowControlArea control) {
        m_frame.hitboxes.push_back({b.intersect(m_in.clips.back()), key, occlude, interactive, control});
        return static_cast<HitboxId>(m_frame.hitboxes.size() - 1);
    }

    // The offset of a scroll container or list, with its maximum updated from this frame's layout.
    Point scroll_offset(ElementNode& n, Bounds b, std::uint64_t key, HitboxId hb) {
        ScrollHandle handle;
        if (n.scroll_handle) handle = *n.scroll_handle;
        else if (n.id) handle = m_w.scroll_state_for(GlobalElementId{m_in.id_path});
        else {
            // State for a container with neither handle nor id, found by its key. The frame number
            // marks it as in use; render_pass drops entries that are no longer marked.
            auto& slot = m_in.anonymous_scroll[key];
            slot.second = m_in.frame_number;
            handle = slot.first;
        }
        auto& st = handle.state();
        // Lists are left out because layout_list has already set their extent and offset from the
        // row heights.
        if (!is_list(n)) {
            st.viewport = b;
            st.content = n.computed.content;
            // An axis that does not scroll gets a maximum of 0.
            st.max_offset = {n.style.overflow_x == Overflow::Scroll ? std::max(0.0f, st.content.width - b.size.width) : 0,
                             n.style.overflow_y == Overflow::Scroll ? std::max(0.0f, st.content.height - b.size.height) : 0};
            // Content that became shorter since the last frame pulls the offset back, so the view
            // does not stay past the end.
            st.offset = clamp_scroll_offset(st.offset, st.max_offset);
        }
        Window* w = &m_w;
        // The handle is captured by value, so the listener depends on neither the element nor this
        // painter.
        m_frame.mouse.push_back({MouseEntry::Type::Wheel, [w, handle, hb](const InputEvent& ev, DispatchPhase phase) {
                                     if (phase != DispatchPhase::Bubble || !w->is_hovered(hb)) return;
                                     const auto& e = std::get<ScrollWheelEvent>(ev);
                                     auto& s = handle.state();
                                     Point delta = e.delta;
                                     // A vertical wheel with Shift scrolls sideways where there is room to.
                                     if (e.modifiers.shift && delta.x == 0 && s.max_offset.width > 0)
                                         delta = {delta.y, 0};
                                     Point next = clamp_scroll_offset(s.offset + delta, s.max_offset);
                                     // At the end of its range the container lets the event pass
                                     // without stopping it, so an outer container can scroll
                                     // instead.
                                     if (next == s.offset) return;
                                     s.offset = next;
                                     w->request_redraw();
                                     w->stop_propagation();
                                 }});
        return st.offset;
    }

    template <class E>
    void add_listeners(std::vector<Listener<E>>& list, MouseEntry::Type type, HitboxId hb, bool outside = false) {
        Window* w = &m_w;
        App* app = &m_app;
        for (auto& l : list) {
            // Points into the element's own listener vector, which must therefore neither change
            // nor be destroyed while this frame still dispatches events.
            Listener<E>* lp = &l;
            m_frame.mouse.push_back({type, [w, app, lp, hb, outside](const InputEvent& ev, DispatchPhase phase) {
                                         if (phase != lp->phase) return;
                                         const E& e = std::get<E>(ev);
                                         // Move and wheel events have no single button, so the
                                         // button filter is compiled only for press and release.
                                         if constexpr (requires { e.button; }) {
                                             if (lp->button && *lp->button != e.button) return;
                                         }
                                         // One test for both kinds: an ordinary listener is
                                         // skipped when the pointer is not over the element, an
                                         // outside listener when it is.
                                         if (w->is_hovered(hb) == outside) return;
                                         lp->fn(e, *w, *app);
                                     },
                                     outside});
        }
    }

    void register_mouse(ElementNode& n, HitboxId hb, std::uint64_t key) {
        add_listeners(n.mouse_down, MouseEntry::Type::Down, hb);
        add_listeners(n.mouse_down_outside, MouseEntry::Type::Down, hb, true);
        add_listeners(n.mouse_up, MouseEntry::Type::Up, hb);
        add_listeners(n.mouse_move, MouseEntry::Type::Move, hb);
        add_listeners(n.scroll_wheel, MouseEntry::Type::Wheel, hb);
        if (!n.click.empty()) {
            m_frame.clicks.push_back({key, hb, &n});
            // The press counts towards a click once its bubble phase reaches the element: a
            // listener that stopped it earlier (a gesture, an overlay, an inner button) keeps it.
            Window* w = &m_w;
            m_frame.mouse.push_back({MouseEntry::Type::Down, [w, key, hb](const InputEvent& ev, DispatchPhase phase) {
                                         if (phase != DispatchPhase::Bubble) return;
                                         if (std::get<MouseDownEvent>(ev).button != MouseButton::Left) return;
                                         // Stores the key and not the hitbox id, because a new
                                         // frame may be drawn between press and release, and its
                                         // hitboxes are numbered anew.
                                         if (w->is_hovered(hb)) w->m_internal->click_keys.push_back(key);
                                     }});
        }
        if (!n.hover_changed.empty()) m_frame.hovers.push_back({key, hb, &n});
    }

    void paint_text_node(ElementNode& n, Bounds b) {
        const TextStyle& ts = n.computed.text;
        TextLayouter& tl = m_app.text_layouter();
        Font f = ts.font();
        TextWrapOptions o;
        o.line_height = ts.resolved_line_height(tl.line_height(f));
        // The content box: padding given relative to a size is resolved against the width, the top
        // one included, and counts as 0 when it cannot be resolved.
        float inner_left = b.origin.x + n.style.padding.left.resolve(b.size.width).value_or(0) + n.style.border_widths.left;
        float inner_right =
            b.right() - n.style.padding.right.resolve(b.size.width).value_or(0) - n.style.border_widths.right;
        float inner_top = b.origin.y + n.style.padding.top.resolve(b.size.width).value_or(0) + n.style.border_widths.top;
        float inner_w = std::max(0.0f, inner_right - inner_left);
        if (ts.truncate) {
            o.truncate = true;
            o.wrap_width = inner_w + 0.01f;  // a text laid out at its own width must not be cut
        } else if (ts.white_space == WhiteSpace::Normal) {
            o.wrap_width = inner_w + 0.01f;  // the measured width must not wrap again
        }
        // Holding the shared pointer keeps the layout alive while its lines are painted.
        const std::shared_ptr<const TextLayout> laid_out = tl.layout_shared(n.text, f, o);
        const TextLayout& layout = *laid_out;
        // Lines wholly outside the clip are never seen: a long message scrolled in a small panel
        // paints only its visible lines.
        const Bounds mask = m_w.content_mask();
        // A text colour from a hovered ancestor takes precedence over the text's own.
        Rgba color = !m_in.has_text_color_override.empty() && m_in.has_text_color_override.back()
                         ? m_in.text_color_override.back()
                         : ts.color;
        bool underline = ts.underline;
        if (!m_in.underline_override.empty() && m_in.underline_override.back() >= 0)
            underline = m_in.underline_override.back() == 1;
        for (const auto& line : layout.lines) {
            float x = inner_left;
            if (ts.align == TextAlign::Right) x = inner_right - line.width;
            else if (ts.align == TextAlign::Center) x = inner_left + (inner_w - line.width) / 2;
            float top = inner_top + line.y;
            // Ink may reach past a tight line box, so a line counts as outside only with a margin.
            const float margin = layout.line_height + f.size;
            // With a line height of 20 and a font size of 14 the margin is 34: under a clip that
            // ends at 300, a line is skipped from a top of 334 on.
            if (top >= mask.bottom() + margin || top + layout.line_height + margin <= mask.origin.y) continue;
            // Before the glyphs, so the background lies under the text.
            for (const auto& h : n.highlights) paint_highlight(line, h, x, top, layout.line_height);
            Point origin{x, top + layout.ascent};
            m_w.paint_glyph_run({origin, line.shaped, color});
            if (underline && line.width > 0) {
                // One pixel up to size 14, then growing with the font: size 28 gives 2.
                float thickness = std::max(1.0f, f.size / 14.0f);
                m_w.paint_quad({Bounds::from_xywh(x, origin.y + line.shaped->metrics.descent * 0.4f, line.width, thickness),
                                color, {}, {}, {}});
            }
        }
    }

    // Fills the stretch between two byte positions of the shaped line; a stretch without width
    // draws nothing.
    static void paint_highlight_range(Window& w, const TextLine& line, std::size_t from, std::size_t to, float x,
                                      float top, float h, Rgba color) {
        float x0 = line.shaped->x_for_index(from), x1 = line.shaped->x_for_index(to);
        if (x1 > x0) w.paint_quad({Bounds::from_xywh(x + x0, top, x1 - x0, h), color, {}, {}, {}});
    }

    // Paints the part of a highlight that falls on this line. The highlight is a half-open range
    // of bytes in the source text, while the line is measured in bytes of its displayed text, so
    // the range is converted first.
    void paint_highlight(const TextLine& line, const TextHighlight& h, float x, float top, float height) {
        std::size_t n = line.shaped->text.size();
        if (line.source_of.empty()) {
            // Display bytes are the source bytes of this line.
            std::size_t from = h.start > line.source_start ? h.start - line.source_start : 0;
            // For a line of 5 bytes starting at 10, a highlight from 12 to 30 becomes 2 to 5. One
            // that ends before the line becomes 0 to 0 and is not painted.
            std::size_t to = h.end > line.source_start ? std::min(h.end - line.source_start, n) : 0;
            if (from < to) paint_highlight_range(m_w, line, from, to, x, top, height, h.background);
            return;
        }
        std::optional<std::size_t> from, to;
        // Here displayed and source bytes differ, and source_of gives the source position of each
        // displayed byte. The first and last match bound a single filled stretch.
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t src = line.source_of[i];
            if (src >= h.start && src < h.end) {
                if (!from) from = i;
                to = i + 1;
            }
        }
        if (from && to) paint_highlight_range(m_w, line, *from, *to, x, top, height, h.background);
    }

private:
    Window& m_w;
    Window::Internal& m_in;
    Window::Frame& m_frame;
    App& m_app;
    Size m_viewport;
    std::vector<DeferredPaint> m_deferred;
    // The top entry is the view of whatever is being built. Each caller of build pushes one first
    // and pops it afterwards.
    std::vector<ViewScope> m_scopes;
    // Keyed by list element; filled while laying out and emptied at the end of layout_frame.
    std::unordered_map<const ElementNode*, std::vector<RowSample>> m_row_samples;
};

// Builds one complete frame and makes it the current one. draw may call this twice for one event,
// so what a pass collects is reset at the start.
void Window::render_pass(Size viewport) {
    Internal& in = *m_internal;
    m_dirty = false;
    // Counts passes, not presented frames; the ages of kept state below are measured in it.
    ++in.frame_number;
    in.engines_used = 0;
    in.seen_ids.clear();
    // A repeated pass registers its calls again, so those of the first pass must go or they would
    // run twice.
    in.deferred_calls.clear();
    m_next = std::make_unique<Frame>();
    m_next->number = in.frame_number;
    m_next->scene.clear(viewport, scale_factor());
    m_next->root = m_root.render ? m_root.render(*this, m_app) : Element();
    // A window without a render function, or one whose render gives nothing, gets an empty box, as
    // the rest of the pass needs a root node.
    if (!m_next->root) m_next->root = div();
    m_next->root.node().view = m_root.id;
    {
        FramePainter painter(*this);
        painter.layout_frame(viewport);
        painter.paint_frame();
    }
    // The previous frame stays in place until the new one is fully painted, and is destroyed here
    // together with its elements and listeners.
    m_last = std::move(m_next);
    // Element state not asked for during this frame or the one before is dropped.
    std::erase_if(in.states, [&](const auto& kv) { return kv.second.frame + 1 < in.frame_number; });
    // In frame 10 an entry last marked in frame 8 is dropped, and one marked in frame 9 is kept.
    std::erase_if(in.anonymous_scroll, [&](const auto& kv) { return kv.second.second + 1 < in.frame_number; });
    m_app.text_layouter().end_frame();
}

// Renders, settles the hover, presents, and only then runs the callbacks, so these see a finished
// frame. Does nothing without a platform window or once the window is closing.
void Window::draw() {
    if (!m_platform || m_internal->closing) return;
    const Size viewport = viewport_size();
    // Requests made while the frame is built are answered by this frame itself.
    m_in_draw = true;
    render_pass(viewport);
    // Content that moved under a still pointer (a scroll, a new page of rows) changes what is
    // hovered; the same frame is laid out again with it, so one event shows one frame.
    const auto hovered_before = m_internal->hovered;
    update_hover();
    // Repeated at most once: if the second layout changes the hover again, that is not followed up
    // here, so a layout that flips with its own hover cannot loop.
    if (m_internal->hovered != hovered_before) {
        render_pass(viewport);
        update_hover();
    }
    m_in_draw = false;
    // A request still pending after the passes is passed on now that drawing is over.
    if (m_dirty) request_redraw();
    ++m_drawn_frames;
    m_platform->present(m_last->scene);
    // Taken out of the member before running, since a callback may register new ones and so change
    // the vector being walked.
    auto calls = std::move(m_internal->deferred_calls);
    m_internal->deferred_calls.clear();
    for (auto& c : calls) c(*this, m_app);
    // Callbacks added while this batch runs go into the emptied member and wait for a later draw.
    auto next = std::move(m_next_frame);
    m_next_frame.clear();
    for (auto& c : next) c(*this, m_app);
}

}  // namespace tesk::ui
