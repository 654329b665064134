#include "infrastructure/session_store/session_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "domain/history/history_filter_validation.hpp"
#include "infrastructure/session_store/session_json.hpp"

namespace tesk::infrastructure::session_store {

namespace {

constexpr const char* kTooLarge = "Session file exceeds size limit";

constexpr const char* kNotRegular = "Session file is not a regular file";

// Reads at most `limit` bytes; nullopt (no error) when the file or a folder of its path is missing.
// Only a regular file is read: opening does not wait (a FIFO would block the start until a writer
// came), and anything else at the path is refused before a byte is read.
Result<std::optional<std::string>> read_bounded(const std::filesystem::path& path, std::size_t limit) {
    // Some kinds (a socket) cannot even be opened; they are told apart before trying.
    struct stat before {};
    if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) return fail(kNotRegular);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return std::optional<std::string>();
        return fail(platform::os_error_text(errno));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int code = errno;
        ::close(fd);
        return fail(platform::os_error_text(code));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(kNotRegular);
    }
    std::string bytes(limit, '\0');
    std::size_t filled = 0;
    while (filled < limit) {
        const ssize_t n = ::read(fd, bytes.data() + filled, limit - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            ::close(fd);
            return fail(platform::os_error_text(code));
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(filled);
    return std::optional<std::string>(std::move(bytes));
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
    return platform::write_file_atomically(m_path, *text, *m_steps);
}

std::filesystem::path session_file_path(const std::filesystem::path& app_data_folder) {
    return app_data_folder / "Tesk/session.json";
}

}  // namespace tesk::infrastructure::session_store
