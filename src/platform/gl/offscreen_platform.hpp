#pragma once
// A backend without any display for looking at what a view shows: the headless backend's loop,
// fixed-size windows and fakes, with the real text system over the installed fonts, so the
// frames a window presents can be rendered offscreen (EGL) into PNG files exactly as a real
// window would draw them.

#include <filesystem>
#include <memory>

#include "domain/result.hpp"
#include "platform/gl/offscreen_renderer.hpp"
#include "platform/text/font_text_system.hpp"
#include "ui/backend.hpp"
#include "ui/headless/headless_platform.hpp"

namespace tesk::platform::gl {

class OffscreenPlatform final : public ui::Platform {
public:
    static Result<std::shared_ptr<OffscreenPlatform>> create(ui::headless::HeadlessOptions options = {});

    void run(ui::PlatformLoopHandler& handler) override { m_headless.run(handler); }
    void quit() override { m_headless.quit(); }
    void wake() override { m_headless.wake(); }
    std::vector<ui::Display> displays() const override { return m_headless.displays(); }
    std::expected<std::unique_ptr<ui::PlatformWindow>, ui::ErrorChain> open_window(
        const ui::WindowOptions& options, ui::WindowEventHandler& handler) override {
        return m_headless.open_window(options, handler);
    }
    void activate(bool ignore_other_apps) override { m_headless.activate(ignore_other_apps); }
    ui::TextSystem& text_system() override { return *m_text; }
    ui::Clipboard& clipboard() override { return m_headless.clipboard(); }
    ui::UrlOpener& url_opener() override { return m_headless.url_opener(); }
    ui::PathPrompts& prompts() override { return m_headless.prompts(); }
    ui::Clock& clock() override { return m_headless.clock(); }

    ui::headless::HeadlessPlatform& headless() { return m_headless; }

    // The last frame the window presented, drawn offscreen.
    Result<RgbaImage> render(const ui::headless::HeadlessWindow& window, const ui::Rgba& clear = ui::black());
    Result<bool> save_png(const ui::headless::HeadlessWindow& window, const std::filesystem::path& file,
                          const ui::Rgba& clear = ui::black());

private:
    explicit OffscreenPlatform(ui::headless::HeadlessOptions options);
    ui::headless::HeadlessPlatform m_headless;
    std::unique_ptr<text::FontTextSystem> m_text;
    std::unique_ptr<OffscreenRenderer> m_renderer;
};

}  // namespace tesk::platform::gl
