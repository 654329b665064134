/*
 * Simulates a desktop in memory: windows hold their state in plain fields and input is injected
 * through method calls. The input helpers build an event and pass it to send, which notes the
 * pointer, lets window_control act on title bar clicks and hands over what that does not consume
 * to the window's handler. Frames come from run, which alternates the loop handler's pending work
 * with drawing windows that asked for a frame, until nothing is due. The platform lists its
 * windows by raw pointer and each window removes itself when destroyed, so the platform must
 * outlive them.
 */
#include "ui/headless/headless_platform.hpp"

#include <algorithm>

#include "domain/text/utf8.hpp"

namespace tesk::ui::headless {

// ---- Window ----

HeadlessWindow::HeadlessWindow(HeadlessPlatform& platform, const WindowOptions& options, WindowEventHandler& handler)
    : m_platform(platform),
      m_handler(&handler),
      m_title(options.title),
      m_size(platform.options().window_size),
      m_restore(options.bounds.restore),
      m_scale(platform.options().scale_factor),
      m_mode(options.bounds.mode),
      m_shown(options.show),
      m_active(options.focus),
      m_display(options.display) {
    m_system_title_bar = options.system_title_bar;
    // The platform's window_size replaces the size in options.bounds, whose origin is kept. This
    // must precede the copy into m_outer.
    m_restore.size = m_size;
    m_outer = m_restore;
    if (!m_display)
        for (const auto& d : platform.displays())
            if (d.primary) m_display = d.id;
}

HeadlessWindow::~HeadlessWindow() { m_platform.forget(this); }

WindowBounds HeadlessWindow::window_bounds() const { return {m_mode, m_restore}; }

Bounds HeadlessWindow::bounds() const { return m_outer; }

// The stored pointer is relative to the window: (10, 20) in a window at (100, 50) gives (110, 70).
// Empty until an event with a position arrives, and again after a mouse exit.
std::optional<Point> HeadlessWindow::global_pointer_position() const {
    if (!m_pointer) return std::nullopt;
    return m_outer.origin + *m_pointer;
}

void HeadlessWindow::set_title(const std::string& title) {
    m_title = title;
    ++m_title_pushes;
}

// Only the mode and minimized flags change; the size and both stored bounds stay as they were.
// They are set before the callback so that the handler reads the new state.
void HeadlessWindow::maximize() {
    m_mode = WindowMode::Maximized;
    m_minimized = false;
    m_handler->on_resized();
}

void HeadlessWindow::restore() {
    m_mode = WindowMode::Windowed;
    m_minimized = false;
    m_handler->on_resized();
}

void HeadlessWindow::set_fullscreen(bool on) {
    m_mode = on ? WindowMode::FullScreen : WindowMode::Windowed;
    m_handler->on_resized();
}

void HeadlessWindow::activate() { set_active(true); }

void HeadlessWindow::set_bounds(const Bounds& global) {
    m_outer.origin = global.origin;  // the content size stays fixed
    // Moving a maximized or fullscreen window leaves the restore origin alone.
    if (m_mode == WindowMode::Windowed) m_restore.origin = global.origin;
    m_handler->on_moved();
}

void HeadlessWindow::present(const Scene& scene) {
    m_scene = scene;
    ++m_presented;
    m_frame_requested = false;
}

void HeadlessWindow::resize(Size content) {
    m_size = content;
    m_handler->on_resized();
}

// Notifies on a change only, so calling activate twice reports once.
void HeadlessWindow::set_active(bool active) {
    if (m_active == active) return;
    m_active = active;
    m_handler->on_active_changed(active);
}

void HeadlessWindow::send(const InputEvent& event) {
    std::visit(
        [&](const auto& e) {
            // Chosen at compile time for event types that have a position; key events leave the
            // pointer where it was.
            if constexpr (requires { e.position; }) m_pointer = e.position;
        },
        event);
    // Must follow the visit, which may just have stored a position from this same event.
    if (std::holds_alternative<MouseExitEvent>(event)) m_pointer.reset();
    if (window_control(event)) return;
    m_handler->on_input(event);
}

// Returns true when the event must not go on to on_input. A left press on the caption is
// swallowed; a press on another area is given to m_controls and still reaches the content.
bool HeadlessWindow::window_control(const InputEvent& event) {
    if (m_system_title_bar) return false;
    using Command = WindowControlTracker::Command;
    Command command = Command::None;
    bool swallow = false;
    if (const auto* d = std::get_if<MouseDownEvent>(&event); d && d->button == MouseButton::Left) {
        WindowControlArea area = m_handler->on_hit_test(d->position);
        swallow = area == WindowControlArea::Caption;
        if (swallow) m_handler->on_caption_press(*d);
        command = m_controls.press(area, d->click_count);
    } else if (const auto* u = std::get_if<MouseUpEvent>(&event); u && u->button == MouseButton::Left) {
        command = m_controls.release(m_handler->on_hit_test(u->position));
    }
    switch (command) {
        case Command::StartMove:
            start_move();
            break;
        case Command::ToggleMaximize:
            is_maximized() ? restore() : maximize();
            break;
        case Command::Minimize:
            minimize();
            break;
        case Command::Close:
            m_handler->on_input(event);  // the release itself still reaches the content
            m_handler->on_close_requested();
            // Returning true keeps send from delivering the release twice, and send touches no
            // member afterwards, so the handler may destroy the window in on_close_requested.
            return true;
        case Command::None:
            break;
    }
    return swallow;
}

void HeadlessWindow::mouse_move(Point p, PressedButtons pressed, Modifiers mods) {
    send(MouseMoveEvent{p, pressed, mods});
}

void HeadlessWindow::mouse_down(Point p, MouseButton b, Modifiers mods, int clicks) {
    m_pressed.set(b, true);
    send(MouseDownEvent{b, p, mods, clicks});
}

void HeadlessWindow::mouse_up(Point p, MouseButton b, Modifiers mods, int clicks) {
    m_pressed.set(b, false);
    send(MouseUpEvent{b, p, mods, clicks});
}

// The move carries the buttons held before this press; b joins m_pressed only in mouse_down.
void HeadlessWindow::click(Point p, MouseButton b, Modifiers mods) {
    mouse_move(p, m_pressed, mods);
    mouse_down(p, b, mods);
    mouse_up(p, b, mods);
}

void HeadlessWindow::scroll(Point p, Point delta, Modifiers mods) { send(ScrollWheelEvent{p, delta, mods}); }

// Text is derived when the caller gives none and control, alt and super are up: "a" with shift
// types "A", "1" with shift stays "1", and a longer name other than "space" types nothing. An
// unparsable keystroke is ignored.
void HeadlessWindow::key_down(std::string_view keystroke, std::optional<std::string> typed) {
    auto k = parse_keystroke(keystroke);
    if (!k) return;
    Keystroke ks = *k;
    // A modifier pressed as the key itself counts as held in its own event.
    if (ks.key == "shift") ks.modifiers.shift = true;
    if (ks.key == "control") ks.modifiers.control = true;
    if (ks.key == "alt") ks.modifiers.alt = true;
    if (ks.key == "super") ks.modifiers.super = true;
    if (!typed && !ks.modifiers.control && !ks.modifiers.alt && !ks.modifiers.super) {
        if (ks.key == "space") typed = " ";
        else if (ks.key.size() == 1) typed = ks.modifiers.shift && ks.key[0] >= 'a' && ks.key[0] <= 'z'
                                                 ? std::string(1, static_cast<char>(ks.key[0] - 'a' + 'A'))
                                                 : ks.key;
    }
    ks.key_char = typed;
    // The key name stands for the layout's character on the key.
    const bool character_input = typed && is_character_input(ks.modifiers, *typed, ks.key);
    send(KeyDownEvent{ks, false, character_input});
}

void HeadlessWindow::key_up(std::string_view keystroke) {
    auto k = parse_keystroke(keystroke);
    if (k) send(KeyUpEvent{*k});
}

// Sends one key down per code point and no key up. "A" becomes key "a" with shift and key_char
// "A"; capitals outside ASCII go out as their own key without shift.
void HeadlessWindow::type_text(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t start = pos;
        char32_t c = domain::text::next_code_point(text, pos);
        // next_code_point has moved pos past the character, so this slice holds its complete UTF-8
        // bytes, two for "é".
        std::string ch(text.substr(start, pos - start));
        Keystroke ks;
        if (c >= 'A' && c <= 'Z') {
            ks.key = std::string(1, static_cast<char>(c - 'A' + 'a'));
            ks.modifiers.shift = true;
        } else if (c == ' ') {
            ks.key = "space";
        } else {
            ks.key = ch;
        }
        ks.key_char = ch;
        send(KeyDownEvent{ks, false, true});
    }
}

