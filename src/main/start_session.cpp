/*
 * Settles the run's session slot in stages: the launch options or a missing folder end it early
 * without a slot, while a failed load still yields one.
 */
#include "main/start_session.hpp"

#include <fmt/format.h>

namespace tesk::main {

std::optional<presentation::app::SessionSlot> start_session(const LaunchOptions& options,
                                                            const platform::EnvLookup& env, std::ostream& errors) {
    if (!options.open_last || options.no_session) return std::nullopt;
    const auto folder = platform::local_app_data_folder(env);
    if (!folder) return std::nullopt;
    auto store = std::make_unique<infrastructure::session_store::SessionFile>(
        infrastructure::session_store::session_file_path(*folder));
    auto loaded = store->load_session();
    presentation::app::SessionSlot slot;
    if (loaded) {
        slot.state = std::move(*loaded);
    } else {
        errors << fmt::format("Could not load Tesk session: {}\n", loaded.error()) << std::flush;
    }
    // Moved on both paths, and only now because the load above needed the local pointer.
    slot.store = std::move(store);
    return slot;
}

}  // namespace tesk::main
