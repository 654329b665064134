#pragma once
// The value types the main view keeps besides the shared records.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "domain/details/commit_details.hpp"
#include "domain/diff/diff_line.hpp"
#include "domain/operations/operation_kind.hpp"
#include "domain/repository/snapshot.hpp"
#include "domain/split_diff/split_diff.hpp"
#include "domain/update/updater.hpp"
#include "presentation/search/search_model.hpp"
#include "ui/executor.hpp"
#include "ui/geometry.hpp"
#include "ui/scroll.hpp"

namespace tesk::presentation::app {

// The patch shown in the diff pane. The alternatives keep their order: Lines, Error, Empty.
struct DiffError {
    std::string message;
    friend bool operator==(const DiffError&, const DiffError&) = default;
};
struct DiffEmpty {
    friend bool operator==(const DiffEmpty&, const DiffEmpty&) = default;
};
using DiffContent = std::variant<std::vector<domain::DiffLine>, DiffError, DiffEmpty>;

// The details of the selected commit: Loaded, Failed or NotLoaded. A selected commit whose details
// are NotLoaded is being loaded.
struct DetailsFailed {
    std::string message;
    friend bool operator==(const DetailsFailed&, const DetailsFailed&) = default;
};
struct DetailsNotLoaded {
    friend bool operator==(const DetailsNotLoaded&, const DetailsNotLoaded&) = default;
};
using CommitDetailsState = std::variant<domain::CommitDetails, DetailsFailed, DetailsNotLoaded>;

// The message of the Git output panel. Only the text is ever cleared; every new text sets the flag.
struct StatusLine {
    bool error = false;
    std::optional<std::string> text;

    friend bool operator==(const StatusLine&, const StatusLine&) = default;
};

enum class TitleMenuKind : std::uint8_t { File = 0, View = 1, Projects = 2 };
enum class MenuPhase : std::uint8_t { Open = 0, SwitchedByHover = 1, Closed = 2 };
enum class FilterField : std::uint8_t { Query = 0, Author = 1, Since = 2, Until = 3, Path = 4 };

// Periodic fetching of one remote, chosen for this run only.
struct AutoFetch {
    std::string remote;
    std::string fingerprint;  // the remote's destination fingerprint when it was chosen
    ui::MonotonicTime due;
    std::uint64_t minutes = 0;  // 5, 15 or 30
};

struct UsageState {
    std::optional<ui::MonotonicTime> last_attempt;
    bool started = false;
    bool prompt_visible = false;
    bool enabled = false;
    bool save_failed = false;
    bool in_flight = false;
};

// The self-update state, shared with the back-end.
using UpdateState = domain::UpdateState;

// The side-by-side view of the open patch, present while the view is open.
struct SplitDiffState {
    domain::SplitDiff split;
    ui::ScrollHandle scroll_handle;   // of the "side-by-side" list; new with every build
    std::uint64_t current_change = 0;  // index into split.change_starts
    std::uint64_t column_offset = 0;   // characters hidden at the start of every cell's text
};

// The state of the overlays and views that are drawn over or beside the history; each is present
// only while it is open and gains its fields with its own feature.
using SearchPalette = search::SearchPalette;
// `ContextMenu::pending` while no kind waits for confirmation.
inline constexpr std::uint8_t kNoPendingKind = 255;

// The open context menu of Git operations: what it acts on, what it offers, and the confirmation
// in progress.
struct ContextMenu {
    domain::RepositorySnapshot snapshot;  // the repository as it was when the menu opened
    std::string target;                   // full commit id, local branch name or remote name
    std::string label;                    // how the target is shown
    std::vector<domain::OperationKind> kinds;  // offered, in menu order
    std::string name;                     // the name input of the kinds that take one
    ui::Point position;                   // window pixels where the menu was opened
    std::uint8_t pending = kNoPendingKind;  // kind waiting for confirmation
    std::optional<std::string> name_refusal;  // why the typed name was refused, shown under it

    std::optional<domain::OperationKind> pending_kind() const {
        if (pending == kNoPendingKind) return std::nullopt;
        return static_cast<domain::OperationKind>(pending);
    }
};

}  // namespace tesk::presentation::app