// ---- Services ----

Result<void> FakeUrlOpener::open_url(std::string_view url) {
    // The failure stays set, so later calls fail too, and a failed URL is not recorded in opened.
    if (fail_with) return fail(*fail_with);
    opened.emplace_back(url);
    return {};
}

// With a scripted result, done runs before this call returns. The result is popped first, so a
// callback that asks again gets the next one. Otherwise done waits in m_pending for answer.
void FakePrompts::ask(std::function<void(PromptResult)> done) {
    if (!scripted.empty()) {
        PromptResult r = std::move(scripted.front());
        scripted.pop_front();
        done(std::move(r));
        return;
    }
    m_pending.push_back(std::move(done));
}

void FakePrompts::prompt_for_folder(const FolderPromptOptions& options, std::function<void(PromptResult)> done) {
    prompts_shown.push_back(options.prompt);
    ask(std::move(done));
}

void FakePrompts::prompt_for_save(const SavePromptOptions& options, std::function<void(PromptResult)> done) {
    prompts_shown.push_back(options.prompt);
    save_prompts.push_back(options);
    ask(std::move(done));
}

// Answers the oldest waiting prompt, or returns false if there is none. It leaves the queue before
// done runs, since done may queue another.
bool FakePrompts::answer(PromptResult result) {
    if (m_pending.empty()) return false;
    auto done = std::move(m_pending.front());
    m_pending.pop_front();
    done(std::move(result));
    return true;
}

