#pragma once
// The layer's backend for real windows: SDL2 (its X11 driver first) for windows, input and the
// clipboard, one OpenGL 3.3 core context shared by all windows, the text system over the
// installed fonts, and the desktop's own programs for URLs and file prompts.
//
// The close request of the window manager and the signals SIGINT and SIGTERM (which SDL turns
// into a quit event) reach the oldest open window's close hook, so its guards apply.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "domain/result.hpp"
#include "platform/desktop/posted_tasks.hpp"
#include "platform/gl/draw_list.hpp"
#include "platform/gl/renderer.hpp"
#include "platform/text/font_text_system.hpp"
#include "ui/backend.hpp"

union SDL_Event;

namespace tesk::platform::sdl {

class SdlWindow;

class SdlPlatform final : public ui::Platform {
public:
    static Result<std::unique_ptr<SdlPlatform>> create();
    ~SdlPlatform() override;

    void run(ui::PlatformLoopHandler& handler) override;
    void quit() override;  // safe from any thread
    void wake() override;
    std::vector<ui::Display> displays() const override;
    std::expected<std::unique_ptr<ui::PlatformWindow>, ui::ErrorChain> open_window(
        const ui::WindowOptions& options, ui::WindowEventHandler& handler) override;
    void activate(bool ignore_other_apps) override;
    ui::TextSystem& text_system() override { return *m_text; }
    ui::Clipboard& clipboard() override;
    ui::UrlOpener& url_opener() override;
    ui::PathPrompts& prompts() override;
    ui::Clock& clock() override { return m_clock; }

    // Handles the native events that are waiting, or that arrive within `timeout_ms`; then the
    // posted callbacks and the due frames. `run` repeats this; tests call it directly.
    void pump(int timeout_ms);
    // Runs `task` on the UI thread soon; safe from any thread.
    void post(std::function<void()> task);

    // The scale from global logical pixels to device pixels.
    [[nodiscard]] float scale() const { return m_scale; }
    [[nodiscard]] const char* video_driver() const;

    // Used by the windows.
    void unregister_window(SdlWindow* window);
    void draw(SdlWindow& window, const ui::Scene& scene);

private:
    SdlPlatform();
    void dispatch(const SDL_Event& event);
    void run_frames();
    SdlWindow* window_by_id(unsigned id) const;

    float m_scale = 1;
    std::atomic<bool> m_quit = false;
    unsigned m_wake_event = 0;
    std::vector<SdlWindow*> m_windows;  // in opening order
    void* m_gl_context = nullptr;
    std::unique_ptr<gl::Renderer> m_renderer;
    gl::DrawList m_list;
    std::unique_ptr<text::FontTextSystem> m_text;
    std::unique_ptr<ui::Clipboard> m_clipboard;
    std::unique_ptr<ui::UrlOpener> m_url_opener;
    std::unique_ptr<ui::PathPrompts> m_prompts;
    ui::SystemClock m_clock;
    ui::PlatformLoopHandler* m_handler = nullptr;
    PostedTasks m_posted;
};

}  // namespace tesk::platform::sdl
