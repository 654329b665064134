/*
 * Chooses a run's first load purely from its two arguments, copying values out.
 */
#include "presentation/app/started_load.hpp"

namespace tesk::presentation::app {

std::optional<LoadTarget> initial_load_target(const std::optional<std::filesystem::path>& repository_arg,
                                              const std::optional<SessionSlot>& session) {
    // Even when this path equals the session's repository, the saved filter and selection are
    // ignored.
    if (repository_arg) return LoadTarget{*repository_arg, {}, std::nullopt};
    if (session && session->state.repository) {
        return LoadTarget{*session->state.repository, session->state.filter, session->state.selected_commit};
    }
    return std::nullopt;
}

}  // namespace tesk::presentation::app
