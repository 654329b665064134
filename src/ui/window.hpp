#pragma once
// A window: its root view, the per-frame pipeline (render → layout → prepaint → paint), input
// dispatch against the last painted frame, focus, element state, and the window's queries,
// commands and hooks. Used on the UI thread only.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_set>
#include <vector>

#include "ui/action.hpp"
#include "ui/backend.hpp"
#include "ui/element.hpp"
#include "ui/element_id.hpp"
#include "ui/entity.hpp"
#include "ui/events.hpp"
#include "ui/focus.hpp"
#include "ui/scene.hpp"
#include "ui/subscription.hpp"
#include "ui/text_layout.hpp"

namespace tesk::ui {

class App;

using WindowId = std::uint64_t;
using HitboxId = std::uint32_t;

// A type-erased root view: an entity with `Element render(Window&, App&)`.
struct AnyView {
    EntityId id = 0;
    std::type_index type = typeid(void);
    std::shared_ptr<void> keep_alive;  // the strong handle
    std::function<Element(Window&, App&)> render;

    template <class V>
    static AnyView of(const Entity<V>& e) {
        auto strong = std::make_shared<Entity<V>>(e);
        AnyView v;
        v.id = e.id();
        v.type = typeid(V);
        v.keep_alive = strong;
        v.render = [weak = e.downgrade()](Window& w, App& a) -> Element {
            auto s = weak.upgrade();
            return s ? (*s)->render(w, a) : Element();
        };
        return v;
    }
    template <class V>
    std::optional<Entity<V>> as() const {
        if (type != typeid(V) || !keep_alive) return std::nullopt;
        return *static_cast<Entity<V>*>(keep_alive.get());
    }
};

// What tests and tools can ask of the last frame.
struct ElementRecord {
    GlobalElementId id;  // empty path for an element without id
    Bounds bounds;
    NodeKind kind = NodeKind::Div;
    std::string text;  // text elements
};

class Window final : public WindowEventHandler {
public:
    Window(App& app, WindowId id);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    WindowId id() const { return m_id; }
    App& app() { return m_app; }
    const AnyView& root() const { return m_root; }
    template <class V>
    std::optional<Entity<V>> root_as() const {
        return m_root.as<V>();
    }

    // Queries
    Size viewport_size() const;
    float scale_factor() const;
    float rem_size() const { return kRemSize; }
    WindowBounds window_bounds() const;
    Bounds bounds() const;
    bool is_maximized() const;
    bool is_fullscreen() const;
    bool is_minimized() const;
    bool is_hidden() const;
    bool is_active() const;
    std::optional<Point> mouse_position() const { return m_mouse; }
    std::optional<Point> global_pointer_position() const;
    Modifiers modifiers() const { return m_modifiers; }
    PressedButtons pressed_buttons() const { return m_pressed; }
    WindowCapabilities capabilities() const;
    std::optional<DisplayId> display() const;
    const std::string& title() const { return m_title; }

    // Commands
    void set_title(std::string_view title);  // pushed to the platform only when it changes
    void minimize();
    void maximize();
    void restore();
    void toggle_maximize();
    void set_fullscreen(bool on);
    void activate();
    void set_bounds(const Bounds& global);
    void request_redraw();
    // Starts moving the window with the current press (window-control caption, Alt-drag).
    void start_window_move();
    void start_window_resize(ResizeEdge edge);
    // Asks the close hook, then closes when it agrees.
    void request_close();
    // As request_close, for a quit request of the system; the close hook can tell it apart.
    void request_system_quit();
    // True while the close hook answers a quit request of the system rather than the user's.
    bool system_quit_requested() const;
    // Closes without asking.
    void close();
    // Closing this window quits the application, whatever other windows are open.
    void quit_app_when_closed() { m_quits_app = true; }

    // Hooks
    void on_next_frame(std::function<void(Window&, App&)> callback);
    // Return false to keep the window open.
    void on_should_close(std::function<bool(Window&, App&)> hook);
    Subscription observe_bounds(std::function<void(Window&, App&)> observer);
    Subscription observe_activation(std::function<void(Window&, App&)> observer);
    // Adjusts each step of a window move (edge snapping); `proposed` is the next outer rectangle
    // in global logical pixels. False when the backend cannot pass the system's own moves through
    // it (the hook then serves only the moves the backend drives).
    bool set_move_step(std::function<Bounds(const Bounds& proposed, Window&, App&)> hook);

    // Focus
    void focus(const FocusHandle& handle);
    void blur();
    std::optional<FocusId> focused() const { return m_focused; }
    bool is_focused(const FocusHandle& handle) const { return m_focused == handle.id(); }
    // The focused element or one inside it has the focus (from the last frame's tree).
    bool contains_focus(const FocusHandle& handle) const;

    // Element state under the current element's global id plus `id`; valid while rendering,
    // prepainting or painting. Kept while some frame asks for it; dropped after a frame that did not.
    std::any& element_state_any(const ElementId& id);
    template <class T>
    T& element_state(const ElementId& id, T initial = T{}) {
        std::any& slot = element_state_any(id);
        if (!slot.has_value() || slot.type() != typeid(T)) slot = std::move(initial);
        return std::any_cast<T&>(slot);
    }
    // The state kept under a full global id (tests, tools).
    std::any* element_state_at(const GlobalElementId& id);

