#include "infrastructure/git_cli/snapshot_reader.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "domain/repository/snapshot_compare.hpp"
#include "infrastructure/git_cli/read_snapshot.hpp"
#include "support/fake_git.hpp"
#include "support/git_repo.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

using domain::OperationState;
using domain::Reference;
using domain::RepositorySnapshot;
using testing::GitRepo;
using Strings = std::vector<std::string>;

void write_file(const std::filesystem::path& path, std::string_view content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// main and side both change the same files, so replaying side on main conflicts.
struct Diverged {
    GitRepo repo;
    std::string base;
    std::string side;
    std::string main;
};

// Builds one commit on each of two branches from a shared base and leaves main checked out. Both
// branches rewrite a.txt and b.txt, while c.txt stays the same so that later steps can change it
// without touching the conflict.
Diverged diverged() {
    Diverged d;
    d.base = d.repo.commit("base", {{"a.txt", "base\n"}, {"b.txt", "base\n"}, {"c.txt", "same\n"}});
    d.repo.git({"switch", "-q", "-c", "side"});
    d.side = d.repo.commit("side", {{"a.txt", "side\n"}, {"b.txt", "side\n"}});
    // Going back before the next commit is what makes the branches diverge; otherwise it would be
    // added on top of side.
    d.repo.git({"switch", "-q", "main"});
    d.main = d.repo.commit("main", {{"a.txt", "main\n"}, {"b.txt", "main\n"}});
    return d;
}

TEST(ReadRepository, UnbornBranch) {
    GitRepo repo;
    const auto s = read_ok(repo.root());
    EXPECT_EQ(s.root, repo.root());
    EXPECT_EQ(s.branch, "main");
    // HEAD names main, but no commit exists yet: the branch is known while the commit is absent,
    // and that is a valid snapshot rather than an error.
    EXPECT_FALSE(s.head);
    EXPECT_TRUE(s.references.empty());
    EXPECT_TRUE(s.local_branches.empty());
    EXPECT_FALSE(s.operation);
    EXPECT_FALSE(s.upstream);
    EXPECT_TRUE(s.remotes.empty());
}

TEST(ReadRepository, DetachedHeadFromASubdirectory) {
    GitRepo repo;
    const auto first = repo.commit("first", {{"sub/dir/f.txt", "1\n"}});
    repo.commit("second", {{"sub/dir/f.txt", "2\n"}});
    // HEAD now holds a commit directly, so there is no branch name. The local branch main still
    // exists and is still listed.
    repo.git({"switch", "-q", "--detach", first});
    // Reading starts two folders down, yet the snapshot's root must be the top of the work tree.
    const auto s = read_ok(repo.root() / "sub" / "dir");
    EXPECT_EQ(s.root, repo.root());
    EXPECT_FALSE(s.branch);
    EXPECT_EQ(s.head, first);
    EXPECT_EQ(s.local_branches, Strings{"main"});
}

TEST(ReadRepository, BranchNamesKeepTheirSlashes) {
    GitRepo repo({.initial_branch = "feature/ünï"});
    const auto id = repo.commit("first");
    repo.git({"branch", "a/b"});
    const auto s = read_ok(repo.root());
    EXPECT_EQ(s.branch, "feature/ünï");
    EXPECT_EQ(s.head, id);
    // "a/b" comes first although it was made later: the order is by name. Only the namespace
    // prefix is removed, not the part before the last slash.
    EXPECT_EQ(s.local_branches, (Strings{"a/b", "feature/ünï"}));
}

TEST(ReadRepository, TagsResolveToTheirCommits) {
    GitRepo repo;
    const auto first = repo.commit("first", {{"f.txt", "1\n"}});
    const auto second = repo.commit("second", {{"f.txt", "2\n"}});
    // The tags cover the ways to reach a commit or miss one: directly, through one tag object,
    // through two, and ending at a tree or blob with or without a tag object.
    repo.git({"tag", "light", first});
    repo.git({"tag", "-a", "-m", "annotated", "annotated", second});
    repo.git({"tag", "-a", "-m", "outer", "nested", "annotated"});
    repo.git({"tag", "-a", "-m", "tree", "treetag", "HEAD^{tree}"});
    repo.git({"tag", "-a", "-m", "blob", "blobtag", "HEAD:f.txt"});
    repo.git({"tag", "rawtree", "HEAD^{tree}"});
    // Stash needs a changed tracked file, or it would create no refs/stash.
    repo.write("f.txt", "dirty\n");
    repo.git({"stash", "-q"});
    const auto s = read_ok(repo.root());

    EXPECT_EQ(s.tags, (Strings{"annotated", "blobtag", "light", "nested", "rawtree", "treetag"}));
    EXPECT_EQ(s.local_branches, Strings{"main"});
    EXPECT_TRUE(s.remote_branches.empty());
    std::vector<std::string> names;
    for (const auto& r : s.references) names.push_back(r.name);
    // The full list includes refs/stash, which belongs to neither the branches nor the tags.
    EXPECT_EQ(names, (Strings{"refs/heads/main", "refs/stash", "refs/tags/annotated", "refs/tags/blobtag",
                              "refs/tags/light", "refs/tags/nested", "refs/tags/rawtree", "refs/tags/treetag"}));

    // Throws on a missing name because gtest's fatal assertions work only in functions returning
    // void, and this one returns a copy of the reference.
    const auto ref = [&](const char* name) {
        const Reference* found = domain::find_reference(s.references, name);
        if (found == nullptr) throw std::runtime_error(std::string("no reference ") + name);
        return *found;
    };
    EXPECT_EQ(ref("refs/heads/main").commit, second);
    // A lightweight tag has no object of its own, so object and commit are the same id.
    EXPECT_EQ(ref("refs/tags/light"), (Reference{"refs/tags/light", first, "", first}));
    EXPECT_EQ(ref("refs/tags/annotated").object, repo.git({"rev-parse", "refs/tags/annotated"}));
    // An annotated tag is an object in its own right: its id differs from that of the commit it
    // leads to.
    EXPECT_NE(ref("refs/tags/annotated").object, second);
    EXPECT_EQ(ref("refs/tags/annotated").commit, second);
    EXPECT_EQ(ref("refs/tags/nested").object, repo.git({"rev-parse", "refs/tags/nested"}));
    // "nested" points to the tag "annotated", so two steps are needed to arrive at the commit.
    EXPECT_EQ(ref("refs/tags/nested").commit, second);
    // These are listed as tags but lead to a tree or blob, so the commit stays empty and the read
    // does not fail.
    EXPECT_FALSE(ref("refs/tags/treetag").commit);
    EXPECT_FALSE(ref("refs/tags/blobtag").commit);
    EXPECT_FALSE(ref("refs/tags/rawtree").commit);
    EXPECT_EQ(ref("refs/stash").commit, repo.git({"rev-parse", "refs/stash"}));
    EXPECT_FALSE(s.operation);
}

TEST(ReadRepository, Sha256Repository) {
    GitRepo repo({.object_format = "sha256"});
    const auto id = repo.commit("first", {{"f.txt", "1\n"}});
    repo.git({"tag", "-a", "-m", "v", "v1"});
    repo.git({"tag", "-a", "-m", "outer", "v1-outer", "v1"});
    // SHA-256 ids have 64 hex digits against 40 for SHA-1. The check makes sure the repository
    // really uses the longer format before the reader is judged.
    ASSERT_EQ(id.size(), 64u);
    const auto s = read_ok(repo.root());
    EXPECT_EQ(s.head, id);
    ASSERT_EQ(s.references.size(), 3u);
    // The branch, the tag and the tag of that tag all end at the single commit.
    for (const auto& r : s.references) {
        EXPECT_EQ(r.object.size(), 64u) << r.name;
        EXPECT_EQ(r.commit, id) << r.name;
    }
}

TEST(ReadRepository, SymbolicRemoteHeadIsOnlyAReference) {
    GitRepo origin;
    origin.commit("first");
    origin.git({"branch", "topic"});
    // Cloning creates refs/remotes/origin/HEAD as a symbolic reference to the remote's default
    // branch.
    auto clone = GitRepo::clone(origin.root().string());
    const auto s = read_ok(clone.root());
    // Listing HEAD as well would show main twice, so it stays out of the remote branches and is
    // found only among the references.
    EXPECT_EQ(s.remote_branches, (Strings{"origin/main", "origin/topic"}));
    const Reference* head = domain::find_reference(s.references, "refs/remotes/origin/HEAD");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->symref, "refs/remotes/origin/main");
    EXPECT_EQ(head->commit, origin.head());
    // A lookup for a tracking branch must skip the symbolic entry, while the branch it points to
    // is found.
    EXPECT_EQ(domain::find_tracking_reference(s.references, "refs/remotes/origin/HEAD"), nullptr);
    EXPECT_NE(domain::find_tracking_reference(s.references, "refs/remotes/origin/main"), nullptr);
}

