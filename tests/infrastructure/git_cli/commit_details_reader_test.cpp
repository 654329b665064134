#include "infrastructure/git_cli/commit_details_reader.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "domain/split_diff/split_diff.hpp"
#include "infrastructure/git_cli/git_runner.hpp"
#include "support/fake_git.hpp"
#include "support/git_repo.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

using domain::ChangedFile;
using domain::ChangeKind;
using domain::Commit;
using domain::DiffLine;
using domain::DiffLineKind;

// The commit as the history reader would hand it over: id and parents, first parent first.
Commit commit_of(const testing::GitRepo& repo, const std::string& rev) {
    // With --parents and -n 1 the output is one line, the commit id followed by its parent ids,
    // separated by spaces. Whatever follows the last space becomes part of the last id, so the
    // text must come without a line end.
    const std::string line = repo.git({"rev-list", "--parents", "-n", "1", rev});
    Commit commit;
    std::size_t start = 0;
    // The first piece is the id and later ones are parents. For a root commit there is no space:
    // end becomes the size, start moves past it and the loop stops after one piece, leaving
    // parents empty.
    while (start <= line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        if (commit.id.empty()) {
            commit.id = line.substr(start, end - start);
        } else {
            commit.parents.push_back(line.substr(start, end - start));
        }
        start = end + 1;
    }
    return commit;
}

// Makes a commit without asking Git, for ids that need not exist in a repository.
Commit commit_with(std::string id, std::vector<std::string> parents) {
    Commit commit;
    commit.id = std::move(id);
    commit.parents = std::move(parents);
    return commit;
}

// Builds an expected or requested entry from decoded names. It leaves path_bytes at its default,
// so a test on a name that is not UTF-8 has to set that itself.
ChangedFile file(std::string path, ChangeKind kind, std::optional<std::string> old_path = std::nullopt) {
    return ChangedFile{std::move(path), std::move(old_path), kind};
}

// Drops the kinds, for tests that compare a stretch of patch text in one go.
std::vector<std::string> texts(const std::vector<DiffLine>& lines) {
    std::vector<std::string> out;
    for (const DiffLine& line : lines) out.push_back(line.text);
    return out;
}

// Both the whole text and the kind must match. A negative check with it therefore rules out the
// text only under that kind.
bool has_line(const std::vector<DiffLine>& lines, const std::string& text, DiffLineKind kind) {
    return std::any_of(lines.begin(), lines.end(), [&](const DiffLine& l) { return l.text == text && l.kind == kind; });
}

TEST(ReadCommitDetails, RootCommitListsEveryFileAsAddedInByteOrder) {
    testing::GitRepo repo;
    // Written out of order on purpose. In byte order the capital B (0x42) comes before a (0x61),
    // which a comparison without regard to case would turn round.
    repo.commit("Root", {{"b/x", "x\n"}, {"a", "a\n"}, {"B", "B\n"}});
    auto details = read_commit_details(repo.root(), commit_of(repo, "HEAD"));
    ASSERT_TRUE(details) << details.error();
    EXPECT_EQ(details->message, "Root");
    const std::vector<ChangedFile> expected{file("B", ChangeKind::Added), file("a", ChangeKind::Added),
                                            file("b/x", ChangeKind::Added)};
    EXPECT_EQ(details->files, expected);
}

TEST(ReadCommitDetails, MessageLosesOnlyItsTrailingLineEnds) {
    testing::GitRepo repo;
    // The verbatim cleanup keeps Git from tidying the message itself, so the trailing space, tab
    // and line ends reach the reader. The empty commit also shows that a commit without changes
    // gives an empty list and no error.
    repo.git_with_env({"commit", "-q", "--allow-empty", "--cleanup=verbatim", "-m", "Subject\n\n  Body \t\r\n\n\n"},
                      repo.next_dates());
    auto details = read_commit_details(repo.root(), commit_of(repo, "HEAD"));
    ASSERT_TRUE(details) << details.error();
    // The cut stops at the tab: the mixed line ends after it go, while the indentation and the
    // blank line inside stay.
    EXPECT_EQ(details->message, "Subject\n\n  Body \t");
    EXPECT_TRUE(details->files.empty());
}

