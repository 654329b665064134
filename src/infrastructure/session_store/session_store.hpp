#pragma once
// Loading and saving the session: session.json, at most 64 KiB either way, replaced atomically.

#include <cstddef>
#include <filesystem>

#include "domain/result.hpp"
#include "domain/session/session_state.hpp"
#include "platform/files/atomic_write.hpp"

namespace tesk::infrastructure::session_store {

// The bound on the file in both directions.
inline constexpr std::size_t kSessionSizeLimit = 65536;

class SessionStore {
public:
    virtual ~SessionStore() = default;

    // The stored state; the default state when the file (or its folder) does not exist. An invalid
    // stored history filter is replaced by the empty filter without an error.
    virtual Result<domain::SessionState> load_session() const = 0;
    // Replaces the stored state whole; on failure the file keeps what it held.
    virtual Result<void> save_session(const domain::SessionState& state) const = 0;
};

// The session file at one path. Every call opens and closes the file; nothing is cached.
class SessionFile final : public SessionStore {
public:
    // `steps` lets tests fail a file-system step; the program uses the real file system.
    explicit SessionFile(std::filesystem::path path,
                         const platform::FileSteps& steps = platform::system_file_steps());

    Result<domain::SessionState> load_session() const override;
    Result<void> save_session(const domain::SessionState& state) const override;

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    const platform::FileSteps* m_steps;
};

// `folder`/Tesk/session.json, the place of the session under the local application-data folder.
std::filesystem::path session_file_path(const std::filesystem::path& app_data_folder);

}  // namespace tesk::infrastructure::session_store
