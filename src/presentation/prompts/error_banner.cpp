#include <fmt/format.h>

#include "presentation/app/tesk.hpp"
#include "presentation/prompts/prompt_texts.hpp"

namespace tesk::presentation::app {

// The banner that says why loading or re-reading the repository failed: a load error first, the
// poll's error waits behind it.
ui::Element Tesk::render_error_banner(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& colors) {
    const std::optional<std::string>& message = error_banner ? error_banner : poll_error;
    auto row = ui::div().px(ui::rems(0.75)).py(ui::rems(0.5)).bg(colors.panel).border_b(1).border_color(colors.border);
    if (!message) return row;
    return std::move(row).child(ui::text(fmt::format(fmt::runtime(prompts::kRepositoryError), *message)));
}

}  // namespace tesk::presentation::app
