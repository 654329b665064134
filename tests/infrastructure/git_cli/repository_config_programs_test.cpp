// A repository's own files can name programs for git to run (a file-system monitor, an external
// diff, a text conversion). Opening, polling and browsing such a repository must start none of
// them: each case names a program that writes a marker file, and every read the views make runs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "domain/operations/operation_kind.hpp"
#include "infrastructure/git_cli/git_cli.hpp"
#include "infrastructure/history_service/history_service.hpp"
#include "support/filter_builder.hpp"
#include "support/git_repo.hpp"
#include "support/temp_dir.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

using testing::GitRepo;

struct ProgramCase {
    std::string name;
    // Config keys set in the repository to `{program}`, the marker-writing script.
    std::vector<std::string> keys;
    // Extra files of the first commit (attributes that route files to a configured driver).
    std::map<std::string, std::string> files;
};

class RepositoryConfigPrograms : public ::testing::TestWithParam<ProgramCase> {};

// Every read of the views on the repository, the way their background jobs make them.
void browse(const GitCli& git, const std::filesystem::path& root) {
    auto opened = history_service::open_history(git, root, 1, {});
    ASSERT_TRUE(opened) << opened.error();
    const auto& snapshot = opened->snapshot;
    auto polled = history_service::refresh_history(git, snapshot, 1, {});
    ASSERT_TRUE(polled) << polled.error();
    auto next = history_service::load_next_page(git, snapshot, 1, {});
    ASSERT_TRUE(next) << next.error();
    for (const domain::HistoryFilter& filter :
         {testing::FilterBuilder().path("a.txt").build(), testing::FilterBuilder().query("second").build()}) {
        auto filtered = git.read_filtered_first_page(snapshot, 10, filter);
        ASSERT_TRUE(filtered) << filtered.error();
    }
    auto all = git.read_history_page(snapshot, 0, 10, {});
    ASSERT_TRUE(all) << all.error();
    ASSERT_EQ(all->commits.size(), 2u);
    for (const auto& commit : all->commits) {
        auto details = git.read_commit_details(root, commit);
        ASSERT_TRUE(details) << details.error();
        ASSERT_FALSE(details->files.empty());
        for (const auto& file : details->files) {
            auto patch = git.read_file_patch(root, commit, file);
            ASSERT_TRUE(patch) << patch.error();
        }
        // The read-only operations: copies and comparisons, one against the working tree.
        for (const auto kind : {domain::OperationKind::CopyHash, domain::OperationKind::CopyMessage,
                                domain::OperationKind::CompareWorkingTree}) {
            auto result = git.run_git_operation(snapshot, kind, commit.id, "");
            ASSERT_TRUE(result) << result.error();
        }
    }
    auto compared = git.run_git_operation(snapshot, domain::OperationKind::CompareWithHead, "side", "");
    ASSERT_TRUE(compared) << compared.error();
}

TEST_P(RepositoryConfigPrograms, BrowsingRunsNoneOfThem) {
    const ProgramCase& c = GetParam();
    testing::TempDir outside("config-program");
    const auto marker = outside.path() / "marker";
    const auto program = outside.path() / "program.sh";
    {
        std::ofstream script(program);
        script << "#!/bin/sh\necho \"$@\" >> '" << marker.string() << "'\n";
    }
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);

    GitRepo repo;
    std::map<std::string, std::string> first = c.files;
    first["a.txt"] = "one\n";
    first["b.txt"] = "b\n";
    repo.commit("first", first);
    repo.git({"branch", "side"});
    repo.commit("second", {{"a.txt", "one\ntwo\n"}});
    repo.write("a.txt", "one\ntwo\nthree\n");  // a work-tree change for the comparisons
    for (const auto& key : c.keys) repo.git({"config", key, program.string()});

    browse(GitCli{}, repo.root());
    EXPECT_FALSE(std::filesystem::exists(marker)) << c.name << " ran during browsing";

    // The marker does appear when git itself is asked to, so the cases really name programs git runs.
    repo.try_git({"status"});
    repo.try_git({"diff", "HEAD~1", "HEAD"});
    EXPECT_TRUE(std::filesystem::exists(marker)) << c.name << " is not a program git runs";
}

INSTANTIATE_TEST_SUITE_P(
    Programs, RepositoryConfigPrograms,
    ::testing::Values(ProgramCase{"fsmonitor", {"core.fsmonitor"}, {}},
                      ProgramCase{"external_diff", {"diff.external"}, {}},
                      ProgramCase{"text_conversion", {"diff.marker.textconv"}, {{".gitattributes", "*.txt diff=marker\n"}}},
                      ProgramCase{"diff_driver_command", {"diff.marker.command"}, {{".gitattributes", "*.txt diff=marker\n"}}}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace tesk::infrastructure::git_cli