TEST(ReadRepository, NotAWorkTree) {
    testing::TempDir empty("plain");
    auto outside = read_repository(empty.path());
    ASSERT_FALSE(outside);
    // Git's own message is the error, without its line end.
    EXPECT_EQ(outside.error(), "fatal: not a git repository (or any of the parent directories): .git");

    // A bare repository is found by git but has no work tree, so it fails with a different
    // message.
    GitRepo bare({.bare = true});
    auto in_bare = read_repository(bare.root());
    ASSERT_FALSE(in_bare);
    EXPECT_EQ(in_bare.error(), "fatal: this operation must be run in a work tree");
}

TEST(ReadRepository, FolderNameThatIsNotUtf8) {
    testing::TempDir parent("bytes");
    // E9 alone is not valid UTF-8. Unlike reference names and conflicted paths, the root must keep
    // its bytes, since a replaced character would name another folder.
    const std::filesystem::path dir = parent.path() / "caf\xE9";
    init_repository_at(dir);
    // Writes the marker without a merge, so the kind is "merge" although nothing conflicts.
    testing::run_git_raw({"update-ref", "MERGE_HEAD", "HEAD"}, dir);
    const auto s = read_ok(dir);
    EXPECT_EQ(s.root, dir);
    ASSERT_TRUE(s.head);
    ASSERT_TRUE(s.operation);
    EXPECT_EQ(s.operation->kind, "merge");
}