    // Painting (in canvas paint steps and inside the framework)
    void paint_quad(const Quad& quad);
    void paint_shadow(const Shadow& shadow);
    void paint_path(const Path& path);
    void paint_glyph_run(const GlyphRun& run);
    // Lays out and paints one line of text with its baseline at the line box's top + ascent.
    void paint_text(Point top_left, std::string_view text, const TextStyle& style);
    Bounds content_mask() const;
    HitboxId insert_hitbox(const Bounds& bounds, bool occlude_mouse);
    // Whether the pointer was over the hitbox (not occluded) as of the last frame's hit test.
    bool is_hovered(HitboxId hitbox) const;
    void set_cursor(CursorStyle cursor, std::optional<HitboxId> over = std::nullopt);
    // Window-wide mouse and key listeners, for this frame only.
    void on_mouse_down(std::function<void(const MouseDownEvent&, DispatchPhase, Window&, App&)> f);
    void on_mouse_up(std::function<void(const MouseUpEvent&, DispatchPhase, Window&, App&)> f);
    void on_mouse_move(std::function<void(const MouseMoveEvent&, DispatchPhase, Window&, App&)> f);
    void on_scroll_wheel(std::function<void(const ScrollWheelEvent&, DispatchPhase, Window&, App&)> f);
    void on_key_down(std::function<void(const KeyDownEvent&, DispatchPhase, Window&, App&)> f);
    TextLayouter& text();

    // Dispatch
    void stop_propagation() { m_propagate = false; }
    bool propagation_stopped() const { return !m_propagate; }
    // Runs after the current frame's layout pass (from item builders and the like).
    void defer(std::function<void(Window&, App&)> f);
    // Dispatches an action along the focused path, then to the app's global listeners.
    bool dispatch_action(const Action& action);
    // The keystrokes of a sequence in progress.
    const std::vector<Keystroke>& pending_keystrokes() const;

    // The last frame
    const Scene& scene() const;
    std::uint64_t frame_count() const;
    const std::vector<ElementRecord>& elements() const;
    std::optional<Bounds> bounds_of(const ElementId& id) const;  // first element whose own id matches
    std::optional<Bounds> bounds_of_text(std::string_view text) const;
    std::vector<std::string> duplicate_ids() const;
    WindowControlArea window_control_at(Point p) const;
    bool needs_redraw() const;
    // Renders, lays out and paints a frame now and presents it (what on_frame does).
    void draw();

    // WindowEventHandler
    void on_frame() override;
    void on_input(const InputEvent& event) override;
    bool on_close_requested() override;
    bool on_system_quit_requested() override;
    void on_caption_press(const MouseDownEvent& event) override;
    void on_resized() override;
    void on_moved() override;
    void on_active_changed(bool active) override;
    WindowControlArea on_hit_test(Point content_point) override;
    Bounds on_move_step(const Bounds& proposed) override;

    // Set up by the app.
    void attach(std::unique_ptr<PlatformWindow> platform, AnyView root);
    void set_root(AnyView root);
    PlatformWindow* platform_window() { return m_platform.get(); }
    bool shows_entity(EntityId id) const;
    void release_platform_window();

    struct Frame;  // the painted frame: hitboxes, listeners, dispatch tree

private:
    friend class FramePainter;
    void dispatch_mouse(const InputEvent& event);
    void dispatch_key_down(const KeyDownEvent& event);
    void update_hover();
    // Renders, lays out and paints one frame into m_last, without presenting it.
    void render_pass(Size viewport);
    void fire_hover_changes(const std::unordered_set<std::uint64_t>& before);
    void expire_pending_sequence();
    ScrollHandle scroll_state_for(const GlobalElementId& id);
    void update_cursor();
    bool run_key_listeners(const KeyDownEvent& event, const std::vector<int>& path, DispatchPhase phase);
    bool dispatch_action_on_path(const Action& action, const std::vector<int>& path);
    std::vector<int> focus_path() const;
    void fire_binding(std::size_t index);

    App& m_app;
    WindowId m_id;
    std::unique_ptr<PlatformWindow> m_platform;
    AnyView m_root;
    std::string m_title;
    bool m_title_pushed = false;
    bool m_dirty = true;
    bool m_in_draw = false;
    std::uint64_t m_drawn_frames = 0;  // frames presented; a frame may be laid out twice
    bool m_propagate = true;
    std::optional<Point> m_mouse;
    Modifiers m_modifiers;
    PressedButtons m_pressed;
    std::optional<FocusId> m_focused;
    std::unique_ptr<Frame> m_last;
    std::unique_ptr<Frame> m_next;
    std::vector<std::function<void(Window&, App&)>> m_next_frame;
    std::function<bool(Window&, App&)> m_should_close;
    bool m_quits_app = false;
    std::function<Bounds(const Bounds&, Window&, App&)> m_move_step;
    struct Observers;
    std::shared_ptr<Observers> m_observers;
    struct Internal;
    std::unique_ptr<Internal> m_internal;
};

// Embeds a child view: its render output, marked so that its `notify` redraws this window.
template <class V>
Element view(const Entity<V>& entity, Window& window, App& app) {
    Element e = entity->render(window, app);
    if (!e) e = div();
    e.node().view = entity.id();
    return e;
}

}  // namespace tesk::ui
