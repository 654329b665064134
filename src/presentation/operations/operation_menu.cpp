/*
 * Works out what a context menu offers and turns its input into names, filters and status texts.
 * The functions keep no state and decide from the commit, snapshot or filter passed in. The order
 * of the returned kinds matters, because the panel adds its buttons in that order.
 */
#include "presentation/operations/operation_menu.hpp"

#include <fmt/format.h>

#include "domain/text/utf8.hpp"
#include "domain/text/whitespace.hpp"
#include "presentation/operations/operation_texts.hpp"

namespace tesk::presentation::operations {

using K = domain::OperationKind;

// A merge commit gets 8 kinds and another commit 10; a root commit, with no parents, counts as a
// non-merge.
std::vector<K> commit_menu_kinds(const domain::Commit& commit) {
    std::vector<K> kinds = {K::CopyHash, K::CopyMessage, K::CompareWorkingTree,
                            K::DetachHead, K::CreateBranch, K::CreateTag};
    if (commit.parents.size() <= 1) {
        kinds.push_back(K::CherryPick);
        kinds.push_back(K::Revert);
    }
    kinds.push_back(K::ResetSoft);
    kinds.push_back(K::ResetMixed);
    return kinds;
}

// The current branch can only be renamed. For another branch HEAD decides: without a head commit
// there are switch and rename, a detached HEAD adds compare and delete, and a current branch adds
// merge and rebase, which need a branch to change.
std::vector<K> branch_menu_kinds(const domain::RepositorySnapshot& snapshot, std::string_view branch) {
    if (snapshot.branch && *snapshot.branch == branch) return {K::RenameBranch};
    std::vector<K> kinds = {K::SwitchBranch, K::RenameBranch};
    if (snapshot.head) {
        kinds.push_back(K::CompareWithHead);
        if (snapshot.branch) {
            kinds.push_back(K::Merge);
            kinds.push_back(K::Rebase);
        }
        kinds.push_back(K::DeleteBranch);
    }
    return kinds;
}

RemoteMenu remote_menu(const domain::RepositorySnapshot& snapshot, const std::string& remote) {
    if (snapshot.upstream && snapshot.upstream->remote == remote) {
        return {fmt::format(kUpstreamLabel, remote, snapshot.upstream->branch), {K::Fetch, K::Pull, K::Push}};
    }
    return {remote, {K::Fetch}};
}

void pop_last_character(std::string& name) {
    if (name.empty()) return;
    // For "aé" (bytes 61 C3 A9) end starts at 2, steps back over A9 and stops at C3, so erase(1)
    // leaves "a".
    std::size_t end = name.size() - 1;
    // Step back over continuation bytes to the lead byte of the last sequence.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0u) == 0x80u) --end;
    name.erase(end);
}

std::string pasted_name_text(std::string_view clipboard_text) {
    const std::string decoded = domain::text::decode_utf8_lossy(clipboard_text);
    // Trimming comes before the line breaks are removed: " fix\nlogin\n" becomes "fixlogin", while
    // a space beside an inner break stays.
    std::string name(domain::text::trim_unicode(decoded));
    // A name is one line: line breaks inside the pasted text are dropped, never taken in.
    std::erase_if(name, [](char c) { return c == '\n' || c == '\r'; });
    return name;
}

domain::HistoryFilter reload_filter_after(const domain::HistoryFilter& applied, K kind, std::string_view target,
                                          std::string_view name) {
    domain::HistoryFilter filter = applied;
    // Compared as a full ref name, so a tag named like the branch doesn't match and the filter
    // stays as it was.
    if (!filter.reference || *filter.reference != fmt::format("refs/heads/{}", target)) return filter;
    if (kind == K::DeleteBranch) filter.reference.reset();
    if (kind == K::RenameBranch) filter.reference = fmt::format("refs/heads/{}", name);
    return filter;
}

std::optional<std::string> compare_title_for(K kind, std::string_view label) {
    if (kind == K::CompareWorkingTree) return fmt::format(kCompareTitle, label, kWorkingTreeSide);
    if (kind == K::CompareWithHead) return fmt::format(kCompareTitle, label, kHeadSide);
    return std::nullopt;
}

std::string auto_fetch_status(const std::string& remote, std::uint64_t minutes) {
    const std::string choice =
        minutes > 0 ? fmt::format(kAutoFetchOnChoice, remote, minutes) : std::string(kAutoFetchOffChoice);
    return fmt::format(kAutoFetchStatus, choice);
}

}  // namespace tesk::presentation::operations
