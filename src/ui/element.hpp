#pragma once
// Elements: what a view's `render` returns each frame. A tree of divs, texts, canvases,
// virtualised lists and deferred overlays, built with chained calls:
//
//   return div().id("row").flex_row().items_center().h(px(26)).px(rems(0.5))
//              .hover([&](HoverStyle& s) { s.background = colors.hover; })
//              .on_click([weak](const ClickEvent&, Window&, App&) { ... })
//              .child(text(subject).truncate());
//
// Nothing of the tree survives the frame; state that must, lives in views or under element ids.

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/action.hpp"
#include "ui/backend.hpp"
#include "ui/element_id.hpp"
#include "ui/entity.hpp"
#include "ui/events.hpp"
#include "ui/focus.hpp"
#include "ui/row_kinds.hpp"
#include "ui/scroll.hpp"
#include "ui/style.hpp"
#include "ui/text_layout.hpp"

namespace tesk::ui {

class Window;
class App;

struct ClickEvent {
    MouseDownEvent down;
    MouseUpEvent up;
};

template <class E>
struct Listener {
    DispatchPhase phase = DispatchPhase::Bubble;
    std::optional<MouseButton> button;  // mouse down and up: only this button
    std::function<void(const E&, Window&, App&)> fn;
};

using ActionHandler = std::function<void(const Action&, Window&, App&)>;
class Element;
// A list's rows [start, end), built for one frame.
using RenderItems = std::function<std::vector<Element>(std::size_t start, std::size_t end, Window&, App&)>;

enum class NodeKind : std::uint8_t { Div, Text, Canvas, List, Deferred, Anchored };

struct ElementNode;

// A type-erased element; what `child` and `render` take and return.
class Element {
public:
    Element();
    Element(std::unique_ptr<ElementNode> node);
    Element(Element&&) noexcept;
    Element& operator=(Element&&) noexcept;
    ~Element();
    ElementNode& node() const { return *m_node; }
    explicit operator bool() const { return m_node != nullptr; }

private:
    std::unique_ptr<ElementNode> m_node;
};

struct ElementNode {
    NodeKind kind = NodeKind::Div;
    std::optional<ElementId> id;
    Style style;
    std::optional<HoverStyle> hover;
    std::vector<Element> children;

    std::vector<Listener<MouseDownEvent>> mouse_down;
    std::vector<Listener<MouseUpEvent>> mouse_up;
    std::vector<Listener<MouseMoveEvent>> mouse_move;
    std::vector<Listener<ScrollWheelEvent>> scroll_wheel;
    std::vector<Listener<MouseDownEvent>> mouse_down_outside;
    std::vector<Listener<ClickEvent>> click;
    // Called with true when the pointer enters the element, false when it leaves.
    std::vector<std::function<void(bool, Window&, App&)>> hover_changed;
    std::vector<Listener<KeyDownEvent>> key_down;
    std::vector<Listener<KeyUpEvent>> key_up;
    std::vector<std::pair<std::string, ActionHandler>> actions;
    std::optional<std::string> key_context;
    std::optional<FocusHandle> focus;
    WindowControlArea window_control = WindowControlArea::None;
    std::optional<ScrollHandle> scroll_handle;
    EntityId view = 0;  // the entity whose render produced this subtree

    // Text
    std::string text;
    std::vector<TextHighlight> highlights;

    // Canvas: prepaint's result is handed to paint.
    std::function<std::any(Bounds, Window&, App&)> prepaint;
    std::function<void(Bounds, std::any&, Window&, App&)> paint;

    // Lists
    std::shared_ptr<const RowKinds> row_kinds;  // the kind of every row
    RenderItems render_items;
    bool in_flow = false;  // takes the room of all its rows in its parent's flow; no scrolling of its own
    std::optional<std::size_t> horizontal_sizing_item;
    std::size_t first_item = 0;  // the item index of the first laid-out row (framework)

    // Deferred and anchored
    int priority = 0;
    std::optional<Point> anchor;  // window point; absent: where the element sits

