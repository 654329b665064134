/*
 * Puts a fake git on PATH to pin down what a caller sees of a git run and which arguments a fetch
 * passes. The first test expects success or one fixed error text, whatever the script printed and
 * however it ended. The second has the script save its arguments and compares the full command
 * line. In both, the fake must be alive while the command runs.
 */
#include "infrastructure/git_cli/remotes/remote_commands.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_git.hpp"
#include "support/temp_dir.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

TEST(RunGitWithMessage, GitsOwnOutputIsReplacedByTheMessage) {
    struct Case {
        const char* label;
        std::optional<std::string> script;  // no value: no git on PATH at all
        bool succeeds;
    };
    const Case cases[] = {
        {"exit 0", "echo done; echo noise >&2; exit 0", true},
        {"exit 1 with an error", "echo 'fatal: secret server text' >&2; exit 1", false},
        {"exit 128 silently", "exit 128", false},
        {"killed by a signal", "kill -9 $$", false},
        {"git missing", std::nullopt, false},
    };
    testing::TempDir dir("remote-commands");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Called inside each branch below, because `fake` ends with its branch; `result` is
        // declared outside to outlive it.
        auto run = [&] { return run_git_with_message(dir.path(), {"fetch"}, "Fixed message."); };
        Result<void> result;
        if (c.script) {
            const testing::FakeGitOnPath fake(*c.script);
            result = run();
        } else {
            const auto fake = testing::FakeGitOnPath::without_git();
            result = run();
        }
        if (c.succeeds) {
            EXPECT_TRUE(result);
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), "Fixed message.");
        }
    }
}

TEST(FetchRemote, NarrowForcedRefspecAfterTheSeparator) {
    // The stand-in git prints its arguments as the error; the fixed message hides them, so check
    // them through a file instead.
    testing::TempDir dir("fetch-args");
    const auto log = dir.path() / "args";
    // `printf` repeats its format for each argument, so one containing spaces still comes back
    // from `getline` as a single entry.
    testing::FakeGitOnPath fake("printf '%s\\n' \"$@\" > '" + log.string() + "'; exit 0");
    ASSERT_TRUE(fetch_remote(dir.path(), "origin", "*"));

    std::ifstream file(log);
    std::vector<std::string> args;
    for (std::string line; std::getline(file, line);) args.push_back(line);
    // Order counts as well as content: `--` precedes `origin`, so the remote and refspec cannot be
    // taken for options. The pattern `*` lands on both sides of the refspec.
    const std::vector<std::string> expected{"--no-optional-locks", "--no-pager", "-c", "core.fsmonitor=false",
                                            "-C", dir.path().string(),
                                            "-c", "http.lowSpeedLimit=1", "-c", "http.lowSpeedTime=60",
                                            "fetch", "--no-prune", "--no-prune-tags", "--no-tags",
                                            "--no-recurse-submodules", "--no-write-fetch-head", "--refmap=", "--",
                                            "origin", "+refs/heads/*:refs/remotes/origin/*"};
    EXPECT_EQ(args, expected);
}

}  // namespace
}  // namespace tesk::infrastructure::git_cli
