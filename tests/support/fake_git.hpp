#pragma once
// A stand-in `git` placed first on PATH for the lifetime of the object, for exit codes and output
// that a real git would not produce. Not thread-safe: it changes this process's PATH.

#include <string>

#include "support/temp_dir.hpp"

namespace tesk::testing {

class FakeGitOnPath {
public:
    // `script` is the body of a POSIX shell script; "$@" holds git's arguments.
    explicit FakeGitOnPath(const std::string& script);
    // PATH without any git at all.
    static FakeGitOnPath without_git();
    ~FakeGitOnPath();
    FakeGitOnPath(const FakeGitOnPath&) = delete;
    FakeGitOnPath& operator=(const FakeGitOnPath&) = delete;
    FakeGitOnPath(FakeGitOnPath&&) = default;
    FakeGitOnPath& operator=(FakeGitOnPath&&) = delete;

private:
    struct NoGit {};
    explicit FakeGitOnPath(NoGit);
    TempDir m_dir;
    std::string m_old_path;
    bool m_restore = false;
};

}  // namespace tesk::testing
