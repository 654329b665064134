#pragma once
// Real temporary Git repositories for tests and benchmarks. Every commit gets the next fixed date
// (one hour apart from 2024-01-01T00:00:00Z), so ids are the same on every run and machine.
// Failures throw std::runtime_error with git's message; gtest reports them as test failures.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.hpp"

namespace tesk::testing {

struct GitRun {
    std::uint32_t status = 0;
    std::string out;
    std::string err;
};

struct Author {
    std::string name = "Test Author";
    std::string email = "author@example.com";
};

struct RepoOptions {
    std::string initial_branch = "main";
    std::string object_format = "sha1";  // or "sha256"
    bool bare = false;
};

class GitRepo {
public:
    explicit GitRepo(RepoOptions options = {});
    // A clone of `source` (a path or URL) in a new temporary folder.
    static GitRepo clone(const std::string& source, const std::vector<std::string>& extra_args = {});

    [[nodiscard]] const std::filesystem::path& root() const { return m_root; }

    // Runs git in the repository; throws unless it exits 0. Returns stdout with trailing LFs removed.
    std::string git(const std::vector<std::string>& args) const;
    // Runs git in the repository with any exit code.
    GitRun try_git(const std::vector<std::string>& args) const;

    void write(const std::string& relative_path, std::string_view content) const;
    void remove(const std::string& relative_path) const;

    // Writes the files, stages everything and commits with the next fixed date; returns the id.
    std::string commit(const std::string& message, const std::map<std::string, std::string>& files = {},
                       const Author& author = {});
    // Commits whatever is staged (possibly nothing) with the next fixed date.
    std::string commit_staged(const std::string& message, const Author& author = {});

    [[nodiscard]] std::string head() const;
    // The date environment of the next commit, for commands that create commits themselves
    // (merge, cherry-pick); advances the clock.
    std::vector<std::pair<std::string, std::string>> next_dates();
    std::string git_with_env(const std::vector<std::string>& args,
                             const std::vector<std::pair<std::string, std::string>>& env) const;

private:
    GitRepo(TempDir dir, std::filesystem::path root);
    TempDir m_dir;
    std::filesystem::path m_root;
    std::int64_t m_clock = 0;
};

// Runs git anywhere (no -C) with the test environment.
GitRun run_git_raw(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                   const std::vector<std::pair<std::string, std::string>>& env = {});

}  // namespace tesk::testing
