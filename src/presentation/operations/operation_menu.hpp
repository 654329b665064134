#pragma once
// Which operations a context menu offers for its target, how its name input is edited, and where
// the history filter goes after an operation renamed or deleted the branch it shows.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/history/commit.hpp"
#include "domain/history/history_filter.hpp"
#include "domain/operations/operation_kind.hpp"
#include "domain/repository/snapshot.hpp"

namespace tesk::presentation::operations {

// The kinds that run at once from the menu: the two copies and the two comparisons.
constexpr bool is_immediate(domain::OperationKind kind) { return domain::is_read_only(kind); }
// The kinds whose confirmation asks for a name.
constexpr bool is_name_kind(domain::OperationKind kind) { return domain::takes_name(kind); }

// The kinds offered on a loaded commit; cherry-pick and revert only for a non-merge commit.
std::vector<domain::OperationKind> commit_menu_kinds(const domain::Commit& commit);

// The kinds offered on a local branch of the snapshot.
std::vector<domain::OperationKind> branch_menu_kinds(const domain::RepositorySnapshot& snapshot,
                                                     std::string_view branch);

struct RemoteMenu {
    std::string label;
    std::vector<domain::OperationKind> kinds;
};
// Fetch for every remote; pull and push, and the upstream branch in the label, for the remote the
// current branch tracks.
RemoteMenu remote_menu(const domain::RepositorySnapshot& snapshot, const std::string& remote);

// The name with its last character (a whole UTF-8 sequence) removed; unchanged when empty.
void pop_last_character(std::string& name);

// Clipboard text as it joins a name: white space trimmed at both ends, line breaks dropped.
std::string pasted_name_text(std::string_view clipboard_text);

// The filter to reload with after `kind` ran on `target`: deleting the branch the filter shows
// drops the reference, renaming it follows the new name; anything else keeps the filter.
domain::HistoryFilter reload_filter_after(const domain::HistoryFilter& applied, domain::OperationKind kind,
                                          std::string_view target, std::string_view name);

// "{} → {}" title of a comparison, or nothing for the other kinds.
std::optional<std::string> compare_title_for(domain::OperationKind kind, std::string_view label);

// The status text of an auto-fetch choice: on for `remote` every `minutes`, or off.
std::string auto_fetch_status(const std::string& remote, std::uint64_t minutes);

}  // namespace tesk::presentation::operations