    // Filled in by the framework during the frame.
    struct Computed {
        Bounds bounds;
        Size content;
        TextStyle text;
        std::uint32_t layout_node = 0;
        bool culled = false;  // outside its scroll container's viewport: neither laid out nor painted
    };
    Computed computed;
};

// The chainable style and listener calls shared by every element kind.
template <class Derived>
class Styled {
public:
    Derived&& id(ElementId v) { return set([&](ElementNode& n) { n.id = std::move(v); }); }

    // Flex container
    Derived&& flex() { return set([](ElementNode& n) { n.style.display = BoxDisplay::Flex; }); }
    Derived&& flex_row() { return set([](ElementNode& n) { n.style.flex_direction = FlexDirection::Row; }); }
    Derived&& flex_col() { return set([](ElementNode& n) { n.style.flex_direction = FlexDirection::Column; }); }
    Derived&& display_none(bool none = true) {
        return set([&](ElementNode& n) { n.style.display = none ? BoxDisplay::None : BoxDisplay::Flex; });
    }
    Derived&& items_start() { return set([](ElementNode& n) { n.style.align_items = Align::Start; }); }
    Derived&& items_center() { return set([](ElementNode& n) { n.style.align_items = Align::Center; }); }
    Derived&& items_end() { return set([](ElementNode& n) { n.style.align_items = Align::End; }); }
    Derived&& items_stretch() { return set([](ElementNode& n) { n.style.align_items = Align::Stretch; }); }
    Derived&& self_align(Align a) { return set([&](ElementNode& n) { n.style.align_self = a; }); }
    Derived&& justify_start() { return set([](ElementNode& n) { n.style.justify_content = Justify::Start; }); }
    Derived&& justify_center() { return set([](ElementNode& n) { n.style.justify_content = Justify::Center; }); }
    Derived&& justify_end() { return set([](ElementNode& n) { n.style.justify_content = Justify::End; }); }
    Derived&& justify_between() {
        return set([](ElementNode& n) { n.style.justify_content = Justify::SpaceBetween; });
    }
    Derived&& gap(Length v) { return set([&](ElementNode& n) { n.style.column_gap = n.style.row_gap = v; }); }
    Derived&& gap_x(Length v) { return set([&](ElementNode& n) { n.style.column_gap = v; }); }
    Derived&& gap_y(Length v) { return set([&](ElementNode& n) { n.style.row_gap = v; }); }

    // Flex item
    Derived&& flex_grow(float v = 1) { return set([&](ElementNode& n) { n.style.flex_grow = v; }); }
    Derived&& flex_shrink(float v = 1) { return set([&](ElementNode& n) { n.style.flex_shrink = v; }); }
    Derived&& flex_shrink_0() { return flex_shrink(0); }
    Derived&& flex_basis(Length v) { return set([&](ElementNode& n) { n.style.flex_basis = v; }); }
    // grow 1, shrink 1, basis 0: takes its share of the free space
    Derived&& flex_1() {
        return set([](ElementNode& n) {
            n.style.flex_grow = 1;
            n.style.flex_shrink = 1;
            n.style.flex_basis = ui::px(0);
        });
    }

    // Sizes
    Derived&& w(Length v) { return set([&](ElementNode& n) { n.style.width = v; }); }
    Derived&& h(Length v) { return set([&](ElementNode& n) { n.style.height = v; }); }
    Derived&& size(Length v) { return set([&](ElementNode& n) { n.style.width = n.style.height = v; }); }
    Derived&& w_full() { return w(full()); }
    Derived&& h_full() { return h(full()); }
    Derived&& size_full() { return size(full()); }
    Derived&& min_w(Length v) { return set([&](ElementNode& n) { n.style.min_width = v; }); }
    Derived&& min_h(Length v) { return set([&](ElementNode& n) { n.style.min_height = v; }); }
    Derived&& max_w(Length v) { return set([&](ElementNode& n) { n.style.max_width = v; }); }
    Derived&& max_h(Length v) { return set([&](ElementNode& n) { n.style.max_height = v; }); }

