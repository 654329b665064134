/*
 * Stores the usage consent as JSON and changes it by reading, altering and rewriting the file
 * while a lock file is held. The three changing calls each pass a lambda to locked_update, which
 * does all the file work around it and returns what it wrote. Plain reads take no lock, and
 * write_usage_preference takes none itself, so a change that depends on the stored value has to go
 * through locked_update.
 */
#include "infrastructure/usage_store/usage_store.hpp"

#include <array>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include "domain/version.hpp"
#include "infrastructure/usage_store/usage_json.hpp"
#include "platform/files/atomic_write.hpp"
#include "platform/files/file_lock.hpp"
#include "platform/paths/app_data.hpp"
#include "platform/random/random.hpp"

namespace tesk::infrastructure::usage_store {

namespace {

using domain::Preference;

constexpr const char* kFileName = "usage.json";
constexpr const char* kLockName = "usage.lock";

bool system_random(std::span<std::byte> buffer) {
    platform::random_bytes(buffer);
    return true;
}

}  // namespace

Result<std::string> new_installation_id(const RandomSource& random) {
    std::array<std::byte, 16> bytes{};
    // Calling an empty std::function would throw, so emptiness is tested first and gives the same
    // error as a failing source.
    if (!random || !random(bytes)) return std::unexpected(std::string("Random ID unavailable"));
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    id.reserve(32);
    for (std::byte b : bytes) {
        const auto value = std::to_integer<unsigned>(b);
        // High half first: the byte 0x3A becomes "3a". Sixteen bytes therefore give the 32 digits
        // that is_reportable_id requires.
        id.push_back(kHex[value >> 4]);
        id.push_back(kHex[value & 0xF]);
    }
    return id;
}

UsageStore::UsageStore(std::optional<std::filesystem::path> folder, RandomSource random, std::string version)
    : m_folder(std::move(folder)),
      m_random(random ? std::move(random) : RandomSource(system_random)),
      m_version(version.empty() ? std::string(domain::kProgramVersion) : std::move(version)) {}

Result<std::filesystem::path> UsageStore::directory() const {
    // An unknown folder is reported like a missing file, so callers handle one kind of error text.
    if (!m_folder) return std::unexpected(platform::os_error_text(ENOENT));
    return *m_folder;
}

Result<Preference> UsageStore::read_usage_preference() const {
    auto dir = directory();
    if (!dir) return std::unexpected(dir.error());
    const std::filesystem::path file = *dir / kFileName;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::error_code error;
        // symlink_status does not follow links: a link whose target is gone still counts as
        // present and gives an error, not "undecided".
        if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) return Preference::undecided();
        return std::unexpected(platform::os_error_text(errno ? errno : EACCES));
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::unexpected(platform::os_error_text(EIO));
    return read_preference_json(text.str());
}

Result<void> UsageStore::write_usage_preference(const Preference& preference) const {
    auto dir = directory();
    if (!dir) return std::unexpected(dir.error());
    if (auto made = platform::system_file_steps().create_directories(*dir); !made) return made;
    return platform::write_file_atomically(*dir / kFileName, write_preference_json(preference));
}

// The folder is created before the lock because the lock file lives in it. `lock` stays in scope
// until the return, so reading, changing and writing all happen under it. A failed try_lock is
// returned at once, without another attempt. An error from reading or from `change` ends the call
// before the write and leaves the stored file as it was.
Result<Preference> UsageStore::locked_update(const std::function<Result<Preference>(Preference)>& change) const {
    auto dir = directory();
    if (!dir) return std::unexpected(dir.error());
    if (auto made = platform::system_file_steps().create_directories(*dir); !made) return std::unexpected(made.error());
    auto lock = platform::FileLock::try_lock(*dir / kLockName);
    if (!lock) return std::unexpected(lock.error());
    auto stored = read_usage_preference();
    if (!stored) return std::unexpected(stored.error());
    auto changed = change(std::move(*stored));
    if (!changed) return std::unexpected(changed.error());
    if (auto written = write_usage_preference(*changed); !written) return std::unexpected(written.error());
    return changed;
}

Result<Preference> UsageStore::mark_usage_sent(const Preference& snapshot, std::uint64_t today) const {
    return locked_update([&](Preference stored) -> Result<Preference> {
        // The snapshot was taken before the report went out. If the user declined in the meantime,
        // the stored value is Disabled, and it is written back and returned unchanged instead of
        // being enabled again.
        if (stored == snapshot && stored.is_enabled()) {
            stored.last_day = today;
            stored.pending_update.reset();
        }
        return stored;
    });
}

Result<Preference> UsageStore::mark_usage_updated(const Preference& snapshot) const {
    return locked_update([&](Preference stored) -> Result<Preference> {
        // The version stays pending until mark_usage_sent clears it.
        if (stored.is_enabled() && stored == snapshot) stored.pending_update = m_version;
        return stored;
    });
}

Result<Preference> UsageStore::set_usage_consent(bool allow) const {
    return locked_update([&](Preference stored) -> Result<Preference> {
        if (!allow) return Preference::disabled();
        if (stored.is_enabled()) return stored;
        // The id is made under the lock, after the stored value was seen not to be enabled, so a
        // second copy that allows later keeps the first one's id.
        auto id = new_installation_id(m_random);
        if (!id) return std::unexpected(id.error());
        return Preference::enabled(std::move(*id));
    });
}

UsageStore default_usage_store() {
    auto folder = platform::local_app_data_folder();
    // The store is still built without a folder; the failure shows when an operation is called.
    if (!folder) return UsageStore(std::nullopt);
    return UsageStore(*folder / "Tesk");
}

}  // namespace tesk::infrastructure::usage_store