TEST(ReadCommitDetails, KindsOfChangeAgainstTheParent) {
    testing::GitRepo repo;
    // Used for both the old and the new name, so that Git sees the pair as a rename.
    const std::string body = "line one\nline two\nline three\nline four\nline five\n";
    repo.commit("Base", {{"keep.txt", "1\n"},
                         {"gone.txt", "bye\n"},
                         {"moved.txt", body},
                         {"tool.sh", "echo\n"},
                         {"link", "target\n"}});
    repo.write("keep.txt", "2\n");
    repo.remove("gone.txt");
    repo.remove("moved.txt");
    repo.write("dir with space/na\xC3\xAFve \xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.txt", body);
    repo.write("new.txt", "new\n");
    // Changes only the executable bit. Git records that as a mode change, which is listed as
    // Modified further down.
    std::filesystem::permissions(repo.root() / "tool.sh", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    // The regular file has to go first, since creating a symlink fails where something already
    // exists. The same path then changes from file to link, which is a change of type and not of
    // content.
    repo.remove("link");
    std::filesystem::create_symlink("keep.txt", repo.root() / "link");
    repo.commit("Change everything\n");

    auto details = read_commit_details(repo.root(), commit_of(repo, "HEAD"));
    ASSERT_TRUE(details) << details.error();
    EXPECT_EQ(details->message, "Change everything");
    // The rename is one entry under its new path, and moved.txt does not appear again as deleted.
    // The order follows the new paths.
    const std::vector<ChangedFile> expected{
        file("dir with space/na\xC3\xAFve \xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.txt", ChangeKind::Renamed, "moved.txt"),
        file("gone.txt", ChangeKind::Deleted),
        file("keep.txt", ChangeKind::Modified),
        file("link", ChangeKind::TypeChanged),
        file("new.txt", ChangeKind::Added),
        file("tool.sh", ChangeKind::Modified),
    };
    EXPECT_EQ(details->files, expected);
}

TEST(ReadCommitDetails, FileNameBytesThatAreNotUtf8AreReplacedAndKept) {
    testing::GitRepo repo;
    repo.commit("Latin-1 name", {{"caf\xE9.txt", "x\n"}});
    auto details = read_commit_details(repo.root(), commit_of(repo, "HEAD"));
    ASSERT_TRUE(details) << details.error();
    ChangedFile expected = file("caf\xEF\xBF\xBD.txt", ChangeKind::Added);
    // The path shown has U+FFFD in place of the byte E9, while path_bytes keeps the name as Git
    // wrote it, because the decoded text cannot be turned back into the original.
    expected.path_bytes = "caf\xE9.txt";
    EXPECT_EQ(details->files, std::vector<ChangedFile>{expected});
}

// The patch is asked for by the bytes Git wrote, not by the decoded text, which names no file.
TEST(ReadFilePatch, PathsThatAreNotUtf8) {
    testing::GitRepo repo;
    // Four of the five lines survive the later edit, so Git still pairs the old and new names as a
    // rename.
    repo.commit("Base", {{"caf\xE9.txt", "one\n"}, {"old \xFF.txt", "a\nb\nc\nd\ne\n"}});
    repo.remove("old \xFF.txt");
    repo.commit("Edit", {{"caf\xE9.txt", "two\n"}, {"new \xFE.txt", "a\nb\nc\nd\nE\n"}});
    const Commit commit = commit_of(repo, "HEAD");
    auto details = read_commit_details(repo.root(), commit);
    ASSERT_TRUE(details) << details.error();
    // The fixed indexes below rest on there being two entries in byte order, "caf" before "new".
    ASSERT_EQ(details->files.size(), 2u);
    const ChangedFile& edited = details->files[0];
    const ChangedFile& renamed = details->files[1];
    EXPECT_EQ(edited.path, "caf\xEF\xBF\xBD.txt");
    EXPECT_EQ(edited.git_path(), "caf\xE9.txt");
    ASSERT_EQ(renamed.kind, ChangeKind::Renamed);
    EXPECT_EQ(renamed.git_path(), "new \xFE.txt");
    // The old name of a rename needs its raw bytes as well, since both names are passed to Git.
    EXPECT_EQ(renamed.git_old_path(), std::optional<std::string>("old \xFF.txt"));

    auto edited_patch = read_file_patch(repo.root(), commit, edited);
    ASSERT_TRUE(edited_patch) << edited_patch.error();
    EXPECT_TRUE(has_line(*edited_patch, "-one", DiffLineKind::Removed));
    EXPECT_TRUE(has_line(*edited_patch, "+two", DiffLineKind::Added));

    auto renamed_patch = read_file_patch(repo.root(), commit, renamed);
    ASSERT_TRUE(renamed_patch) << renamed_patch.error();
    EXPECT_TRUE(has_line(*renamed_patch, "+E", DiffLineKind::Added));
    // The edit belongs to the other file of the same commit and must not leak into this patch.
    EXPECT_FALSE(has_line(*renamed_patch, "+two", DiffLineKind::Added));
}

// A path also names the folder below it: the file "a" deleted and "a/b" added in one commit must
// not give "a" the section of "a/b", nor the other way round after a folder became a file.
TEST(ReadFilePatch, HoldsOnlyTheFilesOwnSections) {
    testing::GitRepo repo;
    repo.commit("Base", {{"a", "file a\n"}, {"c/d", "file c/d\n"}});
    // The file has to be gone before a folder of the same name can be made, and the folder c
    // likewise before the file c.
    repo.remove("a");
    std::filesystem::remove_all(repo.root() / "c");
    repo.commit("Swap", {{"a/b", "file a/b\n"}, {"c", "file c\n"}});
    const Commit commit = commit_of(repo, "HEAD");
    auto details = read_commit_details(repo.root(), commit);
    ASSERT_TRUE(details) << details.error();
    const std::vector<ChangedFile> expected{file("a", ChangeKind::Deleted), file("a/b", ChangeKind::Added),
                                            file("c", ChangeKind::Added), file("c/d", ChangeKind::Deleted)};
    // An assertion, because the loop below looks up each path in this list and uses the result
    // without testing it.
    ASSERT_EQ(details->files, expected);

    // Every file here has a single line, so its patch must hold exactly this one changed line.
    const std::pair<std::string, std::string> own_line[] = {
        {"a", "-file a"}, {"a/b", "+file a/b"}, {"c", "+file c"}, {"c/d", "-file c/d"}};
    for (const auto& [path, line] : own_line) {
        SCOPED_TRACE(path);
        const auto listed = std::find_if(details->files.begin(), details->files.end(),
                                         [&](const ChangedFile& f) { return f.path == path; });
        auto patch = read_file_patch(repo.root(), commit, *listed);
        ASSERT_TRUE(patch) << patch.error();
        std::vector<std::string> headers;
        for (const DiffLine& l : *patch) {
            if (l.text.starts_with("diff --git ")) headers.push_back(l.text);
        }
        // Comparing the full list of section headers catches a second section even if its content
        // were harmless to the other checks.
        EXPECT_EQ(headers, std::vector<std::string>{fmt::format("diff --git a/{0} b/{0}", path)});
        EXPECT_EQ(std::count_if(patch->begin(), patch->end(),
                                [](const DiffLine& l) { return l.kind == DiffLineKind::Added ||
                                                               l.kind == DiffLineKind::Removed; }),
                  1);
        EXPECT_TRUE(std::any_of(patch->begin(), patch->end(), [&](const DiffLine& l) { return l.text == line; }));
    }

    // The same in a root commit, which diff-tree compares with the empty tree.
    testing::GitRepo root_repo;
    // The name xy/z merely begins with x, and it must not be taken as lying below it.
    root_repo.commit("Root", {{"x", "file x\n"}, {"xy/z", "file xy/z\n"}});
    auto root_patch = read_file_patch(root_repo.root(), commit_of(root_repo, "HEAD"), file("x", ChangeKind::Added));
    ASSERT_TRUE(root_patch) << root_patch.error();
    EXPECT_TRUE(has_line(*root_patch, "+file x", DiffLineKind::Added));
    EXPECT_FALSE(has_line(*root_patch, "+file xy/z", DiffLineKind::Added));
}

TEST(ReadCommitDetails, MergeShowsOnlyWhatItBroughtOntoItsFirstParent) {
    testing::GitRepo repo;
    repo.commit("Base", {{"base.txt", "base\n"}});
    // Topic branches off before main moves on, so the two sides have different files when they are
    // merged.
    repo.git({"switch", "-q", "-c", "topic"});
    repo.commit("Topic", {{"topic.txt", "topic\n"}});
    repo.git({"switch", "-q", "main"});
    repo.commit("Main", {{"main.txt", "main\n"}});
    // Without --no-ff Git could skip the merge commit where a fast-forward is possible; this test
    // needs a commit with two parents.
    repo.git_with_env({"merge", "-q", "--no-ff", "-m", "Merge topic", "topic"}, repo.next_dates());

    const Commit merge = commit_of(repo, "HEAD");
    ASSERT_EQ(merge.parents.size(), 2u);
    auto details = read_commit_details(repo.root(), merge);
    ASSERT_TRUE(details) << details.error();
    EXPECT_EQ(details->message, "Merge topic");
    // main.txt is already in the first parent and so is no change of the merge. Compared with the
    // second parent, it would be listed instead of topic.txt.
    EXPECT_EQ(details->files, std::vector<ChangedFile>{file("topic.txt", ChangeKind::Added)});

    auto patch = read_file_patch(repo.root(), merge, details->files.front());
    ASSERT_TRUE(patch) << patch.error();
    EXPECT_TRUE(has_line(*patch, "+topic", DiffLineKind::Added));
}

TEST(ReadFilePatch, ModifiedFileLinesAndKinds) {
    testing::GitRepo repo;
    repo.commit("Base", {{"f.txt", "one\ntwo\nthree\n"}});
    repo.commit("Edit", {{"f.txt", "one\nTWO\nthree\n"}});
    const Commit commit = commit_of(repo, "HEAD");
    auto patch = read_file_patch(repo.root(), commit, file("f.txt", ChangeKind::Modified));
    ASSERT_TRUE(patch) << patch.error();
    // Four header lines, one hunk line and four content lines: the context before and after, the
    // removal and the addition. The size is asserted first because the checks below index into the
    // patch.
    ASSERT_EQ(patch->size(), 9u);
    EXPECT_EQ((*patch)[0], (DiffLine{"diff --git a/f.txt b/f.txt", DiffLineKind::Header}));
    EXPECT_EQ((*patch)[1].kind, DiffLineKind::Header);  // index line
    EXPECT_EQ((*patch)[2], (DiffLine{"--- a/f.txt", DiffLineKind::Header}));
    EXPECT_EQ((*patch)[3], (DiffLine{"+++ b/f.txt", DiffLineKind::Header}));
    EXPECT_EQ((*patch)[4], (DiffLine{"@@ -1,3 +1,3 @@", DiffLineKind::Hunk}));
    EXPECT_EQ((*patch)[5], (DiffLine{" one", DiffLineKind::Context}));
    EXPECT_EQ((*patch)[6], (DiffLine{"-two", DiffLineKind::Removed}));
    EXPECT_EQ((*patch)[7], (DiffLine{"+TWO", DiffLineKind::Added}));
    EXPECT_EQ((*patch)[8], (DiffLine{" three", DiffLineKind::Context}));
}

TEST(ReadFilePatch, RenamePassesBothPathsAndShowsTheRename) {
    testing::GitRepo repo;
    repo.commit("Base", {{"old name.txt", "a\nb\nc\nd\ne\n"}, {"other.txt", "o\n"}});
    repo.remove("old name.txt");
    // The renamed file also changes one line, so the patch has both rename headers and content.
    // The edit to other.txt is there to show that it stays out.
    repo.commit("Rename", {{"new name.txt", "a\nb\nc\nd\nE\n"}, {"other.txt", "p\n"}});
    const Commit commit = commit_of(repo, "HEAD");
    auto details = read_commit_details(repo.root(), commit);
    ASSERT_TRUE(details) << details.error();
    // "new name.txt" sorts before "other.txt", so the rename is the front entry.
    ASSERT_EQ(details->files.front(), file("new name.txt", ChangeKind::Renamed, "old name.txt"));

    // The entry carries both paths. If only the new one were asked for, Git would have no old file
    // to pair it with and would show a plain addition.
    auto patch = read_file_patch(repo.root(), commit, details->files.front());
    ASSERT_TRUE(patch) << patch.error();
    EXPECT_TRUE(has_line(*patch, "rename from old name.txt", DiffLineKind::Header));
    EXPECT_TRUE(has_line(*patch, "rename to new name.txt", DiffLineKind::Header));
    EXPECT_TRUE(has_line(*patch, "-e", DiffLineKind::Removed));
    EXPECT_TRUE(has_line(*patch, "+E", DiffLineKind::Added));
    EXPECT_FALSE(has_line(*patch, "+p", DiffLineKind::Added));  // only the two paths asked for
}

TEST(ReadFilePatch, PathsAreLiteralNotPatterns) {
    testing::GitRepo repo;
    // Read as a pattern, "*" would match every file here, and ":(glob)b" would select the file b.
    // Each edit writes different text, so a wrong match shows up as a line of another file.
    repo.commit("Base", {{"*", "star\n"}, {"a", "a\n"}, {":(glob)b", "b\n"}, {"b", "b\n"}});
    repo.commit("Edit", {{"*", "STAR\n"}, {"a", "A\n"}, {":(glob)b", "B\n"}, {"b", "BB\n"}});
    const Commit commit = commit_of(repo, "HEAD");
    auto star = read_file_patch(repo.root(), commit, file("*", ChangeKind::Modified));
    ASSERT_TRUE(star) << star.error();
    EXPECT_TRUE(has_line(*star, "+STAR", DiffLineKind::Added));
    EXPECT_FALSE(has_line(*star, "+A", DiffLineKind::Added));
    auto magic = read_file_patch(repo.root(), commit, file(":(glob)b", ChangeKind::Modified));
    ASSERT_TRUE(magic) << magic.error();
    EXPECT_TRUE(has_line(*magic, "+B", DiffLineKind::Added));
    EXPECT_FALSE(has_line(*magic, "+BB", DiffLineKind::Added));
}

// The patterns carry their own magic, so the user's pathspec variables change nothing.
TEST(ReadFilePatch, PatternsKeepTheirMeaningWhateverTheEnvironmentSays) {
    testing::GitRepo repo;
    repo.commit("Base", {{"*", "star\n"}, {"a", "a\n"}});
    repo.commit("Edit", {{"*", "STAR\n"}, {"a", "A\n"}});
    const Commit commit = commit_of(repo, "HEAD");
    for (const char* variable : {"GIT_LITERAL_PATHSPECS", "GIT_GLOB_PATHSPECS", "GIT_NOGLOB_PATHSPECS"}) {
        SCOPED_TRACE(variable);
        ::setenv(variable, "1", 1);
        // The variable is removed right after the run and before the assertion, since a failed
        // assertion leaves the test at once and would leave it set for later tests.
        auto star = read_file_patch(repo.root(), commit, file("*", ChangeKind::Modified));
        ::unsetenv(variable);
        ASSERT_TRUE(star) << star.error();
        EXPECT_TRUE(has_line(*star, "+STAR", DiffLineKind::Added));
        EXPECT_FALSE(has_line(*star, "+A", DiffLineKind::Added));
    }
}

TEST(ReadFilePatch, RootCommitPatchOfANewFile) {
    testing::GitRepo repo;
    repo.commit("Root", {{"n.txt", "x\ny\n"}, {"m.txt", "m\n"}});
    // The entry is made by hand, so the patch can be read without reading the commit details
    // first.
    auto patch = read_file_patch(repo.root(), commit_of(repo, "HEAD"), file("n.txt", ChangeKind::Added));
    ASSERT_TRUE(patch) << patch.error();
    EXPECT_EQ((*patch)[0], (DiffLine{"diff --git a/n.txt b/n.txt", DiffLineKind::Header}));
    EXPECT_TRUE(has_line(*patch, "new file mode 100644", DiffLineKind::Header));
    EXPECT_TRUE(has_line(*patch, "@@ -0,0 +1,2 @@", DiffLineKind::Hunk));
    // The hunk of a new file is additions alone, so the last line of the file ends the patch.
    EXPECT_EQ(patch->back(), (DiffLine{"+y", DiffLineKind::Added}));
    EXPECT_FALSE(has_line(*patch, "+m", DiffLineKind::Added));
}

TEST(ReadFilePatch, DeletedFileModeChangeAndBinary) {
    testing::GitRepo repo;
    // The length is given because the content starts with a NUL byte, where a plain literal would
    // end as an empty string. That NUL is also what makes Git treat the file as binary.
    repo.commit("Base", {{"gone.txt", "bye\n"}, {"tool.sh", "echo\n"}, {"data.bin", std::string("\0\1\2", 3)}});
    repo.remove("gone.txt");
    std::filesystem::permissions(repo.root() / "tool.sh", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    repo.commit("Change", {{"data.bin", std::string("\0\3\4", 3)}});
    const Commit commit = commit_of(repo, "HEAD");

    auto gone = read_file_patch(repo.root(), commit, file("gone.txt", ChangeKind::Deleted));
    ASSERT_TRUE(gone) << gone.error();
    EXPECT_TRUE(has_line(*gone, "deleted file mode 100644", DiffLineKind::Header));
    EXPECT_TRUE(has_line(*gone, "+++ /dev/null", DiffLineKind::Header));
    // A deleted file is shown as removals against /dev/null, ending with its last line.
    EXPECT_EQ(gone->back(), (DiffLine{"-bye", DiffLineKind::Removed}));

    auto mode = read_file_patch(repo.root(), commit, file("tool.sh", ChangeKind::Modified));
    ASSERT_TRUE(mode) << mode.error();
    // A change of mode alone has no content to compare, so the patch is three header lines without
    // an index line, file names or a hunk.
    EXPECT_EQ(texts(*mode), (std::vector<std::string>{"diff --git a/tool.sh b/tool.sh", "old mode 100644",
                                                       "new mode 100755"}));

    auto binary = read_file_patch(repo.root(), commit, file("data.bin", ChangeKind::Modified));
    ASSERT_TRUE(binary) << binary.error();
    // Git gives a notice in place of content, and it has a kind of its own, so it is not mistaken
    // for a header.
    EXPECT_EQ(binary->back(), (DiffLine{"Binary files a/data.bin and b/data.bin differ", DiffLineKind::Binary}));
}

TEST(ReadFilePatch, OddContentKeepsEveryLine) {
    testing::GitRepo repo;
    // Three files with Windows line ends, with no newline at the end, and with bytes that are not
    // UTF-8. They share one commit but are read one by one.
    repo.commit("Base", {{"crlf.txt", "a\r\nb\r\n"}, {"tail.txt", "x\ny"}, {"latin.txt", "caf\xE9\n"}});
    repo.commit("Edit", {{"crlf.txt", "a\r\nB\r\n"}, {"tail.txt", "x\nz"}, {"latin.txt", "th\xE9\n"}});
    const Commit commit = commit_of(repo, "HEAD");

    auto crlf = read_file_patch(repo.root(), commit, file("crlf.txt", ChangeKind::Modified));
    ASSERT_TRUE(crlf) << crlf.error();
    const std::vector<std::string> crlf_texts = texts(*crlf);
    // The carriage return goes together with the line feed, so the texts compare as in a file with
    // plain line ends.
    EXPECT_EQ(std::vector<std::string>(crlf_texts.end() - 3, crlf_texts.end()),
              (std::vector<std::string>{" a", "-b", "+B"}));

    auto tail = read_file_patch(repo.root(), commit, file("tail.txt", ChangeKind::Modified));
    ASSERT_TRUE(tail) << tail.error();
    const std::vector<std::string> tail_texts = texts(*tail);
    // The last line differs and has no newline in either version, so each of its two forms is
    // followed by a marker of its own.
    const std::vector<std::string> tail_end(tail_texts.end() - 5, tail_texts.end());
    EXPECT_EQ(tail_end, (std::vector<std::string>{" x", "-y", "\\ No newline at end of file", "+z",
                                                   "\\ No newline at end of file"}));
    // The marker line has no kind of its own and is classified as context, although it belongs to
    // neither file.
    EXPECT_EQ(tail->back().kind, DiffLineKind::Context);
    // Carries real Git output on into the side-by-side rows, where the two markers become flags on
    // the cells instead of rows.
    const domain::SplitDiff split = domain::build_split_rows(*tail);
    ASSERT_FALSE(split.rows.empty());
    // pair() gives a null pointer for a full-width row, so it is checked before the cells are
    // used.
    const auto* pair = split.rows.back().pair();
    ASSERT_NE(pair, nullptr);
    // The removed y and the added z stand side by side, so both cells must be present.
    ASSERT_TRUE(pair->old && pair->new_);
    EXPECT_TRUE(pair->old->no_newline);
    EXPECT_TRUE(pair->new_->no_newline);

    auto latin = read_file_patch(repo.root(), commit, file("latin.txt", ChangeKind::Modified));
    ASSERT_TRUE(latin) << latin.error();
    // The damaged byte is replaced by U+FFFD, and the line keeps its place and kind.
    EXPECT_TRUE(has_line(*latin, "-caf\xEF\xBF\xBD", DiffLineKind::Removed));
    EXPECT_TRUE(has_line(*latin, "+th\xEF\xBF\xBD", DiffLineKind::Added));
}

TEST(ReadCommitDetails, GitsOwnErrorIsPassedThrough) {
    testing::GitRepo repo;
    repo.commit("Base", {{"a", "a\n"}});
    // A well-formed id of 40 hex digits that names no object in this repository, so Git itself
    // refuses it.
    const Commit missing = commit_with(std::string(40, 'e'), {});
    auto details = read_commit_details(repo.root(), missing);
    ASSERT_FALSE(details);
    // Git's wording may vary, so the check looks only for the id inside the message.
    EXPECT_NE(details.error().find(std::string(40, 'e')), std::string::npos) << details.error();
    auto patch = read_file_patch(repo.root(), missing, file("a", ChangeKind::Modified));
    ASSERT_FALSE(patch);
    EXPECT_FALSE(patch.error().empty());
}

TEST(ReadCommitDetails, NoGitToStart) {
    testing::GitRepo repo;
    repo.commit("Base", {{"a", "a\n"}});
    const Commit commit = commit_of(repo, "HEAD");
    // Comes after the commit has been made and looked up, since both need a real Git. It is kept
    // in a variable so that it lasts for both reads.
    const auto no_git = testing::FakeGitOnPath::without_git();
    auto details = read_commit_details(repo.root(), commit);
    ASSERT_FALSE(details);
    // Only the start is compared, because the rest depends on why the program could not be
    // started.
    EXPECT_TRUE(details.error().starts_with("Could not run Git: ")) << details.error();
    auto patch = read_file_patch(repo.root(), commit, file("a", ChangeKind::Added));
    ASSERT_FALSE(patch);
    EXPECT_TRUE(patch.error().starts_with("Could not run Git: ")) << patch.error();
}

// A stand-in git that answers the message run and reports every other command line as its error,
// one argument a line, so the exact command lines can be compared.
constexpr const char* kEchoArguments = R"(for a in "$@"; do [ "$a" = show ] && { printf 'Message\n\n'; exit 0; }; done
printf '%s\n' "$@" >&2
exit 3)";

std::string joined(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    std::string out;
    for (const std::string& arg : git_arguments(dir, args)) {
        if (!out.empty()) out += '\n';
        out += arg;
    }
    return out;
}

TEST(CommitDiffCommands, ExactCommandLines) {
    const std::filesystem::path dir = "/some repo";
    // Two parents, of which only p1 may turn up in the commands; p2 would mean a comparison with
    // the wrong side of a merge.
    const Commit child = commit_with("c1", {"p1", "p2"});
    const Commit root = commit_with("r1", {});
    const auto fake = testing::FakeGitOnPath(kEchoArguments);

    auto details = read_commit_details(dir, child);
    ASSERT_FALSE(details);
    // The listing ends its records with NUL through -z, which keeps names with spaces or line
    // breaks whole. The closing "--" keeps the ids from being read as paths.
    EXPECT_EQ(details.error(), joined(dir, {"--literal-pathspecs", "diff", "-M", "--no-ext-diff", "--no-textconv",
                                            "--name-status", "-z", "p1", "c1", "--"}));

    auto root_details = read_commit_details(dir, root);
    ASSERT_FALSE(root_details);
    // A root commit has no parent to name, so diff-tree --root takes the place of diff, and
    // --no-commit-id keeps the id out of the output that is parsed.
    EXPECT_EQ(root_details.error(),
              joined(dir, {"--literal-pathspecs", "diff-tree", "--root", "--no-commit-id", "-r", "-M", "--no-ext-diff",
                           "--no-textconv", "--name-status", "-z", "r1", "--"}));

    auto patch = read_file_patch(dir, child, file("new", ChangeKind::Renamed, "old"));
    ASSERT_FALSE(patch);
    // Every path brings two patterns: the literal name, and an exclusion of whatever lies below it
    // as a folder. For the rename this makes four, new before old. Since the patterns use pathspec
    // magic, literal pathspecs are switched off here, while the listing switches them on.
    EXPECT_EQ(patch.error(), joined(dir, {"--no-literal-pathspecs", "diff", "-M", "--no-ext-diff", "--no-textconv",
                                          "--patch", "--no-color", "--no-ext-diff", "--no-textconv", "p1", "c1", "--",
                                          ":(literal)new", ":(exclude,literal)new/", ":(literal)old",
                                          ":(exclude,literal)old/"}));

    auto root_patch = read_file_patch(dir, root, file("a", ChangeKind::Added));
    ASSERT_FALSE(root_patch);
    // Without an old path there is just one pair of patterns, and the root form of the command
    // carries them in the same way.
    EXPECT_EQ(root_patch.error(),
              joined(dir, {"--no-literal-pathspecs", "diff-tree", "--root", "--no-commit-id", "-r", "-M",
                           "--no-ext-diff", "--no-textconv", "--patch", "--no-color", "--no-ext-diff", "--no-textconv",
                           "r1", "--", ":(literal)a", ":(exclude,literal)a/"}));
}

TEST(CommitDiffCommands, MessageCommandLine) {
    const std::filesystem::path dir = "/repo";
    const auto fake = testing::FakeGitOnPath(R"(printf '%s\n' "$@" >&2; exit 1)");
    auto details = read_commit_details(dir, commit_with("c1", {"p1"}));
    ASSERT_FALSE(details);
    // The format %B prints the raw message, and -s leaves out the diff. Signature output is
    // switched off because it would end up in front of the message.
    EXPECT_EQ(details.error(), joined(dir, {"show", "-s", "--no-show-signature", "--format=%B", "c1", "--"}));
}

// Checks that a listing cut short is an error and not a shorter list of files.
TEST(ReadCommitDetails, MalformedListingFromGit) {
    struct Case {
        // In the source the backslash is doubled, so the shell's printf receives \000 and writes a
        // NUL byte.
        const char* listing;  // printf format
        const char* error;
    };
    // The first listing has a path without its closing NUL, the second a status with no path after
    // it, and the third a rename with the old name but no new one. The three cuts give three
    // different messages.
    const Case cases[] = {
        {"M\\000a.txt", "Incomplete file change record"},
        {"M\\000", "Missing changed path"},
        {"R100\\000old\\000", "Missing rename destination"},
    };
    for (const Case& c : cases) {
        // The message run has to succeed first, or the reader would stop there and never reach the
        // listing.
        const auto fake = testing::FakeGitOnPath(std::string(R"(for a in "$@"; do [ "$a" = show ] && { echo Message; exit 0; }; done
printf ')") + c.listing + "'");
        auto details = read_commit_details("/repo", commit_with("c1", {"p1"}));
        ASSERT_FALSE(details) << c.listing;
        EXPECT_EQ(details.error(), c.error) << c.listing;
    }
}

TEST(ReadCommitDetails, ExitCodeWithoutErrorText) {
    // Fails without a word on the error stream, so there is no text of Git's own to pass on, and
    // the exit code takes its place.
    const auto fake = testing::FakeGitOnPath("exit 7");
    auto details = read_commit_details("/repo", commit_with("c1", {}));
    ASSERT_FALSE(details);
    EXPECT_EQ(details.error(), "Git exited with exit code: 7");
}

}  // namespace
}  // namespace tesk::infrastructure::git_cli