    // Spacing
    Derived&& p(Length v) { return set([&](ElementNode& n) { n.style.padding = Edges<Length>::all(v); }); }
    Derived&& px(Length v) { return set([&](ElementNode& n) { n.style.padding.left = n.style.padding.right = v; }); }
    Derived&& py(Length v) { return set([&](ElementNode& n) { n.style.padding.top = n.style.padding.bottom = v; }); }
    Derived&& pt(Length v) { return set([&](ElementNode& n) { n.style.padding.top = v; }); }
    Derived&& pr(Length v) { return set([&](ElementNode& n) { n.style.padding.right = v; }); }
    Derived&& pb(Length v) { return set([&](ElementNode& n) { n.style.padding.bottom = v; }); }
    Derived&& pl(Length v) { return set([&](ElementNode& n) { n.style.padding.left = v; }); }
    Derived&& m(Length v) { return set([&](ElementNode& n) { n.style.margin = Edges<Length>::all(v); }); }
    Derived&& mx(Length v) { return set([&](ElementNode& n) { n.style.margin.left = n.style.margin.right = v; }); }
    Derived&& my(Length v) { return set([&](ElementNode& n) { n.style.margin.top = n.style.margin.bottom = v; }); }
    Derived&& mt(Length v) { return set([&](ElementNode& n) { n.style.margin.top = v; }); }
    Derived&& mr(Length v) { return set([&](ElementNode& n) { n.style.margin.right = v; }); }
    Derived&& mb(Length v) { return set([&](ElementNode& n) { n.style.margin.bottom = v; }); }
    Derived&& ml(Length v) { return set([&](ElementNode& n) { n.style.margin.left = v; }); }

    // Position
    Derived&& relative() { return set([](ElementNode& n) { n.style.position = Position::Relative; }); }
    Derived&& absolute() { return set([](ElementNode& n) { n.style.position = Position::Absolute; }); }
    Derived&& top(Length v) { return set([&](ElementNode& n) { n.style.inset.top = v; }); }
    Derived&& right(Length v) { return set([&](ElementNode& n) { n.style.inset.right = v; }); }
    Derived&& bottom(Length v) { return set([&](ElementNode& n) { n.style.inset.bottom = v; }); }
    Derived&& left(Length v) { return set([&](ElementNode& n) { n.style.inset.left = v; }); }
    Derived&& inset_0() { return set([](ElementNode& n) { n.style.inset = Edges<Length>::all(ui::px(0)); }); }

    // Overflow
    Derived&& overflow_hidden() {
        return set([](ElementNode& n) { n.style.overflow_x = n.style.overflow_y = Overflow::Hidden; });
    }
    Derived&& overflow_x_hidden() { return set([](ElementNode& n) { n.style.overflow_x = Overflow::Hidden; }); }
    Derived&& overflow_y_hidden() { return set([](ElementNode& n) { n.style.overflow_y = Overflow::Hidden; }); }
    Derived&& overflow_x_scroll() { return set([](ElementNode& n) { n.style.overflow_x = Overflow::Scroll; }); }
    Derived&& overflow_y_scroll() { return set([](ElementNode& n) { n.style.overflow_y = Overflow::Scroll; }); }
    // Binds the scroll offset to an external handle (else it is kept under the element id).
    Derived&& track_scroll(const ScrollHandle& h) { return set([&](ElementNode& n) { n.scroll_handle = h; }); }