TEST(ReadRepository, InheritedRepositoryVariablesHaveNoEffect) {
    auto target = diverged();
    auto other = diverged();
    // The other repository is left in a stopped merge. If the variables reached git, the root, the
    // head or the operation below would come out different.
    ASSERT_NE(other.repo.try_git({"merge", "side"}).status, 0u);
    ::setenv("GIT_DIR", (other.repo.root() / ".git").c_str(), 1);
    ::setenv("GIT_INDEX_FILE", (other.repo.root() / ".git" / "index").c_str(), 1);
    // The result is only stored here and checked after the variables are removed, because a failed
    // ASSERT returns at once and would leave them set for later tests.
    auto s = read_repository(target.repo.root());
    ::unsetenv("GIT_DIR");
    ::unsetenv("GIT_INDEX_FILE");
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->root, target.repo.root());
    EXPECT_EQ(s->head, target.main);
    EXPECT_FALSE(s->operation);
}

// A stopped operation, made by real git.
struct StoppedCase {
    const char* name;
    // Takes the repository by reference because some cases switch branches or add commits before
    // git stops.
    std::function<void(Diverged&)> stop;
    std::string kind;
    Strings conflicts;
};

void PrintTo(const StoppedCase& c, std::ostream* os) { *os << c.name; }

class ReadRepositoryStopped : public ::testing::TestWithParam<StoppedCase> {};

