// Input dispatch against the last painted frame: hover, mouse capture, the capture and bubble
// phases, clicks, and the key path (capture listeners, key bindings, bubble listeners).
#include "ui/window.hpp"

#include <algorithm>
#include <unordered_set>

#include "ui/app.hpp"
#include "ui/window_state.hpp"

namespace tesk::ui {

namespace {

// Keys of the hitboxes under p, topmost first, down to the first that occludes.
std::unordered_set<std::uint64_t> hit_test(const Window::Frame& frame, Point p) {
    std::unordered_set<std::uint64_t> hit;
    for (auto it = frame.hitboxes.rbegin(); it != frame.hitboxes.rend(); ++it) {
        if (!it->bounds.contains(p)) continue;
        hit.insert(it->key);
        if (it->occlude) break;
    }
    return hit;
}

Point event_position(const InputEvent& e) {
    return std::visit(
        [](const auto& ev) -> Point {
            if constexpr (requires { ev.position; }) return ev.position;
            else return {};
        },
        e);
}

}  // namespace

void Window::update_hover() {
    Internal& in = *m_internal;
    if (in.captured) {
        update_cursor();
        return;
    }
    std::unordered_set<std::uint64_t> next;
    if (m_last && m_mouse) next = hit_test(*m_last, *m_mouse);
    if (next != in.hovered) {
        auto before = std::exchange(in.hovered, std::move(next));
        request_redraw();
        fire_hover_changes(before);
    }
    update_cursor();
}

void Window::fire_hover_changes(const std::unordered_set<std::uint64_t>& before) {
    if (!m_last || m_last->hovers.empty()) return;
    const Internal& in = *m_internal;
    // Leaves first, then enters, each in paint order.
    for (bool entering : {false, true}) {
        for (const auto& h : m_last->hovers) {
            bool now = in.hovered.contains(h.key);
            if (now != entering || before.contains(h.key) == now) continue;
            for (auto& f : h.element->hover_changed) f(now, *this, m_app);
        }
    }
}

void Window::update_cursor() {
    if (!m_last || !m_platform) return;
    CursorStyle style = CursorStyle::Arrow;
    bool found = false;
    for (auto it = m_last->cursors.rbegin(); it != m_last->cursors.rend() && !found; ++it)
        if (!it->hitbox) style = it->style, found = true;
    for (auto it = m_last->cursors.rbegin(); it != m_last->cursors.rend() && !found; ++it)
        if (is_hovered(*it->hitbox)) style = it->style, found = true;
    if (style != m_internal->cursor) {
        m_internal->cursor = style;
        m_platform->set_cursor(style);
    }
}

void Window::on_input(const InputEvent& event) {
    if (m_internal->closing) return;
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (requires { e.modifiers; }) m_modifiers = e.modifiers;
            if constexpr (std::is_same_v<E, ModifiersChangedEvent>) m_modifiers = e.modifiers;
        },
        event);
    if (const auto* k = std::get_if<KeyDownEvent>(&event)) {
        m_modifiers = k->keystroke.modifiers;
        dispatch_key_down(*k);
        return;
    }
    if (const auto* k = std::get_if<KeyUpEvent>(&event)) {
        if (!m_last) return;
        std::vector<int> path = focus_path();
        m_propagate = true;
        for (auto it = path.rbegin(); it != path.rend() && m_propagate; ++it) {
            auto* el = m_last->dispatch[static_cast<std::size_t>(*it)].element;
            if (!el) continue;
            for (auto& l : el->key_up) {
                l.fn(*k, *this, m_app);
                if (!m_propagate) break;
            }
        }
        return;
    }
    if (std::holds_alternative<ModifiersChangedEvent>(event)) return;
    auto before = m_internal->hovered;
    dispatch_mouse(event);
    if (m_internal->hovered != before) fire_hover_changes(before);
}

void Window::on_caption_press(const MouseDownEvent& event) {
    Internal& in = *m_internal;
    if (in.closing || !m_last || in.captured) return;
    // Only the outside listeners run: the press moves the window, it neither clicks nor captures.
    const auto hovered = std::exchange(in.hovered, hit_test(*m_last, event.position));
    m_propagate = true;
    const InputEvent press = event;
    for (auto& entry : m_last->mouse) {
        if (!m_propagate) break;
        if (entry.type == MouseEntry::Type::Down && entry.outside) entry.fn(press, DispatchPhase::Capture);
    }
    in.hovered = hovered;
    request_redraw();
}