    // Look
    Derived&& bg(Rgba c) { return set([&](ElementNode& n) { n.style.background = c; }); }
    Derived&& border(float width) {
        return set([&](ElementNode& n) { n.style.border_widths = Edges<float>::all(width); });
    }
    Derived&& border_t(float v) { return set([&](ElementNode& n) { n.style.border_widths.top = v; }); }
    Derived&& border_r(float v) { return set([&](ElementNode& n) { n.style.border_widths.right = v; }); }
    Derived&& border_b(float v) { return set([&](ElementNode& n) { n.style.border_widths.bottom = v; }); }
    Derived&& border_l(float v) { return set([&](ElementNode& n) { n.style.border_widths.left = v; }); }
    Derived&& border_color(Rgba c) { return set([&](ElementNode& n) { n.style.border_color = c; }); }
    Derived&& rounded(float r) { return set([&](ElementNode& n) { n.style.corner_radii = Corners::all(r); }); }
    Derived&& rounded(Length r) { return rounded(r.resolve(std::nullopt).value_or(0)); }
    Derived&& rounded_corners(Corners c) { return set([&](ElementNode& n) { n.style.corner_radii = c; }); }
    Derived&& shadow(std::vector<BoxShadow> s) {
        return set([&](ElementNode& n) { n.style.box_shadows = std::move(s); });
    }
    Derived&& cursor(CursorStyle c) { return set([&](ElementNode& n) { n.style.cursor = c; }); }
    Derived&& cursor_pointer() { return cursor(CursorStyle::PointingHand); }
    // Blocks hover and mouse events for whatever lies behind this element.
    Derived&& occlude() { return set([](ElementNode& n) { n.style.occlude_mouse = true; }); }
    Derived&& window_control_area(WindowControlArea a) {
        return set([&](ElementNode& n) { n.window_control = a; });
    }

    // Text (cascades to the subtree)
    Derived&& text_color(Rgba c) { return set([&](ElementNode& n) { n.style.text.color = c; }); }
    Derived&& text_size(Length v) {
        return set([&](ElementNode& n) { n.style.text.size = v.resolve(std::nullopt).value_or(16); });
    }
    Derived&& font_family(std::string f) { return set([&](ElementNode& n) { n.style.text.family = std::move(f); }); }
    Derived&& font_weight(FontWeight w) { return set([&](ElementNode& n) { n.style.text.weight = w; }); }
    Derived&& underline(bool on = true) { return set([&](ElementNode& n) { n.style.text.underline = on; }); }
    Derived&& line_height(Length v) { return set([&](ElementNode& n) { n.style.text.line_height = v; }); }
    Derived&& whitespace_nowrap() {
        return set([](ElementNode& n) { n.style.text.white_space = WhiteSpace::NoWrap; });
    }
    // One line cut with "…" where it does not fit.
    Derived&& truncate() {
        return set([](ElementNode& n) {
            n.style.text.truncate = true;
            n.style.text.white_space = WhiteSpace::NoWrap;
            n.style.overflow_x = Overflow::Hidden;
        });
    }
    Derived&& text_right() { return set([](ElementNode& n) { n.style.text.align = TextAlign::Right; }); }
    Derived&& text_center() { return set([](ElementNode& n) { n.style.text.align = TextAlign::Center; }); }

    // Hover (needs no id: hover follows the element's place in the tree)
    template <class F>
    Derived&& hover(F&& f) {
        return set([&](ElementNode& n) {
            HoverStyle s = n.hover.value_or(HoverStyle{});
            std::forward<F>(f)(s);
            n.hover = s;
        });
    }

