/*
 * Runs the UI loop over SDL and owns what the windows share: the GL context, renderer, text system
 * and desktop services. `run` works out how long it may sleep and calls `pump`, which dispatches
 * native events, then runs posted tasks, the handler's pending work and finally the frames that
 * are due. Other threads get in through `post`, `wake` and `quit`, which push an empty event to
 * end the sleep. Windows are held as plain pointers in opening order and must unregister before
 * they go. `create` has to come first, as it sets up SDL before any window exists.
 */
#include "platform/sdl/sdl_platform.hpp"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "platform/gl/gl.hpp"
#include "platform/gl/scene_painter.hpp"
#include "platform/sdl/desktop_services.hpp"
#include "platform/sdl/sdl_window.hpp"

namespace tesk::platform::sdl {
namespace {

// Longest single sleep of `run` in milliseconds, and so about the longest a signal goes unnoticed
// while the loop is idle.
constexpr int kSignalPollMs = 200;

// X11 reports no scale of its own; the desktops' common variables say what the user chose.
float desktop_scale() {
    for (const char* name : {"TESK_SCALE", "GDK_SCALE", "QT_SCALE_FACTOR"}) {
        if (const char* value = std::getenv(name)) {
            char* end = nullptr;
            const float scale = std::strtof(value, &end);
            // A value that does not start with a number, or lies outside 0.5 to 4, is passed over
            // for the next variable: TESK_SCALE=8 with GDK_SCALE=2 gives 2.
            if (end != value && scale >= 0.5f && scale <= 4.0f) return scale;
        }
    }
    return 1.0f;
}

std::uint64_t display_identity(const std::string& name, const SDL_Rect& bounds) {
    // FNV-1a of the name and the position: the same monitor keeps its id across runs.
    std::uint64_t hash = 1469598103934665603ull;
    auto mix = [&](std::string_view bytes) {
        for (unsigned char c : bytes) {
            hash ^= c;
            hash *= 1099511628211ull;
        }
    };
    mix(name);
    // A monitor "DP-1" at 1920,0 hashes "DP-1@1920,0". The position tells two monitors of the same
    // name apart, but moving a monitor also gives it a new id.
    mix(fmt::format("@{},{}", bounds.x, bounds.y));
    return hash;
}

}  // namespace

SdlPlatform::SdlPlatform() = default;

Result<std::unique_ptr<SdlPlatform>> SdlPlatform::create() {
    // X11 first: positions can be set there, which the caption drag and snapping need.
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    // The hints come before SDL_Init because the video driver reads settings such as this one
    // while it starts.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // Otherwise SDL would send a quit event of its own when the last window closes; here the loop
    // ends through `quit`, or through a quit event that finds no window.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The click that brings a window to the front also arrives as a normal click.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return fail(fmt::format("The window system could not be started: {}", SDL_GetError()));
    }
    // From here on, an early return destroys the object, and its destructor shuts SDL down again.
    std::unique_ptr<SdlPlatform> platform(new SdlPlatform());
    platform->m_scale = desktop_scale();
    // Reserves an event type for `wake`, which `dispatch` recognises and ignores.
    platform->m_wake_event = SDL_RegisterEvents(1);
    auto text = text::FontTextSystem::create();
    if (!text) return fail(text.error());
    platform->m_text = std::move(*text);
    platform->m_clipboard = std::make_unique<SdlClipboard>();
    platform->m_url_opener = std::make_unique<XdgUrlOpener>();
    auto* raw = platform.get();
    // The raw pointer stays valid for the prompt threads because the destructor resets
    // `m_prompts`, and with it their `post`, before anything else.
    platform->m_prompts = std::make_unique<DialogPathPrompts>([raw](std::function<void()> task) { raw->post(std::move(task)); });
    // SDL picks a window's pixel format when it creates the window, so these attributes must be
    // set before the first `open_window`.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    return platform;
}

// The order matters. The prompts go first, since their threads may still call `post` on this
// object; the renderer goes while its GL context still exists; SDL_Quit comes last, after
// everything that uses SDL here.
SdlPlatform::~SdlPlatform() {
    m_prompts.reset();
    m_renderer.reset();
    if (m_gl_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_gl_context));
    SDL_Quit();
}

