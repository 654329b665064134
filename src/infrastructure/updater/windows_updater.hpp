#pragma once
// The self-update back-end behind `Updater`. A packaged installation asks its App Installer feed;
// a plain installation fetches the signed release metadata, downloads and verifies the installer
// into a staging file, and keeps that staged (one at most) for saving or installing. Only the
// registered installation installs; any other copy may only save the verified installer.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "domain/result.hpp"
#include "domain/update/updater.hpp"
#include "infrastructure/release_client/release_client.hpp"
#include "infrastructure/win32_restart/installer_handover.hpp"
#include "platform/installation/installation_record.hpp"
#include "platform/package/package_runtime.hpp"
#include "platform/paths/app_data.hpp"

namespace tesk::infrastructure::updater {

// What the build and the tests decide.
struct UpdaterSettings {
    std::string running_version{win32_restart::kRunningVersion};
    std::optional<std::string> trust_mode;
    std::optional<std::string> publisher_fingerprint;
    std::string public_key_hex;
    release_client::ReleaseClientSettings client;
    win32_restart::ReadinessTiming readiness;
};

// The compiled settings.
UpdaterSettings default_updater_settings();

// What the updater asks of the system; tests replace any part.
struct UpdaterSystem {
    std::shared_ptr<platform::PackageRuntime> package_runtime;
    std::function<std::optional<platform::InstallationRecord>()> installation_record;
    std::function<std::optional<std::filesystem::path>()> running_executable;
    platform::EnvLookup env;
    std::function<std::filesystem::path()> temporary_folder;
    std::function<std::uint32_t()> process_id;
};

UpdaterSystem system_updater_system();

// True exactly when the record's version is `running_version` byte for byte and the running
// executable and the record's folder joined with "tesk.exe" resolve to the same canonical path,
// compared as the system compares file names (platform::same_path).
bool is_registered_installation(const std::optional<platform::InstallationRecord>& record,
                                const std::optional<std::filesystem::path>& executable,
                                std::string_view running_version);

// The folder `Tesk/updates` in the local application-data folder (not created here).
Result<std::filesystem::path> updates_directory(const platform::EnvLookup& env);

class WindowsUpdater final : public domain::Updater {
public:
    explicit WindowsUpdater(UpdaterSettings settings = default_updater_settings(),
                            UpdaterSystem system = system_updater_system());

    Result<domain::UpdateCheckOutcome> updater_check(const domain::UpdateProgressSink& progress) override;
    Result<void> updater_install() override;
    Result<void> updater_save_installer(const std::filesystem::path& destination) override;

    bool is_registered_installation() const;
    Result<std::filesystem::path> updates_directory() const;

    // Whether a verified release is staged now (for tests and diagnostics).
    bool has_staged_release();

private:
    // The staging slot: a mutex around the one staged release, with a mark set when a holder was
    // left by an unexpected fault; every operation then refuses the slot.
    class Slot;
    struct StagingState {
        std::mutex mutex;
        std::optional<release_client::StagedRelease> staged;
        bool broken = false;
    };

    Result<domain::UpdateCheckOutcome> check_feed();
    Result<domain::UpdateCheckOutcome> check_release(const domain::UpdateProgressSink& progress);
    Result<void> install_release();

    UpdaterSettings m_settings;
    UpdaterSystem m_system;
    StagingState m_staging;
};

}  // namespace tesk::infrastructure::updater
