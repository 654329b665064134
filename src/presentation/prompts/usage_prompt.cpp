/*
 * Builds one bordered row, with heading and explanation on the left and two buttons on the right.
 * The same two buttons serve both consent states: only their labels change, and the clicks go to
 * on_usage_off and on_usage_on, which take the decision from there.
 */
#include "presentation/app/tesk.hpp"
#include "presentation/elements/builders.hpp"
#include "presentation/prompts/prompt_texts.hpp"

namespace tesk::presentation::app {

// The usage-statistics prompt under the title bar, worded for the current consent.
ui::Element Tesk::render_usage_prompt(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& colors) {
    // A failed save is tested first, so it hides the consent heading; the button labels below
    // still follow usage.enabled.
    const std::string_view heading = usage.save_failed ? prompts::kSaveFailedHeading
                                     : usage.enabled   ? prompts::kOnHeading
                                                       : prompts::kAskHeading;
    // The click handlers hold a weak handle, so the drawn element does not keep the view alive,
    // and a click after the view is gone does nothing.
    const ui::WeakEntity<Tesk> view = m_self;
    return ui::div()
        .flex_row()
        .items_center()
        .gap(ui::rems(0.5))
        .px(ui::rems(0.75))
        .py(ui::rems(0.5))
        .bg(colors.panel)
        .border_b(1)
        .border_color(colors.border)
        .child(ui::div()
                   .flex_1()
                   .min_w(ui::px(0))
                   .flex_col()
                   .gap(ui::rems(0.25))
                   .child(ui::text(std::string(heading)))
                   .child(ui::text(std::string(prompts::kExplanation)).text_size(ui::px(12)).text_color(colors.muted_text)))
        .child(elements::action_button(ui::ElementId(std::string(prompts::kUsageOffId)),
                                       std::string(usage.enabled ? prompts::kTurnOff : prompts::kNoThanks), colors)
                   .on_click([view](const ui::ClickEvent&, ui::Window&, ui::App& a) {
                       view.update([&](Tesk& v) { v.on_usage_off(a); });
                   }))
        .child(elements::action_button(ui::ElementId(std::string(prompts::kUsageOnId)),
                                       std::string(usage.enabled ? prompts::kDone : prompts::kAllow), colors)
                   .on_click([view](const ui::ClickEvent&, ui::Window&, ui::App& a) {
                       view.update([&](Tesk& v) { v.on_usage_on(a); });
                   }));
}

}  // namespace tesk::presentation::app