TEST_P(ReadRepositoryStopped, OperationKindAndConflicts) {
    // Each case starts from its own fresh pair of branches, so the cases cannot affect one
    // another.
    auto d = diverged();
    GetParam().stop(d);
    const auto s = read_ok(d.repo.root());
    ASSERT_TRUE(s.operation);
    EXPECT_EQ(s.operation->kind, GetParam().kind);
    EXPECT_EQ(s.operation->conflicted_paths, GetParam().conflicts);
    auto kind = read_operation_state(d.repo.root());
    ASSERT_TRUE(kind) << kind.error();
    // The two readers treat conflicts without a marker differently: the snapshot says "index",
    // while read_operation_state looks at markers alone and gives no kind. The fallback brings
    // them together for the comparison.
    EXPECT_EQ(kind->value_or("index"), GetParam().kind);
    auto conflicts = read_conflicted_paths(d.repo.root());
    ASSERT_TRUE(conflicts) << conflicts.error();
    EXPECT_EQ(*conflicts, GetParam().conflicts);
}

// Git must report failure here. If the command went through, there would be no stopped state to
// read, so the test ends with an exception that carries git's output.
void expect_stop(const GitRepo& repo, const Strings& args) {
    const auto run = repo.try_git(args);
    if (run.status == 0) throw std::runtime_error("expected git to stop: " + run.out);
}

// Picks `commits` onto main; the first conflicts, the resolution is committed, the rest is left in
// the sequencer's todo.
void pick_and_commit_resolution(Diverged& d, const char* command) {
    d.repo.git({"switch", "-q", "side"});
    // Changes only c.txt, which main has not touched, so the conflict comes from the first pick.
    const auto second = d.repo.commit("side two", {{"c.txt", "side two\n"}});
    d.repo.git({"switch", "-q", "main"});
    // Compared as a string because two const char pointers would compare by address.
    if (std::string(command) == "revert") {
        // Reverting x conflicts with y, which changed the same line again.
        d.repo.commit("x", {{"c.txt", "x\n"}});
        d.repo.commit("y", {{"c.txt", "y\n"}});
        // x is reverted first and conflicts, since y replaced the line it had changed. The revert
        // of y is still waiting, which keeps the sequencer in use.
        expect_stop(d.repo, {"revert", "--no-edit", "HEAD~1", "HEAD"});
    } else {
        expect_stop(d.repo, {"cherry-pick", d.side, second});
    }
    // Writes all three files because the conflict is in a.txt and b.txt for the pick but in c.txt
    // for the revert.
    for (const char* path : {"a.txt", "b.txt", "c.txt"}) d.repo.write(path, "resolved\n");
    d.repo.git({"add", "-A"});
    d.repo.commit_staged("resolved");
    const auto git_dir = d.repo.root() / ".git";
    if (!std::filesystem::exists(git_dir / "sequencer") || std::filesystem::exists(git_dir / "CHERRY_PICK_HEAD") ||
        std::filesystem::exists(git_dir / "REVERT_HEAD")) {
        throw std::runtime_error("expected only the sequencer to be left");
    }
}

