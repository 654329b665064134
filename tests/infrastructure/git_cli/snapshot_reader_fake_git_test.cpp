// read_repository against a stand-in git whose answers each case sets, for output a real git would
// not print.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "infrastructure/git_cli/snapshot_reader.hpp"
#include "support/fake_git.hpp"
#include "support/temp_dir.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

// kA and kB are 40 digits long, the length of a SHA-1 object name. They differ so that a test can
// tell which of git's answers a result came from.
const std::string kA(40, 'a');
const std::string kB(40, 'b');
// Built by count, because a string made from the literal "\0" would be empty and the index entries
// below would lose their terminator.
const std::string kNul(1, '\0');

// The answers of the stand-in git, one file per command.
struct Answers {
    // The defaults together make a repository that reads without error, so a case changes just the
    // answer it is about.
    std::string head = kA + "\n";
    // Tab-separated: name, object, symbolic reference, object type, peeled object, peeled type. An
    // empty field still needs its tab. A branch at a commit leaves the third, fifth and sixth
    // empty.
    std::string refs = "refs/heads/main\t" + kA + "\t\tcommit\t\t\n";
    // Applied after the listing is printed, so a case can have output and a failure at once.
    int refs_status = 0;
    std::string unmerged;
    // An empty string is not the same as no value: it makes git print no paths at all, which
    // no_state_paths relies on.
    std::optional<std::string> paths;  // default: seven paths that do not exist
    std::string peeled = kB + "\n";    // the answer to rev-parse of "<tag>^{commit}"
};

// Stores each answer as a file in a temporary directory and installs a shell script as git that
// prints those files. The same directory is reported as the repository root.
class FakeRepository {
public:
    explicit FakeRepository(const Answers& answers) : m_dir("fakerepo") {
        std::string paths;
        // Nothing is created at marker0 to marker6, so no operation in progress is found through
        // them. The count matters: six paths give "Missing Git state path".
        for (int i = 0; i < 7; ++i) paths += (m_dir.path() / ("marker" + std::to_string(i))).string() + "\n";
        write("head", answers.head);
        write("refs", answers.refs);
        write("refs_status", std::to_string(answers.refs_status));
        write("unmerged", answers.unmerged);
        write("paths", answers.paths.value_or(paths));
        write("peeled", answers.peeled);
        const std::string d = m_dir.path().string();
        // The script chooses by its seventh and eighth arguments, so it counts on six arguments
        // before the subcommand. With another number of them, calls would fall through to the last
        // branch and exit with 99. The tenth argument tells HEAD from a tag to peel; it needs the
        // braces, since the shell reads $10 as $1 followed by 0. 'remote ' ends in a space because
        // that command has no eighth argument.
        m_git.emplace("D='" + d + "'\n" +
                      "case \"$7 $8\" in\n"
                      "  'rev-parse --show-toplevel') echo \"$D\" ;;\n"
                      "  'symbolic-ref --quiet') echo refs/heads/main ;;\n"
                      "  'rev-parse --verify')\n"
                      "     if [ \"${10}\" = HEAD ]; then cat \"$D/head\"; else cat \"$D/peeled\"; fi ;;\n"
                      "  'for-each-ref --sort=refname') cat \"$D/refs\"; exit $(cat \"$D/refs_status\") ;;\n"
                      "  'ls-files --unmerged') cat \"$D/unmerged\" ;;\n"
                      "  'rev-parse --path-format=absolute') cat \"$D/paths\" ;;\n"
                      "  'remote ') ;;\n"
                      "  *) echo \"unexpected: $*\" >&2; exit 99 ;;\n"
                      "esac");
    }

    [[nodiscard]] const std::filesystem::path& root() const { return m_dir.path(); }

private:
    void write(const std::string& name, const std::string& content) const {
        // Binary mode and the string's own length keep null bytes, newlines and invalid UTF-8
        // exactly as the case gives them. The file is closed on return, before the script can read
        // it.
        std::ofstream file(m_dir.path() / name, std::ios::binary);
        file << content;
    }

    testing::TempDir m_dir;
    // Optional because the script's text needs the directory's path. Declared after m_dir so that
    // it is destroyed first, while the files its script reads still exist.
    std::optional<testing::FakeGitOnPath> m_git;
};

// The name becomes part of the test's name, where GoogleTest accepts letters, digits and
// underscores.
struct ErrorCase {
    const char* name;
    Answers answers;
    std::string error;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ReadRepositoryFakeError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ReadRepositoryFakeError, MalformedOutputIsItsMessage) {
    FakeRepository repo(GetParam().answers);
    auto s = read_repository(repo.root());
    // The message dereferences s, which is fine here because it is evaluated just when the
    // assertion fails, that is, when s holds a snapshot.
    ASSERT_FALSE(s) << "read a snapshot with " << s->references.size() << " references";
    EXPECT_EQ(s.error(), GetParam().error);
}

Answers with_refs(std::string refs) {
    Answers a;
    a.refs = std::move(refs);
    return a;
}

Answers with_unmerged(std::string unmerged) {
    Answers a;
    a.unmerged = std::move(unmerged);
    return a;
}

Answers with_paths(std::string paths) {
    Answers a;
    a.paths = std::move(paths);
    return a;
}

