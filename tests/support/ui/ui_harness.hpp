#pragma once
// A headless app with one window, for view and framework tests and benchmarks.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "ui/app.hpp"
#include "ui/headless/headless_platform.hpp"

namespace tesk::test {

// A view whose render is a function (framework tests build their tree inline).
struct LambdaView {
    std::function<ui::Element(ui::Window&, ui::App&)> body;
    ui::Element render(ui::Window& w, ui::App& a) { return body ? body(w, a) : ui::div(); }
};

class UiHarness {
public:
    explicit UiHarness(ui::headless::HeadlessOptions options = {});

    ui::App& app() { return *m_app; }
    ui::headless::HeadlessPlatform& platform() { return *m_platform; }
    ui::Window& window();
    ui::headless::HeadlessWindow& input();

    // Opens the window with a view built by `build(window, app)` and draws the first frame.
    template <class V, class F>
    ui::Entity<V> open(F&& build, ui::WindowOptions options = {}) {
        auto handle = m_app->open_window<V>(options, std::forward<F>(build));
        if (!handle) throw std::runtime_error(handle.error().to_string());
        m_window = handle->id;
        m_app->run_until_parked();
        return *handle->root.upgrade();
    }
    // Opens the window with an inline tree.
    ui::Entity<LambdaView> open_tree(std::function<ui::Element(ui::Window&, ui::App&)> body);

    // Runs tasks, timers and background jobs and draws until nothing is left.
    void settle() { m_app->run_until_parked(); }
    void advance(ui::Duration d);

    // Centre of the element with this id in the last frame; throws when there is none.
    ui::Point center_of(const ui::ElementId& id);
    ui::Point center_of_text(std::string_view text);
    void click(const ui::ElementId& id);
    void press_keys(std::string_view keystrokes);  // "ctrl-o", "shift shift"
    void type(std::string_view text);

private:
    std::shared_ptr<ui::headless::HeadlessPlatform> m_platform;
    std::unique_ptr<ui::App> m_app;
    ui::WindowId m_window = 0;
};

}  // namespace tesk::test
