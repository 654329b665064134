/*
 * Builds the fetch of one branch or pattern and hands it to run_remote_git with a fixed failure
 * text. The plain runner beside it goes through git_command and drops git's output.
 */
#include "infrastructure/git_cli/remotes/remote_commands.hpp"

#include <fmt/format.h>

#include "infrastructure/git_cli/git_runner.hpp"
#include "infrastructure/git_cli/remotes/remote_silence.hpp"

namespace tesk::infrastructure::git_cli {

Result<void> run_git_with_message(const std::filesystem::path& root, const std::vector<std::string>& args,
                                  const std::string& message) {
    auto output = git_command(root, args);
    if (!output || output->status != 0) return fail(message);
    return {};
}

std::string fetch_refspec(const std::string& remote, const std::string& branch) {
    // Remote "origin" and branch "main" give "+refs/heads/main:refs/remotes/origin/main"; a
    // pattern's "*" lands on both sides.
    return fmt::format("+refs/heads/{0}:refs/remotes/{1}/{0}", branch, remote);
}

Result<void> fetch_remote(const std::filesystem::path& root, const std::string& remote, const std::string& branch) {
    // The empty refmap makes git ignore the configured refspecs, and "--" keeps the remote's name
    // from being read as an option.
    return run_remote_git(root,
                                {"fetch", "--no-prune", "--no-prune-tags", "--no-tags", "--no-recurse-submodules",
                                 "--no-write-fetch-head", "--refmap=", "--", remote, fetch_refspec(remote, branch)},
                                "Fetch failed. Check the remote, branch and non-interactive credentials.");
}

}  // namespace tesk::infrastructure::git_cli