    // Mouse listeners on the element: they run when the pointer is over it (not occluded).
    template <class F>
    Derived&& on_mouse_down(MouseButton b, F&& f) {
        return listen(&ElementNode::mouse_down, DispatchPhase::Bubble, b, std::forward<F>(f));
    }
    template <class F>
    Derived&& capture_mouse_down(MouseButton b, F&& f) {
        return listen(&ElementNode::mouse_down, DispatchPhase::Capture, b, std::forward<F>(f));
    }
    template <class F>
    Derived&& on_mouse_up(MouseButton b, F&& f) {
        return listen(&ElementNode::mouse_up, DispatchPhase::Bubble, b, std::forward<F>(f));
    }
    template <class F>
    Derived&& capture_mouse_up(MouseButton b, F&& f) {
        return listen(&ElementNode::mouse_up, DispatchPhase::Capture, b, std::forward<F>(f));
    }
    template <class F>
    Derived&& on_mouse_move(F&& f) {
        return listen(&ElementNode::mouse_move, DispatchPhase::Bubble, std::nullopt, std::forward<F>(f));
    }
    // f(bool hovered, Window&, App&) when the pointer enters or leaves the element (not while
    // another element holds the pressed mouse).
    template <class F>
    Derived&& on_hover(F&& f) {
        return set([&](ElementNode& n) { n.hover_changed.emplace_back(std::forward<F>(f)); });
    }
    template <class F>
    Derived&& on_scroll_wheel(F&& f) {
        return listen(&ElementNode::scroll_wheel, DispatchPhase::Bubble, std::nullopt, std::forward<F>(f));
    }
    // A press of the button anywhere outside this element (runs in the capture phase).
    template <class F>
    Derived&& on_mouse_down_out(MouseButton b, F&& f) {
        return listen(&ElementNode::mouse_down_outside, DispatchPhase::Capture, b, std::forward<F>(f));
    }
    // Left press and release on this element.
    template <class F>
    Derived&& on_click(F&& f) {
        return listen(&ElementNode::click, DispatchPhase::Bubble, MouseButton::Left, std::forward<F>(f));
    }

    // Key listeners: run while the focused element is this one or inside it.
    template <class F>
    Derived&& on_key_down(F&& f) {
        return listen(&ElementNode::key_down, DispatchPhase::Bubble, std::nullopt, std::forward<F>(f));
    }
    template <class F>
    Derived&& capture_key_down(F&& f) {
        return listen(&ElementNode::key_down, DispatchPhase::Capture, std::nullopt, std::forward<F>(f));
    }
    template <class F>
    Derived&& on_key_up(F&& f) {
        return listen(&ElementNode::key_up, DispatchPhase::Bubble, std::nullopt, std::forward<F>(f));
    }
    // f(const A&, Window&, App&)
    template <class A, class F>
    Derived&& on_action(F&& f) {
        return set([&](ElementNode& n) {
            n.actions.emplace_back(std::string(A::kName),
                                   [g = std::forward<F>(f)](const Action& a, Window& w, App& app) {
                                       g(static_cast<const A&>(a), w, app);
                                   });
        });
    }
    Derived&& key_context(std::string c) { return set([&](ElementNode& n) { n.key_context = std::move(c); }); }
    Derived&& track_focus(const FocusHandle& h) { return set([&](ElementNode& n) { n.focus = h; }); }

    // Conditional building: .when(open, [](auto&& e) { return std::move(e).bg(...); })
    template <class F>
    Derived&& when(bool condition, F&& f) {
        if (condition) {
            Derived result = std::forward<F>(f)(std::move(self()));
            self() = std::move(result);
        }
        return std::move(self());
    }

