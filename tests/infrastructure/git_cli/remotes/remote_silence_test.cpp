#include "infrastructure/git_cli/remotes/remote_silence.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <vector>

#include "infrastructure/git_cli/remotes/remote_commands.hpp"
#include "support/git_repo.hpp"
#include "support/silent_server.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

using testing::SilentServer;

// The limit is shortened for these tests and restored afterwards.
class RemoteSilenceTest : public ::testing::Test {
protected:
    void SetUp() override { set_remote_silence_limit(std::chrono::seconds(2)); }
    void TearDown() override { set_remote_silence_limit(kRemoteSilenceLimit); }
};

TEST_F(RemoteSilenceTest, TheProductLimitIsAMinute) {
    EXPECT_EQ(kRemoteSilenceLimit, std::chrono::seconds(60));
    const auto settings = remote_run_settings(kRemoteSilenceLimit, false);
    EXPECT_EQ(settings.options,
              (std::vector<std::string>{"-c", "http.lowSpeedLimit=1", "-c", "http.lowSpeedTime=60"}));
    ASSERT_EQ(settings.environment.size(), 1u);
    EXPECT_EQ(settings.environment[0].first, "GIT_SSH_COMMAND");
    EXPECT_EQ(settings.environment[0].second,
              "ssh -o BatchMode=yes -o ConnectTimeout=60 -o ServerAliveInterval=15 -o ServerAliveCountMax=4");
    // A command of the user's own keeps its own options.
    EXPECT_TRUE(remote_run_settings(kRemoteSilenceLimit, true).environment.empty());
}

TEST_F(RemoteSilenceTest, AConfiguredSshCommandIsTheUsers) {
    if (std::getenv("GIT_SSH_COMMAND") != nullptr || std::getenv("GIT_SSH") != nullptr) {
        GTEST_SKIP() << "this environment chooses an ssh command itself";
    }
    testing::GitRepo repo;
    EXPECT_FALSE(user_set_ssh_command(repo.root()));
    repo.git({"config", "core.sshCommand", "ssh -i key"});
    EXPECT_TRUE(user_set_ssh_command(repo.root()));
}

// A fetch from a server that accepts the connection and then sends nothing fails with the fixed
// message once the limit has passed, over http and over ssh alike.
TEST_F(RemoteSilenceTest, AFetchFromAServerThatNeverAnswersFails) {
    if (std::getenv("GIT_SSH_COMMAND") != nullptr || std::getenv("GIT_SSH") != nullptr) {
        GTEST_SKIP() << "this environment chooses an ssh command itself";
    }
    SilentServer server;
    ASSERT_NE(server.port(), 0);
    for (const std::string scheme : {"http", "ssh"}) {
        SCOPED_TRACE(scheme);
        testing::GitRepo repo;
        repo.commit("first", {{"a.txt", "a\n"}});
        repo.git({"remote", "add", "origin", fmt::format("{}://127.0.0.1:{}/repo.git", scheme, server.port())});
        auto fetch = std::async(std::launch::async, [&] { return fetch_remote(repo.root(), "origin", "*"); });
        // Far beyond the limit of 2 s: without it the fetch waits until the server goes away.
        const bool ended = fetch.wait_for(std::chrono::seconds(40)) == std::future_status::ready;
        if (!ended) server.hang_up();
        ASSERT_TRUE(ended) << "the fetch still waits";
        const auto result = fetch.get();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "Fetch failed. Check the remote, branch and non-interactive credentials.");
    }
}

}  // namespace
}  // namespace tesk::infrastructure::git_cli
