#pragma once
// Helpers shared by the operation tests: the snapshot a user would act on, and a fingerprint of
// everything an operation could change, to show that a refusal left the repository alone.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "domain/repository/snapshot.hpp"
#include "infrastructure/git_cli/snapshot_reader.hpp"
#include "support/git_repo.hpp"

namespace tesk::infrastructure::git_cli::test {

inline domain::RepositorySnapshot read_snapshot(const std::filesystem::path& root) {
    auto snapshot = read_repository(root);
    if (!snapshot) throw std::runtime_error("read_repository failed: " + snapshot.error());
    return std::move(*snapshot);
}

// References, HEAD, index and work tree as text.
inline std::string repository_state(const testing::GitRepo& repo) {
    std::string state = repo.git({"for-each-ref", "--format=%(refname) %(objectname) %(symref)"});
    state += "\nHEAD " + repo.try_git({"symbolic-ref", "-q", "HEAD"}).out;
    state += repo.try_git({"rev-parse", "-q", "--verify", "HEAD"}).out;
    state += "\n" + repo.try_git({"status", "--porcelain=v1", "--untracked-files=all", "--ignored"}).out;
    state += "\n" + repo.try_git({"ls-files", "--stage"}).out;
    return state;
}

// A table row's label as a test name: "a moved branch" -> "AMovedBranch".
inline std::string case_name(std::string_view label) {
    std::string name;
    bool upper = true;
    for (const char c : label) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) {
            upper = true;
            continue;
        }
        name += (upper && c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        upper = false;
    }
    return name;
}

}  // namespace tesk::infrastructure::git_cli::test