// The ref_without cases cut the line one field later each time. A field counts as present once its
// tab is there: name, object and one more tab give an empty symbolic reference, so the error is
// about the object type that should follow.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadRepositoryFakeError,
    ::testing::Values(
        ErrorCase{"ref_without_object", with_refs("refs/heads/main\n"), "Missing Git reference object"},
        ErrorCase{"ref_without_symref", with_refs("refs/heads/main\t" + kA + "\n"),
                  "Missing Git symbolic reference field"},
        ErrorCase{"ref_without_type", with_refs("refs/heads/main\t" + kA + "\t\n"),
                  "Missing Git reference object type"},
        ErrorCase{"ref_without_peeled_name", with_refs("refs/heads/main\t" + kA + "\t\tcommit\n"),
                  "Missing Git peeled object name"},
        ErrorCase{"ref_without_peeled_type", with_refs("refs/heads/main\t" + kA + "\t\tcommit\t\n"),
                  "Missing Git peeled object type"},
        ErrorCase{"second_line_short",
                  with_refs("refs/heads/a\t" + kA + "\t\tcommit\t\t\nrefs/heads/b\t" + kA + "\n"),
                  "Missing Git symbolic reference field"},
        ErrorCase{"empty_line_between", with_refs("refs/heads/a\t" + kA + "\t\tcommit\t\t\n\nrefs/heads/b\n"),
                  "Missing Git reference object"},
        ErrorCase{"for_each_ref_fails_silently", [] {
                      // The "fatal" text goes to standard output and nothing to standard error, so
                      // the message can be built from the exit code alone.
                      Answers a = with_refs("fatal: bad things\n");
                      a.refs_status = 128;
                      return a;
                  }(),
                  "Git exited with exit code: 128"},
        ErrorCase{"index_entry_without_tab", with_unmerged("100644 " + kA + " 1 a.txt" + kNul),
                  "Invalid Git index entry"},
        // The index is read before the references are parsed, so its error comes first.
        ErrorCase{"index_error_before_reference_error",
                  [] {
                      Answers a = with_unmerged("junk" + kNul);
                      a.refs = "refs/heads/main\n";
                      return a;
                  }(),
                  "Invalid Git index entry"},
        ErrorCase{"too_few_state_paths", with_paths("/nope/a\n/nope/b\n/nope/c\n/nope/d\n/nope/e\n/nope/f\n"),
                  "Missing Git state path"},
        ErrorCase{"no_state_paths", with_paths(""), "Missing Git state path"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ReadRepositoryFake, InvalidUtf8BecomesReplacementCharacters) {
    // E9 starts a three-byte sequence but a tab follows, and FF occurs nowhere in UTF-8. Each
    // becomes one U+FFFD, the bytes EF BF BD, and the tab after it still separates the fields.
    Answers a = with_refs("refs/heads/caf\xE9\t" + kA + "\t\tcommit\t\t\nrefs/tags/\xFF\t" + kA + "\t\tcommit\t\t\n");
    // Stages 1 and 2 of one path: the two entries must come out as a single conflicted path. C3
    // would need a continuation byte, but a dot follows and is kept.
    a.unmerged = "100644 " + kA + " 1\tbad\xC3.txt" + kNul + "100644 " + kA + " 2\tbad\xC3.txt" + kNul;
    FakeRepository repo(a);
    auto s = read_repository(repo.root());
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->local_branches, std::vector<std::string>{"caf\xEF\xBF\xBD"});
    EXPECT_EQ(s->tags, std::vector<std::string>{"\xEF\xBF\xBD"});
    ASSERT_TRUE(s->operation);
    // None of the marker paths exists, so the unmerged entries alone make this an operation, of
    // kind "index".
    EXPECT_EQ(s->operation->kind, "index");
    EXPECT_EQ(s->operation->conflicted_paths, std::vector<std::string>{"bad\xEF\xBF\xBD.txt"});
}

TEST(ReadRepositoryFake, TagOfATagAsksGitForItsCommit) {
    // The peeled type is "tag", so the listed peeled name is not yet a commit. Taking it as it
    // stands would give kA; asking rev-parse gives kB.
    FakeRepository repo(with_refs("refs/tags/outer\t" + kA + "\t\ttag\t" + kA + "\ttag\n"));
    auto s = read_repository(repo.root());
    ASSERT_TRUE(s) << s.error();
    ASSERT_EQ(s->references.size(), 1u);
    EXPECT_EQ(s->references[0].commit, kB);
}

TEST(ReadRepositoryFake, HugeListing) {
    constexpr int kCount = 100000;
    std::string refs;
    // A line is at most 69 bytes: 12 for "refs/heads/b", 5 digits, a tab, 40 for the object and 11
    // for the rest. One allocation therefore holds the whole listing.
    refs.reserve(kCount * 70);
    for (int i = 0; i < kCount; ++i) refs += "refs/heads/b" + std::to_string(i) + "\t" + kA + "\t\tcommit\t\t\n";
    FakeRepository repo(with_refs(std::move(refs)));
    auto s = read_repository(repo.root());
    ASSERT_TRUE(s) << s.error();
    ASSERT_EQ(s->local_branches.size(), static_cast<std::size_t>(kCount));
    // The last branch is b99999, so the end of several megabytes of output arrived and the
    // listing's order was kept.
    EXPECT_EQ(s->local_branches.back(), "b" + std::to_string(kCount - 1));
    EXPECT_EQ(s->references.back().commit, kA);
}

}  // namespace
}  // namespace tesk::infrastructure::git_cli