    ElementNode& node() { return *self().m_node; }

protected:
    template <class E, class F>
    Derived&& listen(std::vector<Listener<E>> ElementNode::*list, DispatchPhase phase, std::optional<MouseButton> b,
                     F&& f) {
        (self().m_node.get()->*list).push_back({phase, b, std::forward<F>(f)});
        return std::move(self());
    }
    template <class F>
    Derived&& set(F&& f) {
        f(*self().m_node);
        return std::move(self());
    }
    Derived& self() { return static_cast<Derived&>(*this); }
};

class Div : public Styled<Div> {
public:
    Div();
    Div&& child(Element e);
    Div&& children(std::vector<Element> es);
    operator Element() &&;

private:
    friend class Styled<Div>;
    std::unique_ptr<ElementNode> m_node;
};

class Text : public Styled<Text> {
public:
    explicit Text(std::string content);
    // Background runs behind byte ranges of the text.
    Text&& highlights(std::vector<TextHighlight> h);
    operator Element() &&;

private:
    friend class Styled<Text>;
    std::unique_ptr<ElementNode> m_node;
};

class Canvas : public Styled<Canvas> {
public:
    Canvas(std::function<std::any(Bounds, Window&, App&)> prepaint,
           std::function<void(Bounds, std::any&, Window&, App&)> paint);
    operator Element() &&;

private:
    friend class Styled<Canvas>;
    std::unique_ptr<ElementNode> m_node;
};

// A virtualised list of rows of one or a few kinds, each kind one height (see RowKinds): each
// frame it measures the first row of every kind, at the list's width, then builds only the rows
// in view, placed where the rows before them end. Its rows are keyed by their index, so hover and
// clicks stay with a row while it scrolls.
//
// By default it scrolls vertically, its content as high as all its rows, and keeps its offset in
// a scroll handle or under its id. In flow (one section of a longer scrolling column, say), it
// takes the room of all its rows in its parent's flow instead, does not shrink, and has no scroll
// position of its own: the rows that show in the nearest scroll container's viewport (outside
// one, the window's) are built, plus a few on each side.
class List : public Styled<List> {
public:
    List(std::optional<ElementId> id, std::shared_ptr<const RowKinds> rows, RenderItems render_items, bool in_flow);
    // Horizontal scrolling with the content width measured from this item.
    List&& horizontal_sizing_item(std::size_t index);
    operator Element() &&;

private:
    friend class Styled<List>;
    std::unique_ptr<ElementNode> m_node;
};

// How many rows beyond each edge of the viewport a list in flow builds.
inline constexpr std::size_t kFlowListOverscan = 2;

// Drawn after everything else in the window, higher priority on top; takes no room in its parent.
class Deferred : public Styled<Deferred> {
public:
    explicit Deferred(Element child);
    Deferred&& priority(int p);
    operator Element() &&;

private:
    friend class Styled<Deferred>;
    std::unique_ptr<ElementNode> m_node;
};

// Sizes its children to their content and places them at a window point (or where the element
// sits), moved so that they fit into the window.
class Anchored : public Styled<Anchored> {
public:
    Anchored();
    Anchored&& position(Point window_point);
    Anchored&& child(Element e);
    operator Element() &&;

private:
    friend class Styled<Anchored>;
    std::unique_ptr<ElementNode> m_node;
};

inline Div div() { return Div(); }
inline Text text(std::string s) { return Text(std::move(s)); }
// prepaint(bounds, window, app) -> T; paint(bounds, T&, window, app)
template <class P, class F>
Canvas canvas(P prepaint, F paint) {
    using T = std::invoke_result_t<P, Bounds, Window&, App&>;
    if constexpr (std::is_void_v<T>) {
        return Canvas([prepaint](Bounds b, Window& w, App& a) mutable -> std::any { prepaint(b, w, a); return {}; },
                      [paint](Bounds b, std::any&, Window& w, App& a) mutable { paint(b, w, a); });
    } else {
        return Canvas([prepaint](Bounds b, Window& w, App& a) mutable -> std::any { return prepaint(b, w, a); },
                      [paint](Bounds b, std::any& s, Window& w, App& a) mutable { paint(b, std::any_cast<T&>(s), w, a); });
    }
}
// A scrolling list of `count` rows of one kind.
inline List list(ElementId id, std::size_t count, RenderItems items) {
    return List(std::move(id), std::make_shared<const RowKinds>(RowKinds::uniform(count)), std::move(items), false);
}
// A scrolling list of rows of the given kinds.
inline List list(ElementId id, std::shared_ptr<const RowKinds> rows, RenderItems items) {
    return List(std::move(id), std::move(rows), std::move(items), false);
}
// `count` rows of one kind in their parent's flow.
inline List list_in_flow(std::size_t count, RenderItems items) {
    return List(std::nullopt, std::make_shared<const RowKinds>(RowKinds::uniform(count)), std::move(items), true);
}
inline Deferred deferred(Element child) { return Deferred(std::move(child)); }
inline Anchored anchored() { return Anchored(); }
// An empty element (for optional children).
inline Element empty() { return div(); }

}  // namespace tesk::ui
