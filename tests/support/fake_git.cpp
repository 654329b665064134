/*
 * Changes this process's PATH so that a lookup of git finds a script from a temporary directory,
 * or nothing. The constructors save the old PATH and the destructor puts it back, so nested
 * objects must end in reverse order.
 */
#include "support/fake_git.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tesk::testing {

FakeGitOnPath::FakeGitOnPath(const std::string& script) : m_dir("fakegit") {
    const auto path = m_dir.path() / "git";
    {
        // The inner scope closes the file before anyone runs it; Linux refuses to execute a file
        // that is still open for writing.
        std::ofstream file(path);
        file << "#!/bin/sh\n" << script << "\n";
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    const char* old = std::getenv("PATH");
    m_old_path = old != nullptr ? old : "";
    m_restore = true;
    ::setenv("PATH", (m_dir.path().string() + ":" + m_old_path).c_str(), 1);
}

// PATH becomes the empty directory alone, so other programs are not found through it either.
FakeGitOnPath::FakeGitOnPath(NoGit) : m_dir("nogit") {
    const char* old = std::getenv("PATH");
    m_old_path = old != nullptr ? old : "";
    m_restore = true;
    ::setenv("PATH", m_dir.path().c_str(), 1);
}

// The object is built directly in the caller's place, so PATH stays changed until the caller's
// object ends.
FakeGitOnPath FakeGitOnPath::without_git() { return FakeGitOnPath(NoGit{}); }

FakeGitOnPath::~FakeGitOnPath() {
    if (m_restore) ::setenv("PATH", m_old_path.c_str(), 1);
}

}  // namespace tesk::testing
