#include "main/start_session.hpp"

#include <fmt/format.h>

#include "platform/files/leftovers.hpp"

namespace tesk::main {

std::optional<presentation::app::SessionSlot> start_session(const LaunchOptions& options,
                                                            const platform::EnvLookup& env, std::ostream& errors) {
    if (!options.open_last || options.no_session) return std::nullopt;
    const auto folder = platform::local_app_data_folder(env);
    if (!folder) return std::nullopt;
    const auto path = infrastructure::session_store::session_file_path(*folder);
    // A run killed while it saved (the session or the usage preference) left its temporary file in
    // that folder; a copy saving right now holds its own locked, and one this old is no save.
    (void)platform::remove_leftover_temporaries(path.parent_path(), ".tmp", kLeftoverAge);
    auto store = std::make_unique<infrastructure::session_store::SessionFile>(path);
    auto loaded = store->load_session();
    presentation::app::SessionSlot slot;
    if (loaded) {
        slot.state = std::move(*loaded);
    } else {
        errors << fmt::format("Could not load Tesk session: {}\n", loaded.error()) << std::flush;
    }
    slot.store = std::move(store);
    return slot;
}

}  // namespace tesk::main