const char* SdlPlatform::video_driver() const {
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

void SdlPlatform::post(std::function<void()> task) {
    // The task is queued before the wake-up; the other way round, the loop could wake, find
    // nothing and go back to sleep with the task waiting.
    m_posted.add(std::move(task));
    wake();
}

// The event carries no data and only ends the wait in `pump`. SDL_PushEvent may be called from any
// thread.
void SdlPlatform::wake() {
    SDL_Event event{};
    event.type = m_wake_event;
    SDL_PushEvent(&event);
}

void SdlPlatform::quit() {
    m_quit = true;
    wake();
}

void SdlPlatform::run(ui::PlatformLoopHandler& handler) {
    m_handler = &handler;
    // Cleared before `on_launch`, so a `quit` made during launch ends the loop before its first
    // pump, while one made before `run` has no effect.
    m_quit = false;
    handler.on_launch();
    while (!m_quit) {
        // SIGINT and SIGTERM reach whichever thread the kernel picks; SDL notes them and turns
        // them into a quit event at its next pump, which a thread asleep in the window system's
        // wait would not do before the next input. The wait is bounded for that.
        int timeout = kSignalPollMs;
        if (auto deadline = handler.next_deadline()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
            // A deadline already past gives 0, one 35 ms away gives 35, and one 1500 ms away gives
            // 200, after which the loop comes round and measures again.
            timeout = static_cast<int>(std::clamp<long long>(left.count(), 0, kSignalPollMs));
        }
        const auto now = std::chrono::steady_clock::now();
        for (auto* window : m_windows) {
            if (window->frame_requested() && !window->is_minimized()) {
                // Wake when the window's next refresh slot begins.
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(window->pacer().wait(now));
                timeout = std::min(timeout, static_cast<int>(wait.count()));
            }
            // A drag polls the pointer at about the display's rate.
            if (window->dragging()) timeout = std::min(timeout, 8);
        }
        pump(timeout);
    }
    m_handler = nullptr;
}

// Waits for one event, then drains the queue without waiting, so a burst of input is handled
// before any drawing. Frames run last to show what the events, the drag and the tasks changed. A
// negative timeout waits without limit; `run` never passes one.
void SdlPlatform::pump(int timeout_ms) {
    SDL_Event event;
    const int got = timeout_ms < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout_ms);
    if (got == 1) {
        dispatch(event);
        while (!m_quit && SDL_PollEvent(&event) == 1) dispatch(event);
    }
    for (auto* window : m_windows) window->follow_drag();
    m_posted.run();
    // Null when `pump` is called outside `run`.
    if (m_handler) m_handler->run_pending();
    run_frames();
}

void SdlPlatform::run_frames() {
    // A window may close itself during its frame, so each is looked up afresh.
    // Input that arrived within one refresh of the last frame waits for the next slot, so that
    // any number of events folds into one frame per refresh.
    const auto now = std::chrono::steady_clock::now();
    // Ids are collected first because a frame may change `m_windows`, which would invalidate the
    // iteration.
    std::vector<unsigned> ids;
    for (auto* window : m_windows) {
        if (window->frame_requested() && !window->is_minimized() && window->pacer().wait(now) == ui::FramePacer::Clock::duration::zero())
            ids.push_back(window->id());
    }
    for (auto id : ids) {
        if (auto* window = window_by_id(id)) {
            // Noted before the frame runs, since the window may be gone afterwards. It uses the
            // time taken at the start of the round, so painting time does not push the next slot
            // back.
            window->pacer().drawn(now);
            window->run_frame();
        }
    }
}

SdlWindow* SdlPlatform::window_by_id(unsigned id) const {
    for (auto* window : m_windows) {
        if (window->id() == id) return window;
    }
    return nullptr;
}

