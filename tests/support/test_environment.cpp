#include "support/test_environment.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "support/temp_dir.hpp"

namespace tesk::testing {

const std::filesystem::path& install_test_environment() {
    static TempDir home("home");
    static const bool installed = [] {
        const auto& dir = home.path();
        std::ofstream config(dir / ".gitconfig");
        config << "[user]\n\tname = Test Author\n\temail = author@example.com\n"
                  "[init]\n\tdefaultBranch = main\n"
                  "[commit]\n\tgpgSign = false\n[tag]\n\tgpgSign = false\n"
                  "[advice]\n\tdetachedHead = false\n"
                  "[protocol \"file\"]\n\tallow = always\n";
        ::setenv("HOME", dir.c_str(), 1);
        ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
        ::setenv("TZ", "UTC", 1);
        ::setenv("LC_ALL", "C", 1);
        ::setenv("LANG", "C", 1);
        for (const char* name : {"XDG_CONFIG_HOME", "GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_COMMON_DIR",
                                 "GIT_CONFIG", "GIT_CONFIG_GLOBAL", "GIT_AUTHOR_NAME", "GIT_AUTHOR_EMAIL",
                                 "GIT_COMMITTER_NAME", "GIT_COMMITTER_EMAIL", "GIT_AUTHOR_DATE",
                                 "GIT_COMMITTER_DATE", "LOCALAPPDATA", "TESK_DISABLE_SESSION"}) {
            ::unsetenv(name);
        }
        return true;
    }();
    (void)installed;
    return home.path();
}

}  // namespace tesk::testing
