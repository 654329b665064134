#pragma once
// The git commands that talk to a remote. Git's own messages are replaced by fixed texts that say
// what to check, since a remote's errors can be long, localised or carry server text.

#include <filesystem>
#include <string>
#include <vector>

#include "domain/result.hpp"

namespace tesk::infrastructure::git_cli {

// git_command; failure to start or any non-zero exit gives `message` itself.
Result<void> run_git_with_message(const std::filesystem::path& root, const std::vector<std::string>& args,
                                  const std::string& message);

// The refspec that mirrors branch (or pattern) `branch` of `remote` into refs/remotes/{remote}/.
// Forced: a remote-tracking branch only mirrors the remote, so it follows a force-pushed branch.
std::string fetch_refspec(const std::string& remote, const std::string& branch);

// Updates only the remote-tracking branches the refspec names: no tags, no pruning, no
// submodules, no FETCH_HEAD, and none of the configured refspecs.
Result<void> fetch_remote(const std::filesystem::path& root, const std::string& remote, const std::string& branch);

}  // namespace tesk::infrastructure::git_cli