// The conflict lists follow from how the branches differ: merging, rebasing or picking side
// touches a.txt and b.txt. After a resolution is committed, the sequencer cases have no conflicts
// left but still count as an operation.
INSTANTIATE_TEST_SUITE_P(
    RealGit, ReadRepositoryStopped,
    ::testing::Values(
        StoppedCase{"merge", [](Diverged& d) { expect_stop(d.repo, {"merge", "side"}); }, "merge",
                    {"a.txt", "b.txt"}},
        StoppedCase{"rebase_merge_backend",
                    [](Diverged& d) {
                        // A rebase replays the branch that is checked out, so side must be current
                        // to be moved onto main.
                        d.repo.git({"switch", "-q", "side"});
                        expect_stop(d.repo, {"rebase", "main"});
                    },
                    "rebase", {"a.txt", "b.txt"}},
        StoppedCase{"rebase_apply_backend",
                    [](Diverged& d) {
                        d.repo.git({"switch", "-q", "side"});
                        // This backend keeps its state in rebase-apply and not in rebase-merge.
                        // Both must be reported as "rebase".
                        expect_stop(d.repo, {"rebase", "--apply", "main"});
                    },
                    "rebase", {"a.txt", "b.txt"}},
        StoppedCase{"cherry_pick", [](Diverged& d) { expect_stop(d.repo, {"cherry-pick", d.side}); },
                    "cherry-pick", {"a.txt", "b.txt"}},
        StoppedCase{"revert",
                    [](Diverged& d) {
                        // Changes a.txt once more, so undoing the commit below it conflicts there,
                        // while b.txt is restored cleanly. That leaves one path.
                        d.repo.commit("main again", {{"a.txt", "again\n"}});
                        expect_stop(d.repo, {"revert", "--no-edit", "HEAD~1"});
                    },
                    "revert", {"a.txt"}},
        StoppedCase{"sequencer_pick", [](Diverged& d) { pick_and_commit_resolution(d, "cherry-pick"); },
                    "cherry-pick", {}},
        StoppedCase{"sequencer_revert", [](Diverged& d) { pick_and_commit_resolution(d, "revert"); }, "revert",
                    {}},
        StoppedCase{"conflicts_without_marker",
                    [](Diverged& d) {
                        expect_stop(d.repo, {"merge", "side"});
                        // Without the marker only the unmerged index entries remain, and they give
                        // the kind "index".
                        std::filesystem::remove(d.repo.root() / ".git" / "MERGE_HEAD");
                    },
                    "index", {"a.txt", "b.txt"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ReadConflictedPaths, AllThreeStagesGiveOnePath) {
    auto d = diverged();
    expect_stop(d.repo, {"merge", "side"});
    // The files exist in the base and on both sides, so git lists stages 1, 2 and 3 for each. Six
    // records must become two paths.
    const auto stages = d.repo.git({"ls-files", "--unmerged"});
    EXPECT_NE(stages.find(" 1\ta.txt"), std::string::npos);
    EXPECT_NE(stages.find(" 2\ta.txt"), std::string::npos);
    EXPECT_NE(stages.find(" 3\ta.txt"), std::string::npos);
    auto paths = read_conflicted_paths(d.repo.root());
    ASSERT_TRUE(paths) << paths.error();
    EXPECT_EQ(*paths, (Strings{"a.txt", "b.txt"}));
}

// Read from a folder inside the work tree, the snapshot is the root's: conflicts outside that
// folder count too, and every path is named from the root.
TEST(ReadRepository, ConflictsFromASubdirectoryAreTheRootsConflicts) {
    GitRepo repo;
    // One conflict will lie inside the folder read from and one outside it.
    repo.commit("base", {{"top.txt", "base\n"}, {"sub/dir/f.txt", "base\n"}});
    repo.git({"switch", "-q", "-c", "side"});
    repo.commit("side", {{"top.txt", "side\n"}, {"sub/dir/f.txt", "side\n"}});
    repo.git({"switch", "-q", "main"});
    repo.commit("main", {{"top.txt", "main\n"}, {"sub/dir/f.txt", "main\n"}});
    expect_stop(repo, {"merge", "side"});

    const auto from_root = read_ok(repo.root());
    // git ls-files lists only what is below the current folder and names it from there. Run in
    // sub/dir it would miss top.txt and print "f.txt".
    const auto from_folder = read_ok(repo.root() / "sub" / "dir");
    ASSERT_TRUE(from_folder.operation);
    EXPECT_EQ(from_folder.operation->kind, "merge");
    // Index order, by path bytes: "sub/dir/f.txt" sorts before "top.txt".
    EXPECT_EQ(from_folder.operation->conflicted_paths, (Strings{"sub/dir/f.txt", "top.txt"}));
    EXPECT_TRUE(domain::snapshot_equals(from_folder, from_root));
}

TEST(ReadConflictedPaths, NotARepository) {
    testing::TempDir empty("plain");
    // Unlike an empty list, which means no conflicts, a folder outside any repository is an error.
    auto paths = read_conflicted_paths(empty.path());
    ASSERT_FALSE(paths);
    EXPECT_EQ(paths.error(), "fatal: not a git repository (or any of the parent directories): .git");
}

// Markers placed by hand, to pin the order in which they are tested.
struct MarkerCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // path under .git, contents
    Strings directories;                                     // paths under .git
    // Empty means that no operation is expected, which differs from the kind "index".
    std::optional<std::string> kind;
};

void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.name; }

class ReadOperationStateMarkers : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(ReadOperationStateMarkers, FirstExistingMarkerDecides) {
    GitRepo repo;
    repo.commit("first");
    const auto git_dir = repo.root() / ".git";
    for (const auto& dir : GetParam().directories) std::filesystem::create_directories(git_dir / dir);
    // Parent folders are created as needed, so the file "rebase-apply/x" is enough to make the
    // rebase-apply marker exist.
    for (const auto& [path, content] : GetParam().files) write_file(git_dir / path, content);
    auto kind = read_operation_state(repo.root());
    ASSERT_TRUE(kind) << kind.error();
    EXPECT_EQ(*kind, GetParam().kind);
    const auto s = read_ok(repo.root());
    if (GetParam().kind) {
        // The repository has a single clean commit, so a marker alone makes an operation with an
        // empty list of conflicts.
        EXPECT_EQ(s.operation, (OperationState{*GetParam().kind, {}}));
    } else {
        EXPECT_FALSE(s.operation);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ByHand, ReadOperationStateMarkers,
    ::testing::Values(
        MarkerCase{"none", {}, {}, std::nullopt},
        MarkerCase{"rebase_merge", {}, {"rebase-merge"}, "rebase"},
        MarkerCase{"rebase_apply", {}, {"rebase-apply"}, "rebase"},
        MarkerCase{"rebase_head", {{"REBASE_HEAD", "x\n"}}, {}, "rebase"},
        MarkerCase{"merge_head", {{"MERGE_HEAD", "x\n"}}, {}, "merge"},
        MarkerCase{"revert_head", {{"REVERT_HEAD", "x\n"}}, {}, "revert"},
        MarkerCase{"cherry_pick_head", {{"CHERRY_PICK_HEAD", "x\n"}}, {}, "cherry-pick"},
        MarkerCase{"merge_before_cherry_pick", {{"CHERRY_PICK_HEAD", ""}, {"MERGE_HEAD", ""}}, {}, "merge"},
        MarkerCase{"rebase_before_merge", {{"MERGE_HEAD", ""}, {"rebase-apply/x", ""}}, {}, "rebase"},
        MarkerCase{"revert_before_sequencer", {{"REVERT_HEAD", ""}, {"sequencer/todo", "pick 1\n"}}, {}, "revert"},
        MarkerCase{"empty_marker_file_counts", {{"MERGE_HEAD", ""}}, {}, "merge"},
        MarkerCase{"marker_directory_counts", {}, {"CHERRY_PICK_HEAD"}, "cherry-pick"},
        MarkerCase{"sequencer_pick", {{"sequencer/todo", "pick 1234 one\n"}}, {}, "cherry-pick"},
        MarkerCase{"sequencer_revert", {{"sequencer/todo", "  revert 1234 one\n"}}, {}, "revert"},
        MarkerCase{"sequencer_empty_todo", {{"sequencer/todo", ""}}, {}, "index"},
        MarkerCase{"sequencer_without_todo", {}, {"sequencer"}, "index"},
        MarkerCase{"sequencer_todo_not_utf8", {{"sequencer/todo", "pick \xC3\n"}}, {}, "index"},
        MarkerCase{"sequencer_other_word", {{"sequencer/todo", "edit 1234\n"}}, {}, "index"},
        MarkerCase{"sequencer_todo_is_a_directory", {}, {"sequencer/todo"}, "index"},
        MarkerCase{"bisect_is_not_an_operation", {{"BISECT_START", "main\n"}, {"BISECT_LOG", ""}}, {},
                   std::nullopt}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ReadOperationState, RealBisectIsNotAnOperation) {
    GitRepo repo;
    repo.commit("one");
    repo.commit("two");
    repo.commit("three");
    // HEAD is bad and HEAD~2 good, so one commit is left to test and git checks it out. A bisect
    // in progress still gives no kind.
    repo.git({"bisect", "start", "HEAD", "HEAD~2"});
    auto kind = read_operation_state(repo.root());
    ASSERT_TRUE(kind) << kind.error();
    EXPECT_FALSE(*kind);
}

// git's --git-path answers given by a stand-in git.
std::string fake_paths_script(const Strings& lines) {
    std::string script = "printf '";
    // The doubled backslash leaves \n for the shell's printf to turn into a line end. The lines
    // become part of its format inside single quotes, so they must hold no quote, percent sign or
    // backslash.
    for (const auto& line : lines) script += line + "\\n";
    return script + "'";
}

TEST(ReadOperationState, PathsThatCannotBeChecked) {
    testing::TempDir dir("markers");
    write_file(dir.path() / "file", "x");
    const std::string missing = (dir.path() / "missing").string();
    const std::string under_file = (dir.path() / "file" / "rebase-merge").string();
    // A name of 300 characters is over the usual limit of 255, so checking it fails with an error
    // other than "not found".
    const std::string too_long = dir.path().string() + "/" + std::string(300, 'n');

    {
        // Under a regular file is "not found" too.
        testing::FakeGitOnPath fake(
            fake_paths_script({under_file, missing, missing, missing, missing, missing, missing}));
        auto kind = read_operation_state(dir.path());
        ASSERT_TRUE(kind) << kind.error();
        EXPECT_FALSE(*kind);
    }
    {
        // The too-long path is third, after two that do not exist, so the search reaches it. A
        // failed check is reported and not taken as an absent marker.
        testing::FakeGitOnPath fake(fake_paths_script({missing, missing, too_long, missing, missing, missing, missing}));
        auto kind = read_operation_state(dir.path());
        ASSERT_FALSE(kind);
        EXPECT_EQ(kind.error(), "Cannot check Git state: File name too long");
    }
    {
        // Only markers up to the first existing one are tested.
        testing::FakeGitOnPath fake(
            fake_paths_script({missing, (dir.path() / "file").string(), too_long, missing, missing, missing, missing}));
        auto kind = read_operation_state(dir.path());
        ASSERT_TRUE(kind) << kind.error();
        // The second path is rebase-apply and exists, so the search ends there and the bad third
        // path causes no error.
        EXPECT_EQ(*kind, "rebase");
    }
    {
        // Six paths for seven markers: the count is wrong, so the call fails even though none of
        // the given paths exists.
        testing::FakeGitOnPath fake(fake_paths_script({missing, missing, missing, missing, missing, missing}));
        auto kind = read_operation_state(dir.path());
        ASSERT_FALSE(kind);
        EXPECT_EQ(kind.error(), "Missing Git state path");
    }
    {
        // When git fails and writes to stderr, that text is the error and the exit code is not
        // mentioned.
        testing::FakeGitOnPath fake("echo 'fatal: broken' >&2; exit 128");
        auto kind = read_operation_state(dir.path());
        ASSERT_FALSE(kind);
        EXPECT_EQ(kind.error(), "fatal: broken");
    }
}

TEST(ReadRepository, GitMissingFromPath) {
    GitRepo repo;
    // Must come after the repository is made, since making it needs a working git.
    auto nogit = testing::FakeGitOnPath::without_git();
    auto s = read_repository(repo.root());
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error(), "Could not run Git: No such file or directory");
    // The three readers are separate entry points, and each must report that git could not be
    // started in the same words, not as an empty result.
    auto paths = read_conflicted_paths(repo.root());
    ASSERT_FALSE(paths);
    EXPECT_EQ(paths.error(), "Could not run Git: No such file or directory");
    auto kind = read_operation_state(repo.root());
    ASSERT_FALSE(kind);
    EXPECT_EQ(kind.error(), "Could not run Git: No such file or directory");
}

}  // namespace
}  // namespace tesk::infrastructure::git_cli
