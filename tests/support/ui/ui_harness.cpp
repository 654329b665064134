/*
 * Drives a headless App with simulated input. An element is located by its bounds in the last
 * frame, the input goes to the platform window, and the app is settled so that the next lookup
 * sees its effect. A window must be open before any lookup or input.
 */
#include "support/ui/ui_harness.hpp"

namespace tesk::test {

UiHarness::UiHarness(ui::headless::HeadlessOptions options)
    : m_platform(std::make_shared<ui::headless::HeadlessPlatform>(std::move(options))),
      m_app(std::make_unique<ui::App>(m_platform, 2)) {}

ui::Window& UiHarness::window() {
    ui::Window* w = m_app->window(m_window);
    if (!w) throw std::runtime_error("no open window");
    return *w;
}

ui::headless::HeadlessWindow& UiHarness::input() {
    // The cast relies on the constructor having built the app on a HeadlessPlatform.
    return *static_cast<ui::headless::HeadlessWindow*>(window().platform_window());
}

ui::Entity<LambdaView> UiHarness::open_tree(std::function<ui::Element(ui::Window&, ui::App&)> body) {
    return open<LambdaView>([&](ui::Window&, ui::App& app) {
        return app.new_entity<LambdaView>([&](ui::WeakEntity<LambdaView>) { return LambdaView{std::move(body)}; });
    });
}

void UiHarness::advance(ui::Duration d) {
    // Moving the clock makes timers due; settling then runs them and redraws.
    m_platform->manual_clock().advance(d);
    settle();
}

ui::Point UiHarness::center_of(const ui::ElementId& id) {
    auto b = window().bounds_of(id);
    if (!b) throw std::runtime_error("no element " + id.to_string());
    return b->center();
}

ui::Point UiHarness::center_of_text(std::string_view text) {
    auto b = window().bounds_of_text(text);
    if (!b) throw std::runtime_error("no text " + std::string(text));
    return b->center();
}

void UiHarness::click(const ui::ElementId& id) {
    input().click(center_of(id));
    settle();
}

void UiHarness::press_keys(std::string_view keystrokes) {
    std::size_t pos = 0;
    while (pos < keystrokes.size()) {
        auto end = keystrokes.find(' ', pos);
        // The last stroke has no space after it. Left at npos, `end + 1` would wrap to 0 and the
        // loop would start over.
        if (end == std::string_view::npos) end = keystrokes.size();
        if (end > pos) input().key_down(keystrokes.substr(pos, end - pos));
        settle();
        pos = end + 1;
    }
}

void UiHarness::type(std::string_view text) {
    input().type_text(text);
    settle();
}

}  // namespace tesk::test
