#include "infrastructure/session_store/session_store.hpp"

#include <string>

#include "domain/history/history_filter_validation.hpp"
#include "infrastructure/session_store/session_json.hpp"
#include "platform/files/bounded_read.hpp"

namespace tesk::infrastructure::session_store {

namespace {

constexpr const char* kTooLarge = "Session file exceeds size limit";

constexpr const char* kNotRegular = "Session file is not a regular file";

// Reads at most `limit` bytes; nullopt (no error) when the file or a folder of its path is missing.
// Only a regular file is read: opening does not wait (a FIFO would block the start until a writer
// came), and anything else at the path is refused before a byte is read.
Result<std::optional<std::string>> read_bounded(const std::filesystem::path& path, std::size_t limit) {
    auto read = platform::read_file_bounded(path, limit);
    if (!read) return fail(read.error());
    switch (read->kind) {
        case platform::BoundedRead::Kind::kMissing: return std::optional<std::string>();
        case platform::BoundedRead::Kind::kNotRegular: return fail(kNotRegular);
        case platform::BoundedRead::Kind::kRead: break;
    }
    return std::optional<std::string>(std::move(read->bytes));
}

}  // namespace

SessionFile::SessionFile(std::filesystem::path path, const platform::FileSteps& steps)
    : m_path(std::move(path)), m_steps(&steps) {}

Result<domain::SessionState> SessionFile::load_session() const {
    // One byte over the limit is enough to tell an oversized file, whatever its real size.
    auto bytes = read_bounded(m_path, kSessionSizeLimit + 1);
    if (!bytes) return fail(bytes.error());
    if (!*bytes) return domain::SessionState{};
    if ((*bytes)->size() > kSessionSizeLimit) return fail(kTooLarge);
    auto state = read_session_json(**bytes);
    if (!state) return fail(state.error());
    if (!domain::validate_history_filter(state->filter)) state->filter = domain::HistoryFilter{};
    return state;
}

Result<void> SessionFile::save_session(const domain::SessionState& state) const {
    auto text = write_session_json(state);
    if (!text) return fail(text.error());
    if (text->size() > kSessionSizeLimit) return fail(kTooLarge);
    const auto folder = m_path.parent_path();
    if (folder.empty()) return fail("Missing session directory");
    if (auto made = m_steps->create_directories(folder); !made) return fail(made.error());
    // The session names the user's repositories: it is the owner's alone, whatever stood at its
    // path before (a link to a device or another file's mode is never carried over).
    return platform::write_file_atomically(m_path, *text, *m_steps,
                                           std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

std::filesystem::path session_file_path(const std::filesystem::path& app_data_folder) {
    return app_data_folder / "Tesk/session.json";
}

}  // namespace tesk::infrastructure::session_store
