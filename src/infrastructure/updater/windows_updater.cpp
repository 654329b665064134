/*
 * Checks for updates, stages a downloaded release, and installs or saves it, with two channels
 * chosen at run time by whether the process has package identity. A packaged process asks the
 * package runtime, while any other downloads a release and checks it against the compiled key and
 * trust settings. On that second channel a successful check leaves its release in one staging
 * slot, where a later install or save finds it. The slot is reached under its mutex, and the
 * download itself runs without holding it.
 */
#include "infrastructure/updater/windows_updater.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <exception>
#include <system_error>

#include "domain/build_settings.hpp"
#include "domain/text/path_text.hpp"
#include "domain/update/semantic_version.hpp"
#include "infrastructure/release_client/staged_copy.hpp"
#include "infrastructure/release_verifier/release_verifier.hpp"
#include "infrastructure/updater/app_installer_feed.hpp"
#include "infrastructure/win32_restart/packaged_relaunch.hpp"
#include "platform/files/atomic_write.hpp"
#include "platform/files/exclusive_create.hpp"
#include "platform/files/leftovers.hpp"
#include "platform/paths/same_path.hpp"

namespace tesk::infrastructure::updater {

namespace fs = std::filesystem;

// Holds the staging mutex. A holder that leaves by an exception (an unexpected fault) marks the
// slot broken, like a poisoned lock.
class WindowsUpdater::Slot {
public:
    // Waits for the mutex, which is not recursive: a method holding a Slot must not call another
    // that makes one. The count of exceptions in flight is kept so that the destructor can tell a
    // new one from one already unwinding on entry.
    explicit Slot(StagingState& state) : m_state(state), m_lock(state.mutex), m_exceptions(std::uncaught_exceptions()) {}
    ~Slot() {
        // With 0 exceptions at entry and 1 now, the holder is being unwound and the slot is
        // marked; 1 at entry and 1 now is a normal exit. Returning an error Result does not mark
        // it. The body runs before m_lock is destroyed, so the flag is written under the mutex.
        if (std::uncaught_exceptions() > m_exceptions) m_state.broken = true;
    }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

