/*
 * Gives the process a private HOME with a fixed Git configuration and replaces or removes
 * inherited variables that could change what fixtures produce. The work happens on the first call;
 * later calls just return the same folder.
 */
#include "support/test_environment.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "support/temp_dir.hpp"

namespace tesk::testing {

namespace {

void set_variable(const char* name, const char* value) {
#ifdef _WIN32
    (void)::_putenv_s(name, value);
#else
    ::setenv(name, value, 1);
#endif
}

void unset_variable(const char* name) {
#ifdef _WIN32
    // An empty value removes the variable from the process's environment.
    (void)::_putenv_s(name, "");
#else
    ::unsetenv(name);
#endif
}

}  // namespace

const std::filesystem::path& install_test_environment() {
    // Declared before `installed`, whose initialiser reads its path. Being static, the folder
    // lasts until static destruction.
    static TempDir home("home");
    static const bool installed = [] {
        const auto& dir = home.path();
        std::ofstream config(dir / ".gitconfig");
        config << "[user]\n\tname = Test Author\n\temail = author@example.com\n"
                  "[init]\n\tdefaultBranch = main\n"
                  "[commit]\n\tgpgSign = false\n[tag]\n\tgpgSign = false\n"
                  "[advice]\n\tdetachedHead = false\n"
                  "[protocol \"file\"]\n\tallow = always\n";
        set_variable("HOME", dir.string().c_str());
        set_variable("GIT_CONFIG_NOSYSTEM", "1");
        set_variable("TZ", "UTC");
        set_variable("LC_ALL", "C");
        set_variable("LANG", "C");
        // Git lets these override the file written above: an inherited GIT_AUTHOR_NAME would
        // replace user.name, and GIT_DIR would point commands at another repository.
        for (const char* name : {"XDG_CONFIG_HOME", "GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_COMMON_DIR",
                                 "GIT_CONFIG", "GIT_CONFIG_GLOBAL", "GIT_AUTHOR_NAME", "GIT_AUTHOR_EMAIL",
                                 "GIT_COMMITTER_NAME", "GIT_COMMITTER_EMAIL", "GIT_AUTHOR_DATE",
                                 "GIT_COMMITTER_DATE", "LOCALAPPDATA", "TESK_DISABLE_SESSION"}) {
            unset_variable(name);
        }
        return true;
    }();
    (void)installed;
    return home.path();
}

}  // namespace tesk::testing
