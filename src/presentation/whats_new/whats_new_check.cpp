// After the first frame: whether this start shows the release notes of a newer version.

#include "domain/version.hpp"
#include "presentation/app/tesk.hpp"
#include "presentation/whats_new/version_check.hpp"

namespace tesk::presentation::app {

void Tesk::check_whats_new(ui::App& app, bool started_after_update) {
    if (!session) return;
    const std::string_view version = domain::kProgramVersion;
    const std::optional<std::string>& stored = session->state.highest_version;
    const bool due = whats_new::is_newer_version(stored ? std::optional<std::string_view>(*stored) : std::nullopt,
                                                 version, started_after_update);
    if (stored && !due) return;
    session->state.highest_version = std::string(version);
    sync_session();
    if (due) open_whats_new(app, theme::theme_colors(theme));
}

}  // namespace tesk::presentation::app
