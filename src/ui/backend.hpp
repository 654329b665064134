#pragma once
// The platform backend interface: what the UI framework asks of a window system.
//
// How a backend plugs in:
// 1. Implement `Platform` (the event loop, displays, window creation, services) and
//    `PlatformWindow` (one native window: queries, commands, presenting a Scene).
// 2. `Platform::run` owns the UI thread's loop. It calls `PlatformLoopHandler::on_launch` once,
//    then, until `quit`, waits for native events or `wake` or the handler's `next_deadline`, and
//    after each wake-up calls `run_pending` (foreground tasks, timers).
// 3. `open_window` creates a native window for the framework's `WindowEventHandler`. The backend
//    delivers input (`on_input`, logical pixels, key names of ui/events.hpp with the typed text
//    merged into `key_char`), size, move and activation changes, close requests (the window stays
//    open unless the handler agrees; then the framework destroys the PlatformWindow object), and
//    calls `on_frame` when a frame was requested (`request_frame`) or the window needs repainting;
//    `on_frame` ends with one `present` of the painted Scene.
// 4. Window-control areas: for a window without a system title bar the backend asks
//    `on_hit_test` for the area under the pointer (caption, minimise, maximise, close). It moves
//    the window itself while the caption is dragged, toggles maximise on a double click there, and
//    acts on minimise, maximise and close when released over the same area (close goes through
//    `on_close_requested`). It provides resize borders itself (`resize_edge_at`).
// 5. All calls into the handlers happen on the UI thread. Only `wake` may be called from others.
// The headless backend (ui/headless/) is the reference used by the tests.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/result.hpp"
#include "ui/events.hpp"
#include "ui/executor.hpp"
#include "ui/geometry.hpp"
#include "ui/scene.hpp"
#include "ui/style.hpp"
#include "ui/text_system.hpp"

namespace tesk::ui {

struct DisplayId {
    std::uint64_t value = 0;
    friend bool operator==(const DisplayId&, const DisplayId&) = default;
};

// A monitor in global logical pixels (device pixels divided by its scale factor).
struct Display {
    DisplayId id;
    std::string name;
    Bounds bounds;
    Bounds visible_bounds;  // the work area, without task bars and docks
    float scale_factor = 1;
    bool primary = false;
};

enum class WindowMode : std::uint8_t { Windowed = 0, Maximized = 1, FullScreen = 2 };

// The window's placement: its mode, and the rectangle it has (or returns to) when windowed.
struct WindowBounds {
    WindowMode mode = WindowMode::Windowed;
    Bounds restore = Bounds::from_xywh(0, 0, 1200, 800);
    friend bool operator==(const WindowBounds&, const WindowBounds&) = default;
};

struct WindowOptions {
    std::string title;
    WindowBounds bounds;
    std::optional<DisplayId> display;
    Size min_size;
    bool system_title_bar = true;  // false: the content draws the title bar (window-control areas)
    bool show = true;
    bool focus = true;
};

enum class WindowControlArea : std::uint8_t { None = 0, Caption = 1, Minimize = 2, Maximize = 3, Close = 4 };

enum class ResizeEdge : std::uint8_t {
    Top = 0,
    TopRight = 1,
    Right = 2,
    BottomRight = 3,
    Bottom = 4,
    BottomLeft = 5,
    Left = 6,
    TopLeft = 7
};

// The resize border under a content point of a window without a system title bar, if any.
std::optional<ResizeEdge> resize_edge_at(Point p, Size content, float border = 5);

// What the backend can do with its windows (Wayland cannot place them, for instance).
struct WindowCapabilities {
    bool report_placement = false;
    bool move = false;
    bool resize = false;
    bool snap = false;
};

// An error with the chain of its causes, as a window that cannot be opened reports it.
struct ErrorChain {
    std::string message;
    std::vector<std::string> causes;
    // "message: cause 1: cause 2"
    std::string to_string() const;
};

// The framework's side of one window, called by the backend on the UI thread.
class WindowEventHandler {
public:
    virtual ~WindowEventHandler() = default;
    virtual void on_frame() = 0;
    virtual void on_input(const InputEvent& event) = 0;
    virtual bool on_close_requested() = 0;
    // The system asks the program to end (a termination signal, the session ending): by default
    // the same as a close request.
    virtual bool on_system_quit_requested() { return on_close_requested(); }
    virtual void on_resized() = 0;
    virtual void on_moved() = 0;
    virtual void on_active_changed(bool active) = 0;
    virtual WindowControlArea on_hit_test(Point content_point) = 0;
    // A press the backend kept for the caption (to move the window): the content sees it only as
    // a press outside whatever is open, so menus close. Default: ignored.
    virtual void on_caption_press(const MouseDownEvent&) {}
    // Each step of a move the backend drives (caption drag, start_move) proposes the window's
    // next outer rectangle; the returned one is used (magnetic edges). Default: unchanged.
    virtual Bounds on_move_step(const Bounds& proposed) { return proposed; }
};

class PlatformWindow {
public:
    virtual ~PlatformWindow() = default;  // destroys the native window

