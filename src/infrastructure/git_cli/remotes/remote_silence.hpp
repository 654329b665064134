#pragma once
// A remote that accepts the connection and then sends nothing would keep a fetch, pull or push
// (and the writer lock and the main view's busy state with it) waiting for ever. Every run that
// talks to a remote therefore gives up once nothing has arrived for a while: http(s) through
// git's low-speed limit, ssh through its keep-alive probes (unless the user chose an ssh command
// of their own, which keeps its own options).

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "infrastructure/git_cli/git_runner.hpp"

namespace tesk::infrastructure::git_cli {

// How long a remote run may receive nothing before it fails: 60 s.
inline constexpr std::chrono::seconds kRemoteSilenceLimit{60};

// The limit in force; tests shorten it (whole seconds, at least 1).
std::chrono::seconds remote_silence_limit();
void set_remote_silence_limit(std::chrono::seconds limit);

// The options and environment that make one remote run give up after `limit` of silence.
struct RemoteRunSettings {
    std::vector<std::string> options;  // placed before the git command name
    GitEnvironmentChanges environment;
};

// `user_ssh_command`: the user set GIT_SSH_COMMAND, GIT_SSH or core.sshCommand.
RemoteRunSettings remote_run_settings(std::chrono::seconds limit, bool user_ssh_command);

// Whether the user chose an ssh command for this repository: in this program's own environment
// (GIT_SSH_COMMAND, GIT_SSH) or in git's configuration (core.sshCommand).
bool user_set_ssh_command(const std::filesystem::path& root);

// run_git_with_message for a run that talks to a remote: with the settings above, and ended (as
// git cleans up after an interrupted transfer) rather than waited for when the program quits.
Result<void> run_remote_git(const std::filesystem::path& root, const std::vector<std::string>& args,
                            const std::string& message);

}  // namespace tesk::infrastructure::git_cli
