/*
 * Connects one platform window to the view tree drawn in it. Calls to the system go through
 * m_platform, and its events come back through the on_ handlers, which run hooks and observers and
 * ask for redraws. request_redraw() marks the window dirty and requests a frame, and on_frame()
 * then draws it. While a frame is built, the paint, hitbox and listener methods fill m_next;
 * questions about what is on screen read m_last. Closing passes the should-close hook first,
 * unless close() is called directly.
 */
#include "ui/window.hpp"

#include <algorithm>

#include "ui/app.hpp"
#include "ui/window_state.hpp"

namespace tesk::ui {

// The observers are held by shared_ptr so that subscriptions can refer to them weakly and outlive
// the window.
Window::Window(App& app, WindowId id)
    : m_app(app), m_id(id), m_observers(std::make_shared<Observers>()), m_internal(std::make_unique<Internal>()) {}

// Defaulted in the source file, because unique_ptr members such as m_internal need their complete
// types to be destroyed.
Window::~Window() = default;

// Unlike set_root(), this does not ask for a redraw.
void Window::attach(std::unique_ptr<PlatformWindow> platform, AnyView root) {
    m_platform = std::move(platform);
    m_root = std::move(root);
}

void Window::set_root(AnyView root) {
    m_root = std::move(root);
    request_redraw();
}

void Window::release_platform_window() { m_platform.reset(); }

// The root counts even before the first frame; other views count when the last frame contained
// them.
bool Window::shows_entity(EntityId id) const {
    if (m_root.id == id) return true;
    return m_last && m_last->views.contains(id);
}

// ---- Queries ----

Size Window::viewport_size() const { return m_platform ? m_platform->content_size() : Size{}; }
// Without a platform window the queries give neutral values: scale 1, empty bounds, false states.
// is_hidden() is the exception and answers true.
float Window::scale_factor() const { return m_platform ? m_platform->scale_factor() : 1.0f; }
WindowBounds Window::window_bounds() const { return m_platform ? m_platform->window_bounds() : WindowBounds{}; }
Bounds Window::bounds() const { return m_platform ? m_platform->bounds() : Bounds{}; }
bool Window::is_maximized() const { return m_platform && m_platform->is_maximized(); }
bool Window::is_fullscreen() const { return m_platform && m_platform->is_fullscreen(); }
bool Window::is_minimized() const { return m_platform && m_platform->is_minimized(); }
bool Window::is_hidden() const { return !m_platform || m_platform->is_hidden(); }
bool Window::is_active() const { return m_platform && m_platform->is_active(); }
std::optional<Point> Window::global_pointer_position() const {
    return m_platform ? m_platform->global_pointer_position() : std::nullopt;
}
WindowCapabilities Window::capabilities() const { return m_platform ? m_platform->capabilities() : WindowCapabilities{}; }
std::optional<DisplayId> Window::display() const { return m_platform ? m_platform->display() : std::nullopt; }

// ---- Commands ----

void Window::set_title(std::string_view title) {
    // The flag lets the first call through even when the title equals the starting value of
    // m_title; later calls with the same title do not reach the platform.
    if (m_title_pushed && m_title == title) return;
    m_title = std::string(title);
    m_title_pushed = true;
    if (m_platform) m_platform->set_title(m_title);
}

// The window commands below do nothing without a platform window and are not remembered for a
// later one.
void Window::minimize() {
    if (m_platform) m_platform->minimize();
}
void Window::maximize() {
    if (m_platform) m_platform->maximize();
}
void Window::restore() {
    if (m_platform) m_platform->restore();
}
void Window::toggle_maximize() { is_maximized() ? restore() : maximize(); }
void Window::set_fullscreen(bool on) {
    if (m_platform) m_platform->set_fullscreen(on);
}
void Window::activate() {
    if (m_platform) m_platform->activate();
}
void Window::set_bounds(const Bounds& global) {
    if (m_platform) m_platform->set_bounds(global);
}
void Window::start_window_move() {
    if (m_platform) m_platform->start_move();
}
void Window::start_window_resize(ResizeEdge edge) {
    if (m_platform) m_platform->start_resize(edge);
}

void Window::request_redraw() {
    // The dirty mark is set in every case, but a frame is requested just when a live window can
    // show it. A request made during a draw leaves only the mark.
    m_dirty = true;
    if (m_platform && !m_internal->closing && !m_in_draw) m_platform->request_frame();
}

bool Window::needs_redraw() const { return m_dirty && m_platform && !m_internal->closing; }

// Takes the same path as a close coming from the platform, so the should-close hook can refuse it.
void Window::request_close() { on_close_requested(); }

void Window::request_system_quit() { on_system_quit_requested(); }

// Lets a should-close hook tell a system quit from an ordinary close; on_system_quit_requested()
// sets the flag around the hook.
bool Window::system_quit_requested() const { return m_internal->system_quit; }

// Does not consult the should-close hook. The closing flag is set before anything else, so a
// second call made while the app handles window_closed() returns at once, and no further frames
// are requested.
void Window::close() {
    if (m_internal->closing) return;
    m_internal->closing = true;
    m_internal->pending_timer.cancel();
    m_app.window_closed(m_id);
    // After the window is gone, as when the last window closes.
    if (m_quits_app) {
        // The callback captures nothing of the window, so it does not depend on the window still
        // existing. It checks is_quitting() when it runs, since a quit may have begun in the
        // meantime.
        m_app.post([](App& app) {
            if (!app.is_quitting()) app.quit();
        });
    }
}

// ---- Hooks ----

void Window::on_next_frame(std::function<void(Window&, App&)> callback) {
    // The redraw request makes sure a frame comes even when nothing else has changed.
    m_next_frame.push_back(std::move(callback));
    request_redraw();
}

// There is one hook; a new one replaces the old.
void Window::on_should_close(std::function<bool(Window&, App&)> hook) { m_should_close = std::move(hook); }

Subscription Window::observe_bounds(std::function<void(Window&, App&)> observer) {
    // Bounds and activation observers draw their ids from the same counter. The cancel function
    // holds a weak pointer, so cancelling after the window is gone does nothing.
    auto id = ++m_observers->last;
    m_observers->bounds.emplace(id, std::move(observer));
    std::weak_ptr<Observers> weak = m_observers;
    return Subscription([weak, id] {
        if (auto o = weak.lock()) o->bounds.erase(id);
    });
}

Subscription Window::observe_activation(std::function<void(Window&, App&)> observer) {
    auto id = ++m_observers->last;
    m_observers->activation.emplace(id, std::move(observer));
    std::weak_ptr<Observers> weak = m_observers;
    return Subscription([weak, id] {
        if (auto o = weak.lock()) o->activation.erase(id);
    });
}

// ---- Focus ----

void Window::focus(const FocusHandle& handle) {
    // Records the id without checking that an element carries it; focus_path() looks for the
    // element in the last frame. Focusing the same handle again costs no redraw.
    if (m_focused == handle.id()) return;
    m_focused = handle.id();
    request_redraw();
}

void Window::blur() {
    if (!m_focused) return;
    m_focused.reset();
    request_redraw();
}

// True when the handle belongs to the focused element or one of its dispatch parents. The check of
// m_focused is needed because focus_path() returns a path even when nothing is focused.
bool Window::contains_focus(const FocusHandle& handle) const {
    if (!m_focused || !m_last) return false;
    for (int i : focus_path()) {
        const auto* e = m_last->dispatch[static_cast<std::size_t>(i)].element;
        if (e && e->focus && e->focus->id() == handle.id()) return true;
    }
    return false;
}

// Returns dispatch indexes from the outermost node inwards: if node 4 has focus, its parent is 1
// and the parent of 1 is 0, the path is 0, 1, 4. It is empty before the first frame. A focused id
// that the last frame does not contain is treated like no focus.
std::vector<int> Window::focus_path() const {
    std::vector<int> path;
    if (!m_last || m_last->dispatch.empty()) return path;
    int at = 0;
    if (m_focused) {
        for (std::size_t i = 0; i < m_last->dispatch.size(); ++i) {
            const auto* e = m_last->dispatch[i].element;
            if (e && e->focus && e->focus->id() == *m_focused) {
                at = static_cast<int>(i);
                break;
            }
        }
    }
    // Without a focused element the path is the root element and its dispatch parents.
    if (at == 0 && m_last->dispatch.size() > 1 && m_last->dispatch[1].parent == 0 &&
        m_last->dispatch[1].element == &m_last->root.node())
        at = 1;
    // The walk ends at a negative parent, then the order is reversed.
    for (int i = at; i >= 0; i = m_last->dispatch[static_cast<std::size_t>(i)].parent) path.push_back(i);
    std::reverse(path.begin(), path.end());
    return path;
}

// ---- Element state ----

std::any& Window::element_state_any(const ElementId& id) {
    Internal& in = *m_internal;
    // While painting, the id is placed under the current id path, so equal ids under different
    // parents get separate slots. At other times the id alone is the key. A missing slot is
    // created, and each call stamps it with the current frame number.
    GlobalElementId gid{in.painting ? in.id_path : std::vector<ElementId>{}};
    gid.path.push_back(id);
    auto& slot = in.states[gid];
    slot.frame = in.frame_number;
    return slot.value;
}

// Looks without creating a slot or stamping it; null when there is none.
std::any* Window::element_state_at(const GlobalElementId& id) {
    auto it = m_internal->states.find(id);
    return it == m_internal->states.end() ? nullptr : &it->second.value;
}

ScrollHandle Window::scroll_state_for(const GlobalElementId& id) {
    auto& slot = m_internal->states[id];
    slot.frame = m_internal->frame_number;
    // A new slot, or one holding another type, gets a fresh handle. The returned copy shares its
    // state with the stored one, so scrolling through it is kept in the slot.
    if (!slot.value.has_value() || slot.value.type() != typeid(ScrollHandle)) slot.value = ScrollHandle();
    return std::any_cast<ScrollHandle&>(slot.value);
}

// ---- Painting ----

Bounds Window::content_mask() const {
    // With no clip pushed, the whole viewport is the mask.
    if (m_internal->clips.empty()) return {{0, 0}, viewport_size()};
    return m_internal->clips.back();
}

void Window::paint_quad(const Quad& quad) {
    // Painting outside a frame is ignored. Each primitive stores the mask in force at this moment,
    // so later clip changes do not affect it.
    if (!m_next) return;
    m_next->scene.layers[m_internal->layer].primitives.push_back({quad, content_mask()});
}

void Window::paint_shadow(const Shadow& shadow) {
    if (!m_next) return;
    m_next->scene.layers[m_internal->layer].primitives.push_back({shadow, content_mask()});
}

void Window::paint_path(const Path& path) {
    if (!m_next) return;
    m_next->scene.layers[m_internal->layer].primitives.push_back({path, content_mask()});
}

void Window::paint_glyph_run(const GlyphRun& run) {
    if (!m_next) return;
    m_next->scene.layers[m_internal->layer].primitives.push_back({run, content_mask()});
}

void Window::paint_text(Point top_left, std::string_view text, const TextStyle& style) {
    TextLayouter& tl = m_app.text_layouter();
    Font f = style.font();
    TextWrapOptions o;
    // No wrap width is set, so the text breaks at newlines alone. line_height(f) gives the font's
    // own height as the base for the style's line height.
    o.line_height = style.resolved_line_height(tl.line_height(f));
    const auto layout = tl.layout_shared(text, f, o);
    for (const auto& line : layout->lines)
        paint_glyph_run({{top_left.x, top_left.y + line.y + layout->ascent}, line.shaped, style.color});
}

TextLayouter& Window::text() { return m_app.text_layouter(); }

// Must be called while a frame is being built, as m_next is used unchecked. The returned id is an
// index into that frame's hitboxes. The key comes from the canvas and a running number, so two
// hitboxes of one canvas differ. Clipping to the mask keeps hidden parts from being hit.
HitboxId Window::insert_hitbox(const Bounds& bounds, bool occlude_mouse) {
    Frame& f = *m_next;
    Internal& in = *m_internal;
    std::uint64_t key = combine_key(in.canvas_key, 0x5000 + ++in.canvas_seq);
    f.hitboxes.push_back({bounds.intersect(content_mask()), key, occlude_mouse, false, WindowControlArea::None});
    return static_cast<HitboxId>(f.hitboxes.size() - 1);
}

bool Window::is_hovered(HitboxId hitbox) const {
    // An id is an index into one frame's list, so painting code is answered from m_next and other
    // callers from m_last. The hovered set holds keys, not indexes; an id out of range gives
    // false.
    const Frame* f = m_internal->painting ? m_next.get() : m_last.get();
    if (!f || hitbox >= f->hitboxes.size()) return false;
    return m_internal->hovered.contains(f->hitboxes[hitbox].key);
}

void Window::set_cursor(CursorStyle cursor, std::optional<HitboxId> over) {
    // Ignored outside painting.
    if (m_next && m_internal->painting) m_next->cursors.push_back({cursor, over});
}

namespace {
template <class E>
MouseEntry window_listener(MouseEntry::Type type, Window* w, App* app,
                           std::function<void(const E&, DispatchPhase, Window&, App&)> f) {
    // std::get throws if the event holds another type, so the entry type must match E, as Down
    // does with MouseDownEvent.
    return {type, [w, app, f = std::move(f)](const InputEvent& e, DispatchPhase p) { f(std::get<E>(e), p, *w, *app); }};
}
}  // namespace

void Window::on_mouse_down(std::function<void(const MouseDownEvent&, DispatchPhase, Window&, App&)> f) {
    // The listener goes into the frame being built, so m_next must exist; the other listener
    // methods need the same.
    m_next->mouse.push_back(window_listener(MouseEntry::Type::Down, this, &m_app, std::move(f)));
}

void Window::on_mouse_up(std::function<void(const MouseUpEvent&, DispatchPhase, Window&, App&)> f) {
    m_next->mouse.push_back(window_listener(MouseEntry::Type::Up, this, &m_app, std::move(f)));
}

void Window::on_mouse_move(std::function<void(const MouseMoveEvent&, DispatchPhase, Window&, App&)> f) {
    m_next->mouse.push_back(window_listener(MouseEntry::Type::Move, this, &m_app, std::move(f)));
}

void Window::on_scroll_wheel(std::function<void(const ScrollWheelEvent&, DispatchPhase, Window&, App&)> f) {
    m_next->mouse.push_back(window_listener(MouseEntry::Type::Wheel, this, &m_app, std::move(f)));
}

void Window::on_key_down(std::function<void(const KeyDownEvent&, DispatchPhase, Window&, App&)> f) {
    m_next->window_keys.push_back(std::move(f));
}

void Window::defer(std::function<void(Window&, App&)> f) { m_internal->deferred_calls.push_back(std::move(f)); }

// ---- The last frame ----

const Scene& Window::scene() const {
    // A static empty scene keeps the returned reference valid before the first frame.
    static const Scene empty;
    return m_last ? m_last->scene : empty;
}

std::uint64_t Window::frame_count() const { return m_drawn_frames; }

const std::vector<ElementRecord>& Window::elements() const {
    static const std::vector<ElementRecord> empty;
    return m_last ? m_last->records : empty;
}

// Compares the last part of each path, so the first record wins when the id occurs under several
// parents.
std::optional<Bounds> Window::bounds_of(const ElementId& id) const {
    for (const auto& r : elements())
        if (!r.id.path.empty() && r.id.path.back() == id) return r.bounds;
    return std::nullopt;
}

std::optional<Bounds> Window::bounds_of_text(std::string_view text) const {
    for (const auto& r : elements())
        if (r.kind == NodeKind::Text && r.text == text) return r.bounds;
    return std::nullopt;
}

std::vector<std::string> Window::duplicate_ids() const { return m_last ? m_last->duplicates : std::vector<std::string>{}; }

WindowControlArea Window::window_control_at(Point p) const {
    if (!m_last) return WindowControlArea::None;
    // Later hitboxes lie on top, so the search runs backwards. The control area is tested first,
    // so an interactive element with one still reports it; a plain hitbox lets the search continue
    // below.
    for (auto it = m_last->hitboxes.rbegin(); it != m_last->hitboxes.rend(); ++it) {
        if (!it->bounds.contains(p)) continue;
        if (it->control != WindowControlArea::None) return it->control;
        // An interactive element above the caption takes the press itself.
        if (it->interactive || it->occlude) return WindowControlArea::None;
    }
    return WindowControlArea::None;
}

const std::vector<Keystroke>& Window::pending_keystrokes() const { return m_internal->pending; }

// ---- WindowEventHandler ----

void Window::on_frame() { draw(); }

bool Window::on_close_requested() {
    // A window already closing agrees without asking the hook again. If the hook calls close()
    // itself and returns true, the call below returns at once.
    if (m_internal->closing) return true;
    if (m_should_close && !m_should_close(*this, m_app)) return false;
    close();
    return true;
}

bool Window::on_system_quit_requested() {
    // The internal state outlives a close inside the hook (it is destroyed on a later turn).
    auto* internal = m_internal.get();
    // The flag covers just the hook's run and is cleared whether or not the close was refused.
    internal->system_quit = true;
    const bool closed = on_close_requested();
    internal->system_quit = false;
    return closed;
}

void Window::on_resized() {
    request_redraw();
    auto observers = m_observers;
    // Iterates over a copy, so observers may subscribe or cancel during the calls. One added now
    // waits for the next change, and one cancelled now may still be called this time.
    for (auto& [id, f] : std::unordered_map(observers->bounds)) f(*this, m_app);
}

// Tells the bounds observers as a resize does, but requests no redraw.
void Window::on_moved() {
    auto observers = m_observers;
    for (auto& [id, f] : std::unordered_map(observers->bounds)) f(*this, m_app);
}

void Window::on_active_changed(bool) {
    request_redraw();
    auto observers = m_observers;
    for (auto& [id, f] : std::unordered_map(observers->activation)) f(*this, m_app);
}

WindowControlArea Window::on_hit_test(Point content_point) { return window_control_at(content_point); }

bool Window::set_move_step(std::function<Bounds(const Bounds&, Window&, App&)> hook) {
    m_move_step = std::move(hook);
    // Returns the platform's answer on whether it enabled the steps; without a platform window the
    // hook is stored and the result is true.
    return m_platform ? m_platform->enable_move_steps() : true;
}

Bounds Window::on_move_step(const Bounds& proposed) {
    // Without a hook the proposed bounds pass unchanged.
    return m_move_step ? m_move_step(proposed, *this, m_app) : proposed;
}

}  // namespace tesk::ui