// Prompts queued by the callbacks during the loop are dropped as well.
void FakePrompts::drop_all() {
    while (answer({PromptOutcome::Dropped, {}, {}})) {
    }
}

// ---- Platform ----

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options) : m_options(std::move(options)) {
    if (m_options.displays.empty())
        m_options.displays.push_back({DisplayId{1}, "Headless", Bounds::from_xywh(0, 0, 1920, 1080),
                                      Bounds::from_xywh(0, 0, 1920, 1040), m_options.scale_factor, true});
}

HeadlessPlatform::~HeadlessPlatform() = default;

void HeadlessPlatform::run(PlatformLoopHandler& handler) {
    handler.on_launch();
    // The round limit ends a loop whose handler requests a frame every time.
    for (int round = 0; round < 100000 && !m_quit; ++round) {
        handler.run_pending();
        bool drew = draw_requested_frames();
        auto due = handler.next_deadline();
        // Nothing sleeps here: a deadline still ahead of m_clock ends the run, while one already
        // reached gets another round. It is read after drawing because on_frame may change it.
        if (!drew && (!due || *due > m_clock.monotonic_now())) break;
    }
}

std::expected<std::unique_ptr<PlatformWindow>, ErrorChain> HeadlessPlatform::open_window(const WindowOptions& options,
                                                                                       WindowEventHandler& handler) {
    // Fails one open only; the error is cleared, so the next call succeeds.
    if (m_fail_window) {
        ErrorChain e = std::move(*m_fail_window);
        m_fail_window.reset();
        return std::unexpected(std::move(e));
    }
    auto w = std::make_unique<HeadlessWindow>(*this, options, handler);
    // The caller owns the window; this pointer stays valid until the window's destructor calls
    // forget.
    m_windows.push_back(w.get());
    return w;
}

void HeadlessPlatform::activate(bool) { ++m_activations; }

bool HeadlessPlatform::draw_requested_frames() {
    bool drew = false;
    // Loops over a copy because on_frame may open a window, which grows m_windows; the new one is
    // first looked at in the next pass.
    for (HeadlessWindow* w : std::vector(m_windows)) {
        if (!w->frame_requested()) continue;
        // Cleared before on_frame so that a frame requested after present, within the callback,
        // survives for the next round.
        w->clear_frame_request();
        w->handler().on_frame();
        drew = true;
    }
    return drew;
}

void HeadlessPlatform::forget(HeadlessWindow* w) { std::erase(m_windows, w); }

}  // namespace tesk::ui::headless
