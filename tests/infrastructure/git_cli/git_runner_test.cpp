/*
 * Checks how Git is started and how its result becomes a value or an error text. The first tests
 * feed hand-made outputs to the text helpers; the later ones start a process, either real Git in a
 * scratch repository or a shell script standing in for it on PATH. The scripts give exact control
 * over exit code, bytes and size, which real Git would not. The buffered and the streamed run are
 * held against each other, so a change to one that the other lacks shows up here.
 */
#include "infrastructure/git_cli/git_runner.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "domain/history/commit_hash.hpp"
#include "support/fake_git.hpp"
#include "support/git_repo.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

GitOutput output(std::uint32_t status, std::string out, std::string err) {
    return GitOutput{status, std::move(out), std::move(err)};
}

TEST(GitStdoutText, RemovesOnlyTrailingLineEnds) {
    // Line ends are stripped as a run, carriage returns included, while blanks inside the last
    // line stay: "  word \n" keeps its spaces on both sides.
    EXPECT_EQ(git_stdout_text(output(0, "word\r\n\r\n", "")), "word");
    EXPECT_EQ(git_stdout_text(output(0, "  word \n", "")), "  word ");
    EXPECT_EQ(git_stdout_text(output(0, "a\xFF\n", "")), "a\xEF\xBF\xBD");
}

TEST(GitErrorText, TrimsOrNamesTheExitCode) {
    EXPECT_EQ(git_error_text(output(1, "", "\n  fatal: bad  \n")), "fatal: bad");
    EXPECT_EQ(git_error_text(output(128, "", " \n\t")), "Git exited with exit code: 128");
    // A small status is written in decimal, as 128 above, and this large one in hexadecimal.
    EXPECT_EQ(git_error_text(output(0xC0000005u, "", "")), "Git exited with exit code: 0xc0000005");
    // C3 opens a two-byte sequence, but "(" cannot continue it, so only the first byte is replaced
    // and the bracket survives.
    EXPECT_EQ(git_error_text(output(2, "", "\xC3(")), "\xEF\xBF\xBD(");
}

TEST(GitArguments, FixedPrefixThenDirectoryThenCallerArguments) {
    // Git reads its own options only before the subcommand, so the fixed ones and -C have to come
    // ahead of "log". "a b" stays one argument, as no shell splits it.
    const auto args = git_arguments("/some dir", {"log", "--", "a b"});
    const std::vector<std::string> expected{"--no-optional-locks", "--no-pager", "-c", "core.fsmonitor=false", "-C", "/some dir", "log", "--",
                                            "a b"};
    EXPECT_EQ(args, expected);
}

TEST(IsFullCommitHash, LengthsAndDigits) {
    const std::string forty(40, 'a');
    const std::string sixty_four(64, 'F');
    EXPECT_TRUE(domain::is_full_commit_hash(forty));
    EXPECT_TRUE(domain::is_full_commit_hash(sixty_four));
    EXPECT_TRUE(domain::is_full_commit_hash("0123456789abcdefABCD0123456789abcdefABCD"));
    // One below and one above each accepted length of 40 and 64, and the empty string.
    for (std::size_t n : {0u, 39u, 41u, 63u, 65u}) EXPECT_FALSE(domain::is_full_commit_hash(std::string(n, 'a')));
    EXPECT_FALSE(domain::is_full_commit_hash(std::string(39, 'a') + "g"));
    EXPECT_FALSE(domain::is_full_commit_hash(std::string(39, 'a') + " "));
}

TEST(RunGit, RealGitInARepository) {
    testing::GitRepo repo;
    const auto id = repo.commit("first", {{"a.txt", "a\n"}});
    auto head = run_git(repo.root(), {"rev-parse", "HEAD"});
    ASSERT_TRUE(head) << head.error();
    EXPECT_EQ(*head, id);

    // With --quiet, Git reports a missing reference by exit code 1 and no message.
    // run_git_optional takes that as success without a value, so the outer result holds and the
    // inner one is empty.
    auto missing = run_git_optional(repo.root(), {"rev-parse", "--verify", "--quiet", "refs/heads/nope"});
    ASSERT_TRUE(missing) << missing.error();
    EXPECT_FALSE(missing->has_value());

    auto bad = run_git(repo.root(), {"rev-parse", "--verify", "refs/heads/nope"});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "fatal: Needed a single revision");
}