void SdlPlatform::dispatch(const SDL_Event& event) {
    // The wake event's number is known only at run time, so it cannot be a case in the switch
    // below.
    if (event.type == m_wake_event) return;
    if (event.type == SDL_QUIT) {
        // SIGINT, SIGTERM or the session ending: the oldest window decides, as its close
        // button would; without windows there is nothing to guard.
        if (m_windows.empty()) {
            m_quit = true;
        } else {
            // `m_quit` stays unset here: the window may have a reason to stay open.
            m_windows.front()->request_system_quit();
        }
        return;
    }
    unsigned id = 0;
    // Each event kind keeps its window id in its own member of the SDL_Event union, so the type
    // decides which one may be read. Kinds not listed are dropped.
    switch (event.type) {
        case SDL_WINDOWEVENT: id = event.window.windowID; break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: id = event.key.windowID; break;
        case SDL_TEXTINPUT: id = event.text.windowID; break;
        case SDL_MOUSEMOTION: id = event.motion.windowID; break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: id = event.button.windowID; break;
        case SDL_MOUSEWHEEL: id = event.wheel.windowID; break;
        default: return;
    }
    // Events still queued for a window that has closed find no match and are ignored.
    if (auto* window = window_by_id(id)) window->handle_event(event);
}

// Reports monitors in logical pixels by dividing SDL's pixel rectangles by the one scale:
// 3840x2160 at scale 1.5 becomes 2560x1440. A monitor whose bounds cannot be read is left out.
std::vector<ui::Display> SdlPlatform::displays() const {
    std::vector<ui::Display> result;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect bounds{};
        SDL_Rect usable{};
        if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
        if (SDL_GetDisplayUsableBounds(i, &usable) != 0) usable = bounds;
        const char* name = SDL_GetDisplayName(i);
        ui::Display display;
        display.name = name ? name : fmt::format("Display {}", i + 1);
        // The id comes from the unscaled bounds, so changing the scale setting does not change it.
        display.id = ui::DisplayId{display_identity(display.name, bounds)};
        const float s = m_scale;
        display.bounds = ui::Bounds::from_xywh(static_cast<float>(bounds.x) / s, static_cast<float>(bounds.y) / s,
                                               static_cast<float>(bounds.w) / s, static_cast<float>(bounds.h) / s);
        display.visible_bounds = ui::Bounds::from_xywh(static_cast<float>(usable.x) / s, static_cast<float>(usable.y) / s,
                                                       static_cast<float>(usable.w) / s, static_cast<float>(usable.h) / s);
        display.scale_factor = s;
        // The monitor at the origin is taken as primary; if none lies there, the first in the list
        // is chosen below, so a non-empty result has a primary.
        display.primary = bounds.x == 0 && bounds.y == 0;
        result.push_back(std::move(display));
    }
    if (!result.empty() && std::ranges::none_of(result, [](const auto& d) { return d.primary; })) result.front().primary = true;
    return result;
}