    bool broken() const { return m_state.broken; }
    // The reference may be used only while this Slot lives, since the mutex is released with it.
    std::optional<release_client::StagedRelease>& staged() { return m_state.staged; }

private:
    StagingState& m_state;
    std::unique_lock<std::mutex> m_lock;
    int m_exceptions;
};

namespace {

// A staging file younger than this may be one another copy has just created and not yet locked.
constexpr std::chrono::seconds kLeftoverAge{60};

std::optional<std::string> optional_text(std::optional<std::string_view> value) {
    return value ? std::optional<std::string>(std::string(*value)) : std::nullopt;
}

// The view points into the argument, so the argument must outlive it. The callers here pass
// members of m_settings.
std::optional<std::string_view> view_of(const std::optional<std::string>& value) {
    return value ? std::optional<std::string_view>(*value) : std::nullopt;
}

}  // namespace

UpdaterSettings default_updater_settings() {
    UpdaterSettings settings;
    settings.trust_mode = optional_text(domain::build_settings::kReleaseTrustMode);
    settings.publisher_fingerprint = optional_text(domain::build_settings::kPublisherFingerprint);
    settings.public_key_hex = std::string(domain::build_settings::kReleasePublicKeyHex);
    settings.client = release_client::default_release_client_settings();
    return settings;
}

// Most entries are functions called at the moment of use, so an install sees the installation
// record as it is then, not as it was at the check.
UpdaterSystem system_updater_system() {
    UpdaterSystem system;
    system.package_runtime = platform::system_package_runtime();
    system.installation_record = [] { return platform::read_installation_record(); };
    system.running_executable = [] { return platform::running_executable(); };
    system.env = platform::process_env;
    system.temporary_folder = [] {
        std::error_code error;
        auto folder = fs::temp_directory_path(error);
        // The error_code overload does not throw; a failed lookup falls back to a fixed folder.
        return error ? fs::path("/tmp") : folder;
    };
    system.process_id = [] { return win32_restart::current_process_id(); };
    return system;
}

// Missing data or a path that cannot be resolved answers false, not an error. Versions are
// compared as text, so a record of "1.4" does not match a running "1.4.0".
bool is_registered_installation(const std::optional<platform::InstallationRecord>& record,
                                const std::optional<fs::path>& executable, std::string_view running_version) {
    if (!record || !record->install_location || !record->display_version || !executable) return false;
    if (*record->display_version != running_version) return false;
    std::error_code error;
    // Resolves links and requires the file to exist, so both sides are compared as real locations.
    const fs::path running = fs::canonical(*executable, error);
    if (error) return false;
    const fs::path registered = fs::canonical(domain::path_from_utf8(*record->install_location) / "tesk.exe", error);
    if (error) return false;
    // A copy started through another spelling of the same folder (letter case on Windows) is the
    // registered one all the same.
    return platform::same_path(running, registered);
}

// Only composes the path; install_release creates the folder.
Result<fs::path> updates_directory(const platform::EnvLookup& env) {
    const auto base = platform::local_app_data_folder(env);
    if (!base) return fail("Missing local application data directory");
    return *base / "Tesk" / "updates";
}

WindowsUpdater::WindowsUpdater(UpdaterSettings settings, UpdaterSystem system)
    : m_settings(std::move(settings)), m_system(std::move(system)) {}

bool WindowsUpdater::is_registered_installation() const {
    // The qualification is needed: inside the class the member's name hides the free function.
    return updater::is_registered_installation(m_system.installation_record(), m_system.running_executable(),
                                               m_settings.running_version);
}

Result<fs::path> WindowsUpdater::updates_directory() const { return updater::updates_directory(m_system.env); }

// Waits while an install or a save holds the slot, which for an install includes the wait for the
// installer.
bool WindowsUpdater::has_staged_release() {
    Slot slot(m_staging);
    return slot.staged().has_value();
}

// A failed identity query ends the check instead of falling through to the release channel.
// Progress is reported on the release channel only.
Result<domain::UpdateCheckOutcome> WindowsUpdater::updater_check(const domain::UpdateProgressSink& progress) {
    auto packaged = m_system.package_runtime->query_package_identity();
    if (!packaged) return std::unexpected(packaged.error());
    return *packaged ? check_feed() : check_release(progress);
}

Result<domain::UpdateCheckOutcome> WindowsUpdater::check_feed() {
    platform::PackageRuntime& runtime = *m_system.package_runtime;
    if (auto initialised = runtime.initialise(); !initialised) return std::unexpected(initialised.error());
    // Created only after initialise succeeded, so the two calls stay paired on every return below.
    // Locals declared later are destroyed first, while the runtime is still initialised.
    struct Uninitialise {
        platform::PackageRuntime& runtime;
        ~Uninitialise() { runtime.uninitialise(); }
    } uninitialise{runtime};

    auto feed = check_app_installer_feed(runtime);
    if (!feed) return std::unexpected(feed.error());
    // An unusable feed is an outcome with its reason, not an error.
    if (feed->unavailable_reason) return domain::UpdateCheckOutcome::unavailable(*feed->unavailable_reason);
    auto answer = runtime.check_update_availability();
    if (!answer) return std::unexpected(answer.error());
    switch (answer->availability) {
        case 1: return domain::UpdateCheckOutcome::up_to_date();
        case 2:
        case 3: return domain::UpdateCheckOutcome::available_update(domain::AvailableUpdate::package());
        default: break;
    }
    // The extended error is itself a Result: if it could not be obtained, that failure is reported
    // instead. A value of 5 would read HRESULT(0x00000005).
    if (!answer->extended_error) return std::unexpected(answer->extended_error.error());
    return fail(fmt::format("Windows App Installer could not check for updates: HRESULT(0x{:08X})",
                            *answer->extended_error));
}

Result<domain::UpdateCheckOutcome> WindowsUpdater::check_release(const domain::UpdateProgressSink& progress) {
    // 1-2. Trust and the compiled key.
    auto trust = release_verifier::parse_trust_configuration(view_of(m_settings.trust_mode),
                                                             view_of(m_settings.publisher_fingerprint));
    // Failures up to the parsing of the running version return before the slot is touched, so a
    // release staged earlier stays available.
    if (!trust) return std::unexpected(trust.error());
    auto key = release_verifier::decode_compiled_public_key(m_settings.public_key_hex);
    if (!key) return std::unexpected(key.error());

    // 3-4. The registered copy removes the installer that installed it.
    const bool registered = is_registered_installation();
    if (registered) {
        if (auto folder = updates_directory()) {
            // For running version 1.4.0 this is TeskSetup-1.4.0-x64.exe. A missing file or a
            // failed removal does not stop the check.
            const fs::path leftover = *folder / fmt::format("TeskSetup-{}-x64.exe", m_settings.running_version);
            std::error_code ignored;
            (void)fs::remove(leftover, ignored);
        }
    }

    // 5-6. The client and the running version.
    auto client = release_client::build_release_client(*key, m_settings.client);
    if (!client) return std::unexpected(client.error());
    auto running = domain::parse_semantic_version(m_settings.running_version);
    if (!running) return std::unexpected(running.error());

    // 7. A new check withdraws an earlier download, also when it fails later, and the staging
    // files of runs that were killed go too (another running copy's staged file is in use and stays).
    {
        Slot slot(m_staging);
        if (slot.broken()) return fail("Staging state unavailable");
        slot.staged().reset();
    }
    (void)platform::remove_leftover_temporaries(m_system.temporary_folder(), release_client::kStagingPrefix,
                                                kLeftoverAge);

    // 8-9. Download and verify, outside the lock.
    auto downloaded = release_client::download_artifact(*client, *running, m_system.temporary_folder(), progress);
    if (!downloaded) return std::unexpected(downloaded.error());
    // An empty result without an error means there is nothing to download.
    if (!*downloaded) return domain::UpdateCheckOutcome::up_to_date();
    // Must precede staging: a release that fails here never reaches the slot.
    if (auto checked = release_client::check_staged_publisher(**downloaded, *trust); !checked) {
        return std::unexpected(checked.error());
    }

    // 10-11. Keep it staged.
    const std::string version = (*downloaded)->release().version.core_text();
    auto outcome = registered
                       ? domain::UpdateCheckOutcome::available_update(domain::AvailableUpdate::installer(version))
                       : domain::UpdateCheckOutcome::downloaded_only(version);
    // The mutex was free during the download, so the broken flag is tested again. If two checks
    // overlap, the later one to arrive here replaces the other's release.
    Slot slot(m_staging);
    if (slot.broken()) return fail("Staging state unavailable");
    slot.staged() = std::move(*downloaded);
    return outcome;
}

Result<void> WindowsUpdater::updater_install() {
    auto packaged = m_system.package_runtime->query_package_identity();
    if (!packaged) return std::unexpected(packaged.error());
    if (*packaged) return win32_restart::relaunch_packaged(*m_system.package_runtime, m_system.process_id());
    return install_release();
}

// No return from this function empties the slot, so after a failure the same release can be
// installed again or saved.
Result<void> WindowsUpdater::install_release() {
    auto trust = release_verifier::parse_trust_configuration(view_of(m_settings.trust_mode),
                                                             view_of(m_settings.publisher_fingerprint));
    if (!trust) return std::unexpected(trust.error());

    // Held to the end, also across the wait for the installer.
    Slot slot(m_staging);
    if (slot.broken()) return fail("Staging state unavailable");
    if (!slot.staged()) return fail("No verified release is staged");
    const release_client::StagedRelease& staged = *slot.staged();
    // Asked again because the installation may have changed since the check that staged the
    // release.
    if (!is_registered_installation()) {
        return fail("The running application no longer matches the registered installation.");
    }

    auto folder_path = updates_directory();
    if (!folder_path) return std::unexpected(folder_path.error());
    std::error_code error;
    // An existing folder is not an error. This comes before canonical, which fails on a path that
    // does not exist.
    fs::create_directories(*folder_path, error);
    if (error) return fail(error.message());
    const fs::path canonical = fs::canonical(*folder_path, error);
    if (error) return fail(error.message());
    // Everything below works relative to this descriptor, so the folder cannot be swapped meanwhile.
    auto folder = platform::open_directory(canonical);
    if (!folder) return std::unexpected(folder.error());

    const std::string name = release_client::installer_file_name(staged.release().version);
    auto exists = platform::exists_in(folder->get(), name);
    if (!exists) return std::unexpected(exists.error());
    if (*exists) {
        if (auto removed = platform::remove_in(folder->get(), name); !removed) {
            return fail(fmt::format("Cannot clear previous installer: {}", removed.error()));
        }
    }

    if (auto copied = release_client::finalize_staged_release_into(staged, folder->get(), name); !copied) {
        return std::unexpected(copied.error());
    }
    // Opens the copy just placed in the folder, not the staging file, and hands the open result on
    // to the launch.
    auto locked = release_client::open_verified_installer(staged.release(), folder->get(), name, *trust);
    Result<void> result = locked ? win32_restart::launch_installer_and_wait(
                                       folder->get(), name, staged.release().version.core_text(), std::move(*locked),
                                       m_system.process_id(), m_settings.running_version, m_settings.readiness)
                                 : Result<void>(std::unexpected(locked.error()));
    // Covers both a copy that could not be opened and a failed launch. After success the file
    // stays, and a later check by the registered new version removes it.
    if (!result) platform::remove_quietly(folder->get(), name);
    return result;
}

// Does not require a registered installation, so it also serves the downloaded_only outcome. The
// release stays staged, and saving can be repeated.
Result<void> WindowsUpdater::updater_save_installer(const fs::path& destination) {
    Slot slot(m_staging);
    if (slot.broken()) return fail("Staging state unavailable");
    if (!slot.staged()) return fail("No verified release is staged");
    return release_client::finalize_staged_release(*slot.staged(), destination);
}

}  // namespace tesk::infrastructure::updater
