/*
 * Checks the sidebar's labels and row states on snapshots built by hand, so no repository is
 * needed. The helpers share one numbering of the sections: 0 for local branches, 1 for remote
 * branches and 2 for tags. A section number and a short name together make the full reference
 * name, and that full name is what gets compared with the applied filter.
 */
#include "presentation/sidebar/repository_labels.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "presentation/sidebar/reference_row_state.hpp"

namespace tesk::presentation::sidebar {
namespace {

// Sets only the fields that the labels and row states under test depend on.
domain::RepositorySnapshot snapshot_with(std::optional<std::string> branch, std::optional<std::string> head) {
    domain::RepositorySnapshot snapshot;
    snapshot.root = "/work/repo";
    snapshot.branch = std::move(branch);
    snapshot.head = std::move(head);
    return snapshot;
}

TEST(BranchLabel, FollowsBranchAndHead) {
    const std::string id = "0123456789abcdef0123456789abcdef01234567";
    struct Case {
        std::optional<std::string> branch;
        std::optional<std::string> head;
        std::string label;
    };
    // Without a branch the label shows the first 12 characters of the commit id, or "No HEAD" if
    // there is no commit either. A branch without a commit is unborn.
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt, "No HEAD"},
        {std::nullopt, id, "Detached HEAD (0123456789ab)"},
        {"main", std::nullopt, "main (unborn)"},
        {"main", id, "main"},
        {"feature/ä", id, "feature/ä"},
    };
    for (const auto& c : cases) EXPECT_EQ(branch_label(snapshot_with(c.branch, c.head)), c.label);
}

TEST(RepositoryName, IsTheLastComponentOfTheRoot) {
    // A trailing slash does not count as an empty last component, and the root directory keeps its
    // slash as its name. A byte that is not valid UTF-8 becomes U+FFFD, so that the name can be
    // drawn.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/work/repo", "repo"},
        {"/work/repo/", "repo"},
        {"/", "/"},
        {"relative", "relative"},
        {"/work/bad\xFFname", "bad\xEF\xBF\xBDname"},
    };
    for (const auto& [root, name] : cases) {
        domain::RepositorySnapshot snapshot;
        snapshot.root = root;
        EXPECT_EQ(repository_name(snapshot), name) << root;
    }
}

TEST(ReferenceRowState, SelectedIsTheFullNameAndCurrentOnlyALocalBranch) {
    const auto on_main = snapshot_with("main", "0123456789abcdef0123456789abcdef01234567");
    // The same commit with no branch: a row is current because its branch is checked out and not
    // because of the commit.
    const auto detached = snapshot_with(std::nullopt, "0123456789abcdef0123456789abcdef01234567");
    EXPECT_TRUE(reference_row_current(0, "main", on_main));
    EXPECT_FALSE(reference_row_current(2, "main", on_main)) << "a tag named like the branch is not current";
    EXPECT_FALSE(reference_row_current(1, "main", on_main));
    EXPECT_FALSE(reference_row_current(0, "mai", on_main));
    EXPECT_FALSE(reference_row_current(0, "main", detached));

    const std::optional<std::string> applied = "refs/heads/main";
    EXPECT_TRUE(reference_row_selected(full_reference_name(0, "main"), applied));
    EXPECT_FALSE(reference_row_selected(full_reference_name(1, "origin/main"), applied));
    // The tag becomes refs/tags/main, so it is not selected although its short name equals the
    // branch's.
    EXPECT_FALSE(reference_row_selected(full_reference_name(2, "main"), applied));
    EXPECT_FALSE(reference_row_selected(full_reference_name(0, "main"), std::nullopt));
    EXPECT_EQ(full_reference_name(1, "origin/main"), "refs/remotes/origin/main");
}

TEST(SectionHeader, TextAndReferenceMark) {
    // The last argument says whether the section is expanded, which turns the arrow from ▸ to ▾.
    // The count is shown even when it is zero.
    EXPECT_EQ(section_header_text(0, 3, false), "▸  Local branches (3)");
    EXPECT_EQ(section_header_text(1, 0, true), "▾  Remote branches (0)");
    EXPECT_EQ(section_header_text(2, 12, true), "▾  Tags (12)");
    // A section holds a reference when the full name starts with the section's prefix, so this one
    // belongs to section 1 alone.
    const std::optional<std::string> remote = "refs/remotes/origin/main";
    EXPECT_FALSE(section_holds_reference(0, remote));
    EXPECT_TRUE(section_holds_reference(1, remote));
    EXPECT_FALSE(section_holds_reference(2, remote));
    EXPECT_FALSE(section_holds_reference(0, std::string("refs/heads")) ) << "shorter than the prefix";
    EXPECT_FALSE(section_holds_reference(0, std::string("HEAD")));
    EXPECT_FALSE(section_holds_reference(0, std::nullopt));
}

}  // namespace
}  // namespace tesk::presentation::sidebar