std::expected<std::unique_ptr<ui::PlatformWindow>, ui::ErrorChain> SdlPlatform::open_window(
    const ui::WindowOptions& options, ui::WindowEventHandler& handler) {
    const auto error = [](std::string cause) {
        return std::unexpected(ui::ErrorChain{"The window could not be opened", {std::move(cause)}});
    };
    // The restore rectangle goes onto the requested display when it lies elsewhere.
    ui::Bounds rect = options.bounds.restore;
    if (options.display) {
        for (const auto& display : displays()) {
            if (display.id == *options.display && !display.visible_bounds.intersects(rect)) {
                const auto area = display.visible_bounds;
                // Centres the window: 800x600 on a 1920x1080 area starting at 1920,0 goes to
                // 2480,240. The `max` pins a window larger than the area to its top left corner
                // instead of pushing it off the edge.
                rect.origin = {area.origin.x + std::max(0.0f, (area.size.width - rect.size.width) / 2),
                               area.origin.y + std::max(0.0f, (area.size.height - rect.size.height) / 2)};
            }
        }
    }
    // Created hidden, so nothing appears before the context, the renderer and the `SdlWindow` are
    // ready.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    if (!options.system_title_bar) flags |= SDL_WINDOW_BORDERLESS;
    const float s = m_scale;
    // SDL gets device pixels, so the logical rectangle is multiplied by the scale. Width and
    // height are kept at 1 or more, even when a tiny size rounds to 0.
    SDL_Window* native = SDL_CreateWindow(options.title.c_str(), static_cast<int>(std::lround(rect.origin.x * s)),
                                          static_cast<int>(std::lround(rect.origin.y * s)),
                                          std::max(1, static_cast<int>(std::lround(rect.size.width * s))),
                                          std::max(1, static_cast<int>(std::lround(rect.size.height * s))), flags);
    if (native == nullptr) return error(SDL_GetError());
    // SDL needs a window to create a context, so the first one opened brings it into being; later
    // windows reuse it and the renderer.
    if (m_gl_context == nullptr) {
        m_gl_context = SDL_GL_CreateContext(native);
        if (m_gl_context == nullptr) {
            // The message is copied before the window is destroyed, because further SDL calls may
            // overwrite the error text.
            std::string cause = fmt::format("no OpenGL 3.3 context: {}", SDL_GetError());
            SDL_DestroyWindow(native);
            return error(std::move(cause));
        }
        SDL_GL_MakeCurrent(native, static_cast<SDL_GLContext>(m_gl_context));
        auto renderer = gl::Renderer::create();
        if (!renderer) {
            SDL_DestroyWindow(native);
            return error(renderer.error());
        }
        m_renderer = std::move(*renderer);
    }
    auto window = std::make_unique<SdlWindow>(*this, native, options, handler);
    // Registered before it is shown, so that events caused by showing it can be matched to the
    // window.
    m_windows.push_back(window.get());
    if (options.show) {
        SDL_ShowWindow(native);
        if (options.focus) SDL_RaiseWindow(native);
    }
    // Applied after creation at the restore rectangle, which gives the window a normal size to
    // return to.
    if (options.bounds.mode == ui::WindowMode::Maximized) window->maximize();
    if (options.bounds.mode == ui::WindowMode::FullScreen) window->set_fullscreen(true);
    return window;
}

void SdlPlatform::unregister_window(SdlWindow* window) { std::erase(m_windows, window); }

// Brings forward the oldest window that is not hidden; does nothing when there is none.
void SdlPlatform::activate(bool /*ignore_other_apps*/) {
    for (auto* window : m_windows) {
        if (!window->is_hidden()) {
            window->activate();
            return;
        }
    }
}

ui::Clipboard& SdlPlatform::clipboard() { return *m_clipboard; }
ui::UrlOpener& SdlPlatform::url_opener() { return *m_url_opener; }
ui::PathPrompts& SdlPlatform::prompts() { return *m_prompts; }

void SdlPlatform::draw(SdlWindow& window, const ui::Scene& scene) {
    if (m_gl_context == nullptr || !m_renderer) return;
    // One context serves all windows, so it must be pointed at this window before any GL call;
    // otherwise the frame would land in whichever window was drawn last.
    SDL_GL_MakeCurrent(window.native(), static_cast<SDL_GLContext>(m_gl_context));
    if (window.first_present()) {
        // Each surface swaps in step with the display where the driver offers that; the pacer
        // keeps to the display's rate either way, or to 60 frames a second without it.
        const bool synced = SDL_GL_SetSwapInterval(1) == 0;
        SDL_DisplayMode mode{};
        // 0 stands for an unknown rate, both when the query fails and when SDL itself reports
        // none.
        const int hertz = SDL_GetWindowDisplayMode(window.native(), &mode) == 0 ? mode.refresh_rate : 0;
        window.pacer().set_refresh(hertz, synced);
    }
    int width = 0;
    int height = 0;
    // Read anew for each frame, so a resize or a move to another mode is picked up without extra
    // bookkeeping.
    SDL_GL_GetDrawableSize(window.native(), &width, &height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Painting fills `m_list` and the renderer then draws that list with the same atlas, so the
    // two calls cannot be swapped.
    gl::paint_scene(scene, width, height, m_text->atlas(), m_list);
    m_renderer->draw(m_list, m_text->atlas(), {0, 0, 0, 1});
    SDL_GL_SwapWindow(window.native());
}

}  // namespace tesk::platform::sdl
