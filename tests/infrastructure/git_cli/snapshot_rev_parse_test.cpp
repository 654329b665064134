// The snapshot asks one rev-parse run for the root, the operation markers and HEAD; what it reads
// equals the three reads made one at a time, in every state of HEAD and of an operation.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "infrastructure/git_cli/git_runner.hpp"
#include "infrastructure/git_cli/read_snapshot.hpp"
#include "infrastructure/git_cli/snapshot_reader.hpp"
#include "support/git_repo.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

using Strings = std::vector<std::string>;
using testing::GitRepo;

// One state of a repository: setup brings a new repository into it, and the last two fields say
// what the read must find there.
struct StateCase {
    std::string name;
    std::function<void(GitRepo&)> setup;
    std::string subdirectory;  // where the read starts
    // Whether HEAD resolves to a commit; false on a branch without commits.
    bool head = true;
    // The expected kind of operation, or no value when none is in progress.
    std::optional<std::string> operation;
};

class SnapshotRevParse : public ::testing::TestWithParam<StateCase> {};

// Compares the combined read with separate reads of the same repository, then checks HEAD and the
// operation against the case, so that two reads wrong in the same way would still fail.
TEST_P(SnapshotRevParse, EqualsTheReadsOneAtATime) {
    const StateCase& c = GetParam();
    GitRepo repo;
    c.setup(repo);
    const auto start = repo.root() / c.subdirectory;

    std::size_t rev_parse_runs = 0;
    const GitCommandObserver count = [&](const std::filesystem::path&, const Strings& args) {
        if (!args.empty() && args.front() == "rev-parse") ++rev_parse_runs;
    };
    // The observer is installed by address, so count has to outlive its use. It is removed before
    // the separate reads below, which run rev-parse themselves and would raise the count.
    observe_git_commands(&count);
    const auto s = read_ok(start);
    observe_git_commands(nullptr);
    EXPECT_EQ(rev_parse_runs, 1u);

    auto root = run_git_path_text(start, {"rev-parse", "--show-toplevel"});
    ASSERT_TRUE(root) << root.error();
    EXPECT_EQ(s.root, std::filesystem::path(*root));
    // Without a commit, --quiet makes git fail without a message, and the expected result is an
    // empty optional instead of an error.
    auto head = run_git_optional(start, {"rev-parse", "--verify", "--quiet", "HEAD"});
    ASSERT_TRUE(head) << head.error();
    EXPECT_EQ(s.head, *head);
    EXPECT_EQ(s.head.has_value(), c.head);
    auto kind = read_operation_state(start);
    ASSERT_TRUE(kind) << kind.error();
    EXPECT_EQ(s.operation ? std::optional<std::string>(s.operation->kind) : std::nullopt, *kind);
    EXPECT_EQ(*kind, c.operation);
}

// The second commit gives HEAD~1 something to name, and sub/b.txt creates the directory that some
// cases start from.
void two_commits(GitRepo& repo) {
    repo.commit("first", {{"a.txt", "a\n"}, {"sub/b.txt", "b\n"}});
    repo.commit("second", {{"a.txt", "b\n"}});
}

INSTANTIATE_TEST_SUITE_P(
    States, SnapshotRevParse,
    ::testing::Values(
        StateCase{"on_a_branch", two_commits, "", true, std::nullopt},
        StateCase{"from_a_subdirectory", two_commits, "sub", true, std::nullopt},
        StateCase{"unborn_branch", [](GitRepo&) {}, "", false, std::nullopt},
        StateCase{"detached_head",
                  [](GitRepo& r) {
                      two_commits(r);
                      r.git({"switch", "-q", "--detach", "HEAD~1"});
                  },
                  "", true, std::nullopt},
        StateCase{"merge_in_progress",
                  [](GitRepo& r) {
                      two_commits(r);
                      // Writes the MERGE_HEAD marker without running a merge, so the index stays
                      // free of conflicts and the marker alone must be recognised.
                      r.git({"update-ref", "MERGE_HEAD", "HEAD~1"});
                  },
                  "", true, "merge"},
        StateCase{"sequencer_picking",
                  [](GitRepo& r) {
                      two_commits(r);
                      std::filesystem::create_directories(r.root() / ".git" / "sequencer");
                      // No cherry-pick marker is written, so the kind has to come from the "pick"
                      // line. The temporary stream closes at the end of the statement, which puts
                      // the text on disk before the read.
                      std::ofstream(r.root() / ".git" / "sequencer" / "todo") << "pick 1234 subject\n";
                  },
                  "sub", true, "cherry-pick"}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace tesk::infrastructure::git_cli
