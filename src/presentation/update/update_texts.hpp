#pragma once
// The texts of the update status in the title bar and of the update notice.

#include <cstddef>
#include <string_view>

namespace tesk::presentation::update {

inline constexpr std::string_view kChecking = "Checking for updates…";
// The update flow caps the percentage at 100 before it is stored; 40 reads "Downloading update…
// 40%".
inline constexpr std::string_view kDownloading = "Downloading update… {}%";
inline constexpr std::string_view kVerifying = "Verifying update…";
inline constexpr std::string_view kSaving = "Saving update…";
inline constexpr std::string_view kRestarting = "Restarting…";

inline constexpr std::string_view kWhatsNewLink = "What's New";
inline constexpr std::string_view kRestartToUpdate = "Restart to Update";
inline constexpr std::string_view kSaveUpdate = "Save Update…";
inline constexpr std::string_view kDismiss = "Dismiss";

inline constexpr std::string_view kUpToDate = "Tesk {} is up to date.";
inline constexpr std::string_view kDownloadedNotice =
    "Tesk {} downloaded. Release signature and installer hash verified. Save to install manually.";
inline constexpr std::string_view kSavedNotice = "Tesk {} installer saved. Close Tesk before installing.";
inline constexpr std::string_view kFailedNotice = "Update failed: {}";
// A failure's message holds the program's own words and at most short excerpts of what a server
// sent; it is still shown on one line and never longer than this many code points, so no text a
// library or the system produced can fill the window.
inline constexpr std::size_t kFailedMessageLimit = 300;

// Filled with the error of the prompt or of the copy, and shown in the error banner rather than in
// the notice.
inline constexpr std::string_view kSaveFailedBanner = "Could not save update: {}";
inline constexpr std::string_view kInstallerName = "TeskSetup-{}-x64.exe";
inline constexpr std::string_view kSavePrompt = "Save Update";

// Element ids.
inline constexpr std::string_view kUpdateNotesId = "update-notes";
inline constexpr std::string_view kRestartToUpdateId = "restart-to-update";
inline constexpr std::string_view kSaveVerifiedUpdateId = "save-verified-update";
inline constexpr std::string_view kDismissNoticeId = "dismiss-update-notice";

}  // namespace tesk::presentation::update
