#pragma once
// The layer's backend on Windows: Win32 windows and input, one OpenGL 3.3 core context through
// WGL shared by all windows and drawn by the same renderer as on Linux, DirectWrite text into the
// same glyph atlas, and the system's clipboard, browser and file dialogs. The process is aware of
// each monitor's DPI: logical pixels are device pixels divided by the window's (or monitor's)
// scale, 1 at 96 dpi.
//
// While the system runs a modal loop of its own (a caption drag, a resize), a timer keeps the
// posted tasks, timers and frames running. Ctrl+C and Ctrl+Break on the console reach the
// oldest open window's close hook, so its guards apply.

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "domain/result.hpp"
#include "platform/desktop/posted_tasks.hpp"
#include "platform/gl/draw_list.hpp"
#include "platform/gl/renderer.hpp"
#include "platform/text/windows/dwrite_text_system.hpp"
#include "platform/windows_ui/wgl_context.hpp"
#include "ui/backend.hpp"

namespace tesk::platform::windows_ui {

class Win32Window;

class Win32Platform final : public ui::Platform {
public:
    static Result<std::unique_ptr<Win32Platform>> create();
    ~Win32Platform() override;

    void run(ui::PlatformLoopHandler& handler) override;
    void quit() override;  // safe from any thread
    void wake() override;
    std::vector<ui::Display> displays() const override;
    std::expected<std::unique_ptr<ui::PlatformWindow>, ui::ErrorChain> open_window(
        const ui::WindowOptions& options, ui::WindowEventHandler& handler) override;
    void activate(bool ignore_other_apps) override;
    ui::TextSystem& text_system() override { return *m_text; }
    ui::Clipboard& clipboard() override { return *m_clipboard; }
    ui::UrlOpener& url_opener() override { return *m_url_opener; }
    ui::PathPrompts& prompts() override { return *m_prompts; }
    ui::Clock& clock() override { return m_clock; }

    // Handles the messages that are waiting or arrive within `timeout_ms`, then the posted
    // callbacks, the loop handler's work and the due frames. `run` repeats this.
    void pump(int timeout_ms);
    // Runs `task` on the UI thread soon; safe from any thread.
    void post(std::function<void()> task);
    // The posted callbacks, the loop handler's work and the due frames, also from inside the
    // system's modal loops.
    void service();

    // Used by the windows.
    void unregister_window(Win32Window* window);
    void draw(Win32Window& window, const ui::Scene& scene);
    [[nodiscard]] HWND message_window() const { return m_message_window; }

private:
    Win32Platform() = default;
    void run_frames();
    void request_close_of_oldest();
    static LRESULT CALLBACK message_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    static BOOL WINAPI console_control(DWORD type);

    bool m_ole_initialised = false;
    HWND m_message_window = nullptr;
    std::atomic<bool> m_quit = false;
    bool m_servicing = false;
    std::vector<Win32Window*> m_windows;  // in opening order
    std::unique_ptr<WglContext> m_gl;
    std::unique_ptr<gl::Renderer> m_renderer;
    gl::DrawList m_list;
    std::unique_ptr<text::DWriteTextSystem> m_text;
    std::unique_ptr<ui::Clipboard> m_clipboard;
    std::unique_ptr<ui::UrlOpener> m_url_opener;
    std::unique_ptr<ui::PathPrompts> m_prompts;
    ui::SystemClock m_clock;
    ui::PlatformLoopHandler* m_handler = nullptr;
    PostedTasks m_posted;
};

// The scale of a DPI value: 1 at 96.
float scale_for_dpi(unsigned dpi);

}  // namespace tesk::platform::windows_ui