void Window::dispatch_mouse(const InputEvent& event) {
    Internal& in = *m_internal;
    if (std::holds_alternative<MouseExitEvent>(event)) {
        m_mouse.reset();
        if (!in.captured && !in.hovered.empty()) {
            in.hovered.clear();
            request_redraw();
        }
        update_cursor();
        return;
    }
    m_mouse = event_position(event);
    if (!m_last) return;
    MouseEntry::Type type = MouseEntry::Type::Move;
    std::unordered_set<std::uint64_t> released_over;
    if (const auto* d = std::get_if<MouseDownEvent>(&event)) {
        type = MouseEntry::Type::Down;
        m_pressed.set(d->button, true);
        // Another button during a press still goes to the elements that took the first one.
        if (in.captured) {
            in.hovered = *in.captured;
        } else {
            in.hovered = hit_test(*m_last, d->position);
            in.captured = in.hovered;
            if (m_platform) m_platform->set_mouse_capture(true);
        }
        if (d->button == MouseButton::Left) {
            in.click_keys.clear();  // filled by the click targets the press reaches
            in.click_down = *d;
        }
    } else if (const auto* u = std::get_if<MouseUpEvent>(&event)) {
        type = MouseEntry::Type::Up;
        m_pressed.set(u->button, false);
        // The release goes to the pressed elements, wherever the pointer is; a click needs the
        // pointer still over the element.
        released_over = hit_test(*m_last, u->position);
        in.hovered = in.captured ? *in.captured : released_over;
    } else if (const auto* m = std::get_if<MouseMoveEvent>(&event)) {
        m_pressed = m->pressed;
        if (in.captured && m->pressed.none()) {
            // The release happened where we could not see it.
            in.captured.reset();
            if (m_platform) m_platform->set_mouse_capture(false);
        }
        if (!in.captured) {
            auto next = hit_test(*m_last, m->position);
            if (next != in.hovered) {
                in.hovered = std::move(next);
                request_redraw();
            }
        }
    } else if (std::holds_alternative<ScrollWheelEvent>(event)) {
        type = MouseEntry::Type::Wheel;
        if (!in.captured) in.hovered = hit_test(*m_last, m_mouse.value_or(Point{}));
    }

    // Frames are drawn by the loop, and closed windows are destroyed by it, never inside a listener:
    // the last frame stays valid for the whole dispatch.
    m_propagate = true;
    auto& entries = m_last->mouse;
    for (std::size_t i = 0; i < entries.size() && m_propagate; ++i)
        if (entries[i].type == type) entries[i].fn(event, DispatchPhase::Capture);
    for (std::size_t i = entries.size(); i-- > 0 && m_propagate;)
        if (entries[i].type == type) entries[i].fn(event, DispatchPhase::Bubble);
    if (const auto* u = std::get_if<MouseUpEvent>(&event); u && u->button == MouseButton::Left) {
        auto keys = std::move(in.click_keys);
        in.click_keys.clear();
        ClickEvent click{in.click_down, *u};
        // Clicks bubble from the innermost element.
        for (std::size_t i = m_last->clicks.size(); i-- > 0 && m_propagate;) {
            const auto& c = m_last->clicks[i];
            if (std::find(keys.begin(), keys.end(), c.key) == keys.end() || !released_over.contains(c.key)) continue;
            for (auto& l : c.element->click) {
                l.fn(click, *this, m_app);
                if (!m_propagate) break;
            }
        }
    }
    if (const auto* u = std::get_if<MouseUpEvent>(&event); u && m_pressed.none()) {
        in.captured.reset();
        in.hovered = std::move(released_over);
        if (m_platform) m_platform->set_mouse_capture(false);
        request_redraw();
    }
    if (type == MouseEntry::Type::Down || type == MouseEntry::Type::Up) request_redraw();
    update_cursor();
}

// ---- Keys ----

bool Window::run_key_listeners(const KeyDownEvent& event, const std::vector<int>& path, DispatchPhase phase) {
    m_propagate = true;
    auto run_node = [&](int index) {
        auto* el = m_last->dispatch[static_cast<std::size_t>(index)].element;
        if (!el) return;
        for (auto& l : el->key_down) {
            if (l.phase != phase) continue;
            l.fn(event, *this, m_app);
            if (!m_propagate) return;
        }
    };
    auto run_window = [&] {
        for (auto& f : m_last->window_keys) {
            f(event, phase, *this, m_app);
            if (!m_propagate) return;
        }
    };
    if (phase == DispatchPhase::Capture) {
        run_window();
        for (std::size_t i = 0; i < path.size() && m_propagate; ++i) run_node(path[i]);
    } else {
        for (std::size_t i = path.size(); i-- > 0 && m_propagate;) run_node(path[i]);
        if (m_propagate) run_window();
    }
    return !m_propagate;
}

