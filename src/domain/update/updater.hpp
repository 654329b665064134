#pragma once
// The self-update as the main view sees it: the state it keeps, the events and the outcome of a
// check, and the back-end interface whose three blocking operations the update jobs call. The
// back-end implements `Updater`; the views use it and never see what stands behind it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "domain/result.hpp"

namespace tesk::domain {

// An update this copy can install: the staged installer of a release (with its version text), or
// a packaged installation's feed update, which carries no version.
struct AvailableUpdate {
    enum class Kind : std::uint8_t { Installer = 0, Package = 1 };
    Kind kind = Kind::Installer;
    std::string version;  // Installer only: major.minor.patch

    static AvailableUpdate installer(std::string version) { return {Kind::Installer, std::move(version)}; }
    static AvailableUpdate package() { return {Kind::Package, {}}; }
    friend bool operator==(const AvailableUpdate&, const AvailableUpdate&) = default;
};

// The one state value of the self-update. `kind` says which of the twelve states it is; only the
// payload field of that state is meaningful (the factories leave the others empty).
struct UpdateState {
    enum class Kind : std::uint8_t {
        Idle = 0,
        Checking = 1,
        Downloading = 2,     // percent
        Verifying = 3,
        UpToDate = 4,
        ReadyToInstall = 5,  // available
        Downloaded = 6,      // text: version
        Saving = 7,          // text: version
        Saved = 8,           // text: version
        Unavailable = 9,     // text: reason, shown unchanged
        Failed = 10,         // text: message
        Installing = 11,
    };
    Kind kind = Kind::Idle;
    std::uint8_t percent = 0;
    std::optional<AvailableUpdate> available;
    std::string text;

    static UpdateState idle() { return {}; }
    static UpdateState checking() { return of(Kind::Checking); }
    static UpdateState downloading(std::uint8_t percent) {
        UpdateState state = of(Kind::Downloading);
        state.percent = percent;
        return state;
    }
    static UpdateState verifying() { return of(Kind::Verifying); }
    static UpdateState up_to_date() { return of(Kind::UpToDate); }
    static UpdateState ready_to_install(AvailableUpdate update) {
        UpdateState state = of(Kind::ReadyToInstall);
        state.available = std::move(update);
        return state;
    }
    static UpdateState downloaded(std::string version) { return of(Kind::Downloaded, std::move(version)); }
    static UpdateState saving(std::string version) { return of(Kind::Saving, std::move(version)); }
    static UpdateState saved(std::string version) { return of(Kind::Saved, std::move(version)); }
    static UpdateState unavailable(std::string reason) { return of(Kind::Unavailable, std::move(reason)); }
    static UpdateState failed(std::string message) { return of(Kind::Failed, std::move(message)); }
    static UpdateState installing() { return of(Kind::Installing); }

    friend bool operator==(const UpdateState&, const UpdateState&) = default;

private:
    static UpdateState of(Kind kind, std::string text = {}) {
        UpdateState state;
        state.kind = kind;
        state.text = std::move(text);
        return state;
    }
};

// The successful result of a check.
struct UpdateCheckOutcome {
    enum class Kind : std::uint8_t { Unavailable = 0, UpToDate = 1, Available = 2, DownloadedOnly = 3 };
    Kind kind = Kind::UpToDate;
    std::string text;                          // Unavailable: reason; DownloadedOnly: version
    std::optional<AvailableUpdate> available;  // Available only

    static UpdateCheckOutcome unavailable(std::string reason) { return {Kind::Unavailable, std::move(reason), {}}; }
    static UpdateCheckOutcome up_to_date() { return {Kind::UpToDate, {}, {}}; }
    static UpdateCheckOutcome available_update(AvailableUpdate update) {
        return {Kind::Available, {}, std::move(update)};
    }
    static UpdateCheckOutcome downloaded_only(std::string version) {
        return {Kind::DownloadedOnly, std::move(version), {}};
    }
    friend bool operator==(const UpdateCheckOutcome&, const UpdateCheckOutcome&) = default;
};

// One event of a running check: kind 0 is download progress (percent 0 to 100), kind 1 verifying.
struct UpdateProgress {
    static constexpr std::uint8_t kDownload = 0;
    static constexpr std::uint8_t kVerifying = 1;
    std::uint8_t kind = kDownload;
    std::uint8_t percent = 0;  // kind 0 only
    friend bool operator==(const UpdateProgress&, const UpdateProgress&) = default;
};

// Where a check sends its events. It must never block (the view's queue drops what does not fit).
using UpdateProgressSink = std::function<void(UpdateProgress)>;

// The self-update back-end. Every operation blocks; call them from background jobs only. One
// object is shared by the view and every update job.
class Updater {
public:
    virtual ~Updater() = default;
    // Looks for a newer release; an unregistered copy downloads and verifies it, so it can be saved.
    virtual Result<UpdateCheckOutcome> updater_check(const UpdateProgressSink& progress) = 0;
    // Hands the available update over; on success the caller must quit at once.
    virtual Result<void> updater_install() = 0;
    // Copies the verified staged installer to `destination`, which must not exist yet.
    virtual Result<void> updater_save_installer(const std::filesystem::path& destination) = 0;
};

}  // namespace tesk::domain
