/*
 * Checks the texts of the status bar and the two revision labels above a split diff. These are
 * plain functions from values to strings, so no window or repository is needed.
 */
#include "presentation/content/status_bar.hpp"

#include <gtest/gtest.h>

#include "presentation/content/split_frame.hpp"

namespace tesk::presentation::content {
namespace {

TEST(StatusBar, CommitCount) {
    // The flag adds a plus sign to the count and forces the plural, even for 1.
    EXPECT_EQ(commit_count_text(1000, true), "1000+ commits");
    EXPECT_EQ(commit_count_text(1, true), "1+ commits");
    EXPECT_EQ(commit_count_text(1, false), "1 commit");
    EXPECT_EQ(commit_count_text(0, false), "0 commits");
    EXPECT_EQ(commit_count_text(2, false), "2 commits");
}

TEST(StatusBar, LeftText) {
    const theme::ThemeColors colors{};
    // The later checks change this one input step by step, so their order matters.
    StatusBarInput input{colors, false, std::nullopt, std::nullopt, false, std::nullopt};
    EXPECT_EQ(status_left_text(input), "No repository");
    input.repository = std::pair<std::string, std::string>{"repo", "main"};
    EXPECT_EQ(status_left_text(input), "repo  ·  main");
    // A load in progress wins even while the older repository is still shown.
    input.busy = true;
    EXPECT_EQ(status_left_text(input), "Loading…");
}

TEST(SplitRevisions, ComparisonCommitAndFallback) {
    domain::Commit root;
    root.id = "0123456789abcdef0123456789abcdef01234567";
    domain::Commit child = root;
    child.id = "fedcba9876543210fedcba9876543210fedcba98";
    child.parents = {root.id};
    // Both ids are shorter than the 12 characters that labels are cut to, so they must come
    // through whole.
    domain::Commit short_id;
    short_id.id = "abc";
    short_id.parents = {"de"};

    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(split_revisions("abc123 → Working tree", false, nullptr), (P{"abc123", "Working tree"}));
    // Only the first arrow splits the title; the rest stays in the right label.
    EXPECT_EQ(split_revisions("a → b → c", false, nullptr), (P{"a", "b → c"}));
    // With a file selected the title is a path: an arrow in it is not a comparison.
    EXPECT_EQ(split_revisions("x → y", true, &child), (P{"0123456789ab", "fedcba987654"}));
    // A commit without parents is compared with the empty tree.
    EXPECT_EQ(split_revisions("file.txt", true, &root), (P{"Empty tree", "0123456789ab"}));
    EXPECT_EQ(split_revisions("file.txt", true, &short_id), (P{"de", "abc"}));
    EXPECT_EQ(split_revisions("Diff", false, nullptr), (P{"Before", "After"}));
}

}  // namespace
}  // namespace tesk::presentation::content
