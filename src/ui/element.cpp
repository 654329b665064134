/*
 * Builds the element tree: each builder allocates one node of its kind, fills it through chained
 * calls and finally gives it up to an Element. A node has a single owner throughout, so a finished
 * child moves into its parent's list and the whole tree is freed with its root.
 */
#include "ui/element.hpp"

namespace tesk::ui {

// Defined here because ElementNode is only forward-declared where the header defines Element, and
// unique_ptr needs the complete type to destroy it.
Element::Element() = default;
Element::Element(std::unique_ptr<ElementNode> node) : m_node(std::move(node)) {}
Element::Element(Element&&) noexcept = default;
Element& Element::operator=(Element&&) noexcept = default;
Element::~Element() = default;

namespace {
std::unique_ptr<ElementNode> make_node(NodeKind kind) {
    auto n = std::make_unique<ElementNode>();
    n->kind = kind;
    return n;
}
}  // namespace

Div::Div() : m_node(make_node(NodeKind::Div)) {}

Div&& Div::child(Element e) {
    // An empty Element is dropped, so node() can be dereferenced on every child added here.
    if (e) m_node->children.push_back(std::move(e));
    // Returns a reference to this same builder, not a new one; it must not outlive the full
    // expression when the builder is a temporary.
    return std::move(*this);
}

Div&& Div::children(std::vector<Element> es) {
    // Order is kept and gaps close up: {a, empty, b} adds a, then b.
    for (auto& e : es)
        if (e) m_node->children.push_back(std::move(e));
    return std::move(*this);
}

// Leaves m_node null, so no chained call may follow on this builder.
Div::operator Element() && { return Element(std::move(m_node)); }

Text::Text(std::string content) : m_node(make_node(NodeKind::Text)) { m_node->text = std::move(content); }

Text&& Text::highlights(std::vector<TextHighlight> h) {
    m_node->highlights = std::move(h);
    return std::move(*this);
}

Text::operator Element() && { return Element(std::move(m_node)); }

Canvas::Canvas(std::function<std::any(Bounds, Window&, App&)> prepaint,
               std::function<void(Bounds, std::any&, Window&, App&)> paint)
    : m_node(make_node(NodeKind::Canvas)) {
    m_node->prepaint = std::move(prepaint);
    m_node->paint = std::move(paint);
}

Canvas::operator Element() && { return Element(std::move(m_node)); }

List::List(std::optional<ElementId> id, std::shared_ptr<const RowKinds> rows, RenderItems render_items, bool in_flow)
    : m_node(make_node(NodeKind::List)) {
    m_node->id = std::move(id);
    // A null rows pointer becomes a default RowKinds, so row_kinds is never null after
    // construction.
    m_node->row_kinds = rows ? std::move(rows) : std::make_shared<const RowKinds>();
    m_node->render_items = std::move(render_items);
    m_node->in_flow = in_flow;
    // Set before any chained call, so a caller's own flex_shrink or overflow setting still wins.
    if (in_flow) m_node->style.flex_shrink = 0;
    else m_node->style.overflow_x = m_node->style.overflow_y = Overflow::Hidden;
}

List&& List::horizontal_sizing_item(std::size_t index) {
    // The index is stored without a check against the row count.
    m_node->horizontal_sizing_item = index;
    return std::move(*this);
}

List::operator Element() && { return Element(std::move(m_node)); }

Deferred::Deferred(Element child) : m_node(make_node(NodeKind::Deferred)) {
    // With an empty child the node simply has no children.
    if (child) m_node->children.push_back(std::move(child));
}

Deferred&& Deferred::priority(int p) {
    m_node->priority = p;
    return std::move(*this);
}

Deferred::operator Element() && { return Element(std::move(m_node)); }

Anchored::Anchored() : m_node(make_node(NodeKind::Anchored)) { m_node->style.flex_direction = FlexDirection::Column; }

Anchored&& Anchored::position(Point window_point) {
    m_node->anchor = window_point;
    return std::move(*this);
}

Anchored&& Anchored::child(Element e) {
    if (e) m_node->children.push_back(std::move(e));
    return std::move(*this);
}

Anchored::operator Element() && { return Element(std::move(m_node)); }

}  // namespace tesk::ui