TEST(RunGit, InheritedRepositoryVariablesHaveNoEffect) {
    testing::GitRepo target;
    const auto id = target.commit("target", {{"t.txt", "t\n"}});
    testing::GitRepo other;
    other.commit("other", {{"o.txt", "o\n"}});
    ::setenv("GIT_DIR", (other.root() / ".git").c_str(), 1);
    ::setenv("GIT_INDEX_FILE", (other.root() / ".git" / "index").c_str(), 1);
    ::setenv("GIT_WORK_TREE", other.root().c_str(), 1);
    // Both runs happen while the variables point at the other repository, and the results are
    // asserted only after the variables are unset. A failing ASSERT leaves the test at once and
    // would otherwise pass them on to later tests.
    auto head = run_git(target.root(), {"rev-parse", "HEAD"});
    auto files = run_git(target.root(), {"ls-files"});
    ::unsetenv("GIT_DIR");
    ::unsetenv("GIT_INDEX_FILE");
    ::unsetenv("GIT_WORK_TREE");
    ASSERT_TRUE(head) << head.error();
    EXPECT_EQ(*head, id);
    ASSERT_TRUE(files);
    EXPECT_EQ(*files, "t.txt");
}

TEST(RunGit, EnvironmentKeepsGitFromWaitingForAPerson) {
    // The script prints the variables joined by "|", so the expected text is read by position: the
    // first field is GIT_TERMINAL_PROMPT, the last GIT_NO_LAZY_FETCH.
    testing::FakeGitOnPath fake(
        "printf '%s|%s|%s|%s|%s|%s|%s|%s' \"$GIT_TERMINAL_PROMPT\" \"$GIT_EDITOR\" \"$GIT_SEQUENCE_EDITOR\" "
        "\"$GIT_ASKPASS\" \"$GCM_INTERACTIVE\" \"$SSH_ASKPASS_REQUIRE\" \"$GIT_SSH_COMMAND\" \"$GIT_NO_LAZY_FETCH\"");
    auto out = run_git("/", {});
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(*out, "0|false|false|false|Never|never|ssh -o BatchMode=yes|1");
}

// One script and what running it must give. When ok is false, expected is compared with the error
// text, otherwise with the output.
struct FakeCase {
    const char* name;
    std::string script;
    // Chooses run_git_optional over run_git.
    bool optional;
    bool ok;
    std::string expected;  // value, or the error text
};

class RunGitWithFake : public ::testing::TestWithParam<FakeCase> {};

TEST_P(RunGitWithFake, ExitCodesAndOutput) {
    const auto& c = GetParam();
    testing::FakeGitOnPath fake(c.script);
    if (c.optional) {
        auto out = run_git_optional("/", {"x"});
        ASSERT_EQ(out.has_value(), c.ok) << (out ? "" : out.error());
        if (c.ok) {
            EXPECT_EQ(out->value_or("<none>"), c.expected);
        } else {
            EXPECT_EQ(out.error(), c.expected);
        }
    } else {
        auto out = run_git("/", {"x"});
        ASSERT_EQ(out.has_value(), c.ok) << (out ? "" : out.error());
        EXPECT_EQ(c.ok ? *out : out.error(), c.expected);
    }
}