bool Window::dispatch_action_on_path(const Action& action, const std::vector<int>& path) {
    if (m_last) {
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            auto* el = m_last->dispatch[static_cast<std::size_t>(*it)].element;
            if (!el) continue;
            for (auto& [name, handler] : el->actions) {
                if (name != action.name()) continue;
                handler(action, *this, m_app);
                return true;
            }
        }
    }
    return m_app.dispatch_global_action(action);
}

bool Window::dispatch_action(const Action& action) { return dispatch_action_on_path(action, focus_path()); }

void Window::fire_binding(std::size_t index) {
    auto bindings = m_app.keymap().bindings();
    if (index >= bindings.size()) return;
    auto action = bindings[index].action;  // the keymap may change inside the handler
    dispatch_action(*action);
}

void Window::expire_pending_sequence() {
    Internal& in = *m_internal;
    if (in.pending.empty()) return;
    auto typed = std::move(in.pending);
    in.pending.clear();
    in.pending_timer.cancel();
    if (!m_last) return;
    std::vector<std::string> contexts;
    for (int i : focus_path()) {
        auto* el = m_last->dispatch[static_cast<std::size_t>(i)].element;
        if (el && el->key_context) contexts.push_back(*el->key_context);
    }
    // Only an exact match fires once the sequence timed out.
    auto r = resolve_binding(m_app.keymap().bindings(), typed, contexts);
    if (r.matched) fire_binding(*r.matched);
}

void Window::dispatch_key_down(const KeyDownEvent& event) {
    if (!m_last) return;
    Internal& in = *m_internal;
    std::vector<int> path = focus_path();
    // 1. Capture-phase key listeners, root to focused element.
    if (run_key_listeners(event, path, DispatchPhase::Capture)) return;
    if (!m_last) return;
    // A modifier key held down repeats, but it was pressed once: it neither starts nor
    // continues a sequence ("shift shift" means two presses).
    if (event.is_held && event.keystroke.is_modifier_key()) {
        run_key_listeners(event, path, DispatchPhase::Bubble);
        return;
    }
    // Text typed with AltGr (character input while Ctrl or Alt is held) is typing, not a
    // shortcut: AltGr+F must not open what Alt+F opens.
    const Modifiers& held = event.keystroke.modifiers;
    if (event.is_character_input && (held.control || held.alt || held.super)) {
        run_key_listeners(event, path, DispatchPhase::Bubble);
        return;
    }
    // 2. Key bindings against the key-context path.
    std::vector<std::string> contexts;
    for (int i : path) {
        auto* el = m_last->dispatch[static_cast<std::size_t>(i)].element;
        if (el && el->key_context) contexts.push_back(*el->key_context);
    }
    std::vector<Keystroke> typed = in.pending;
    typed.push_back(event.keystroke);
    auto r = resolve_binding(m_app.keymap().bindings(), typed, contexts);
    if (!r.pending && !r.matched && !in.pending.empty()) {
        // The sequence broke off: what was typed before it runs its own binding, if it has one,
        // and the new keystroke counts on its own.
        auto before = resolve_binding(m_app.keymap().bindings(), in.pending, contexts);
        in.pending.clear();
        in.pending_timer.cancel();
        if (before.matched) {
            auto action = m_app.keymap().bindings()[*before.matched].action;
            dispatch_action_on_path(*action, path);
            if (!m_last) return;
        }
        typed = {event.keystroke};
        r = resolve_binding(m_app.keymap().bindings(), typed, contexts);
    }
    if (r.pending) {
        in.pending = typed;
        WindowId id = m_id;
        in.pending_timer = m_app.start_timer(kKeySequenceTimeout, [id](App& app) {
            if (Window* w = app.window(id)) w->expire_pending_sequence();
        });
        return;
    }
    in.pending.clear();
    in.pending_timer.cancel();
    if (r.matched) {
        auto action = m_app.keymap().bindings()[*r.matched].action;
        if (dispatch_action_on_path(*action, path)) return;
    }
    if (!m_last) return;
    // 3. Bubble-phase key listeners, focused element to root.
    run_key_listeners(event, path, DispatchPhase::Bubble);
}

}  // namespace tesk::ui