    // Queries
    virtual Size content_size() const = 0;
    virtual float scale_factor() const = 0;
    virtual WindowBounds window_bounds() const = 0;  // mode and restore rectangle, global
    virtual Bounds bounds() const = 0;               // the current outer rectangle, global
    virtual bool is_maximized() const = 0;
    virtual bool is_fullscreen() const = 0;
    virtual bool is_minimized() const = 0;
    virtual bool is_hidden() const = 0;  // not shown, minimised or covered by the desktop as hidden
    virtual bool is_active() const = 0;
    virtual std::optional<Point> pointer_position() const = 0;         // content coordinates
    virtual std::optional<Point> global_pointer_position() const = 0;  // global logical pixels
    virtual std::optional<DisplayId> display() const = 0;
    virtual WindowCapabilities capabilities() const = 0;

    // Commands
    virtual void set_title(const std::string& title) = 0;
    virtual void minimize() = 0;
    virtual void maximize() = 0;
    virtual void restore() = 0;
    virtual void set_fullscreen(bool on) = 0;
    virtual void activate() = 0;
    virtual void set_bounds(const Bounds& global) = 0;  // ignored without the move or resize capability
    virtual void start_move() = 0;                      // move with the pressed pointer until release
    virtual void start_resize(ResizeEdge edge) = 0;
    virtual void set_cursor(CursorStyle cursor) = 0;
    virtual void set_mouse_capture(bool captured) = 0;  // keep receiving mouse events outside
    // From now on the moves the window system runs itself (Windows' caption drag) pass through
    // on_move_step too; false when that cannot be arranged. Moves the backend drives always do.
    virtual bool enable_move_steps() { return true; }
    virtual void request_frame() = 0;                   // call on_frame soon
    virtual void present(const Scene& scene) = 0;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual std::optional<std::string> read_text() = 0;
    virtual void write_text(const std::string& text) = 0;
};

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual Result<void> open_url(std::string_view url) = 0;  // in the default browser
};

enum class PromptOutcome : std::uint8_t { Chosen = 0, Cancelled = 1, Failed = 2, Dropped = 3 };

struct PromptResult {
    PromptOutcome outcome = PromptOutcome::Cancelled;
    std::string path;   // Chosen
    std::string error;  // Failed
};

struct FolderPromptOptions {
    std::string prompt;  // "Open Git repository"
    std::optional<std::string> start_folder;
};

struct SavePromptOptions {
    std::string start_folder;
    std::string suggested_name;
    std::string prompt;
};

// Asynchronous file prompts. `done` runs once on the UI thread; Dropped when the prompt went away
// without an answer (the backend shut down, the dialog service vanished).
class PathPrompts {
public:
    virtual ~PathPrompts() = default;
    virtual void prompt_for_folder(const FolderPromptOptions& options, std::function<void(PromptResult)> done) = 0;
    virtual void prompt_for_save(const SavePromptOptions& options, std::function<void(PromptResult)> done) = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point system_now() const = 0;
    virtual MonotonicTime monotonic_now() const = 0;
};

// The framework's side of the event loop.
class PlatformLoopHandler {
public:
    virtual ~PlatformLoopHandler() = default;
    virtual void on_launch() = 0;
    virtual void run_pending() = 0;  // foreground tasks, due timers, channel drains
    virtual std::optional<MonotonicTime> next_deadline() = 0;
};

class Platform {
public:
    virtual ~Platform() = default;
    virtual void run(PlatformLoopHandler& handler) = 0;  // returns after quit
    virtual void quit() = 0;
    virtual void wake() = 0;  // thread-safe
    virtual std::vector<Display> displays() const = 0;  // stable order
    virtual std::expected<std::unique_ptr<PlatformWindow>, ErrorChain> open_window(const WindowOptions& options,
                                                                                   WindowEventHandler& handler) = 0;
    virtual void activate(bool ignore_other_apps) = 0;  // raise and focus the app
    virtual TextSystem& text_system() = 0;
    virtual Clipboard& clipboard() = 0;
    virtual UrlOpener& url_opener() = 0;
    virtual PathPrompts& prompts() = 0;
    virtual Clock& clock() = 0;
};

// The system and monotonic clocks of the machine (backends may use it as their Clock).
class SystemClock final : public Clock {
public:
    std::chrono::system_clock::time_point system_now() const override { return std::chrono::system_clock::now(); }
    MonotonicTime monotonic_now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace tesk::ui