// The signal row expects 137, which is 128 + 9, the usual way to report a process ended by signal
// 9. The row names become part of the test names, so they keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunGitWithFake,
    ::testing::Values(
        FakeCase{"exit1_empty_stderr", "exit 1", false, false, "Git exited with exit code: 1"},
        FakeCase{"exit1_optional_is_no_value", "exit 1", true, true, "<none>"},
        FakeCase{"exit2_optional_is_error", "echo ' oops ' >&2; exit 2", true, false, "oops"},
        FakeCase{"stderr_trimmed", "printf '\\n  message  \\n' >&2; exit 3", false, false, "message"},
        FakeCase{"invalid_utf8_replaced", "printf 'a\\377b\\n'", false, true, "a\xEF\xBF\xBD" "b"},
        FakeCase{"success_ignores_stderr", "echo warn >&2; printf 'ok\\r\\n'", false, true, "ok"},
        FakeCase{"signal", "kill -9 $$", false, false, "Git exited with exit code: 137"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(RunGit, HugeOutputArrivesWhole) {
    // Both amounts are far larger than a pipe holds. A reader that drained standard output to its
    // end first would hang: the script would block writing standard error while its standard
    // output was still open.
    testing::FakeGitOnPath fake("head -c 20000000 /dev/zero | tr '\\0' 'x'; head -c 1000000 /dev/zero >&2");
    auto out = git_command("/", {});
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->stdout_bytes.size(), 20000000u);
    EXPECT_EQ(out->stderr_bytes.size(), 1000000u);
}

TEST(ObserveGitCommands, SeesEveryRunOfThisThreadUntilStopped) {
    testing::FakeGitOnPath fake("exit 1");
    std::vector<std::vector<std::string>> seen;
    // The observer is handed over by pointer further down, so it has to outlive the runs made
    // until it is taken away again.
    const GitCommandObserver record = [&](const std::filesystem::path& dir, const std::vector<std::string>& args) {
        EXPECT_EQ(dir, "/d");
        seen.push_back(args);
    };
    observe_git_commands(&record);
    (void)run_git("/d", {"a", "1"});
    (void)run_git_optional("/d", {"b"});
    // The join lets this run finish while the observer is still set, so its absence from seen
    // shows that the observer belongs to the thread that set it.
    std::thread([] { (void)git_command("/other", {"elsewhere"}); }).join();
    observe_git_commands(nullptr);
    (void)git_command("/d", {"c"});
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"a", "1"}, {"b"}}));
}

// The streamed run hands over the same standard output in pieces, with the same status and
// standard error, so git_error_text gives the same message.
TEST(GitCommandStreaming, SameRunAsGitCommand) {
    const char* const scripts[] = {
        "printf 'a\\000b\\000'; echo warn >&2",
        "echo ' oops ' >&2; exit 2",
        "exit 1",
        "kill -9 $$",
        "head -c 3000000 /dev/zero | tr '\\0' 'x'; head -c 100000 /dev/zero | tr '\\0' 'y' >&2",
    };
    // Each script runs twice, once buffered and once streamed, so it must print the same bytes
    // both times.
    for (const char* script : scripts) {
        testing::FakeGitOnPath fake(script);
        const auto whole = git_command("/", {"log"});
        std::string out;
        const auto streamed = git_command_streaming("/", {"log"}, [&](std::string_view chunk) { out.append(chunk); });
        ASSERT_TRUE(whole) << whole.error();
        ASSERT_TRUE(streamed) << streamed.error();
        EXPECT_EQ(streamed->status, whole->status) << script;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing millions of characters. The
        // lengths count too, so the NUL bytes of the first script must arrive.
        EXPECT_TRUE(out == whole->stdout_bytes) << script;
        EXPECT_TRUE(streamed->stderr_bytes == whole->stderr_bytes) << script;
        EXPECT_EQ(git_error_text(*streamed), git_error_text(*whole)) << script;
    }
}

TEST(GitCommandStreaming, SameArgumentsAndObserver) {
    // The fake prints its own arguments, one per line.
    testing::FakeGitOnPath fake("for a in \"$@\"; do echo \"$a\"; done");
    std::vector<std::string> seen;
    const GitCommandObserver record = [&](const std::filesystem::path&, const std::vector<std::string>& args) {
        seen = args;
    };
    observe_git_commands(&record);
    std::string out;
    const auto streamed =
        git_command_streaming("/d", {"log", "-z"}, [&](std::string_view chunk) { out.append(chunk); });
    observe_git_commands(nullptr);
    ASSERT_TRUE(streamed) << streamed.error();
    std::string expected;
    // The process gets the full list with the fixed prefix, while the observer sees only "log" and
    // "-z" as the caller passed them.
    for (const auto& arg : git_arguments("/d", {"log", "-z"})) expected += arg + "\n";
    EXPECT_EQ(out, expected);
    EXPECT_EQ(seen, (std::vector<std::string>{"log", "-z"}));
}

TEST(RunGit, GitMissingFromPath) {
    auto nogit = testing::FakeGitOnPath::without_git();
    auto out = run_git("/", {"status"});
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error(), "Could not run Git: No such file or directory");
    const auto streamed = git_command_streaming("/", {"log"}, [](std::string_view) {});
    ASSERT_FALSE(streamed);
    EXPECT_EQ(streamed.error(), "Could not run Git: No such file or directory");
}

}  // namespace
}  // namespace tesk::infrastructure::git_cli
