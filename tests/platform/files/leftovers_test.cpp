/*
 * Checks which names count as the program's temporary files and which folder entries a sweep
 * deletes. The name test is plain string matching. The sweep test fills a real folder with entries
 * that each differ from a removable leftover in some way, then compares the returned count and
 * what is still on disk. The order matters: the first sweep runs while one temporary file is still
 * held open, the second after its descriptor is released.
 */
#include "platform/files/leftovers.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/atomic_write.hpp"
#include "platform/files/exclusive_create.hpp"
#include "support/temp_dir.hpp"

namespace tesk::platform {
namespace {

namespace fs = std::filesystem;

TEST(TemporaryName, ExactlyThePrefixAndSixLettersOrDigits) {
    EXPECT_TRUE(is_temporary_name(".tmpAb3dE9", ".tmp"));
    EXPECT_TRUE(is_temporary_name(".tesk-staging-000000", ".tesk-staging-"));
    // Near misses: five characters after the prefix, seven, a hyphen among six, a letter that
    // takes two bytes in UTF-8, text before the prefix, wrong case, and no suffix. Each is tried
    // against both prefixes.
    for (const char* name : {".tmpAb3dE", ".tmpAb3dE90", ".tmp-b3dE9", ".tmpAb3dE\xc3\xa9", "x.tmpAb3dE9", ".TMPAb3dE9",
                             ".tmp", ".tesk-staging-00000"}) {
        EXPECT_FALSE(is_temporary_name(name, ".tmp")) << name;
        EXPECT_FALSE(is_temporary_name(name, ".tesk-staging-")) << name;
    }
}

// Only the program's own leftovers go: the exact name, a regular file of this user, old enough and
// not held open by a running copy. Everything else in the folder stays untouched.
TEST(LeftoverTemporaries, RemovesOnlyOldUnusedFilesOfTheProgramsOwnNames) {
    testing::TempDir dir("leftovers");
    // One hour is well beyond the ten minutes given to the sweeps, while a file just written is
    // well within them.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    auto make_file = [&](const std::string& name, bool aged) {
        std::ofstream(dir.path() / name) << "x";
        if (aged) fs::last_write_time(dir.path() / name, old);
    };
    struct Case {
        std::string name;
        std::function<void()> make;
        bool removed;
    };
    std::vector<Case> cases = {
        {".tmpLeft01", [&] { make_file(".tmpLeft01", true); }, true},
        {".tmpYoung1", [&] { make_file(".tmpYoung1", false); }, false},
        {".tmpToolong1", [&] { make_file(".tmpToolong1", true); }, false},
        {"tmpLeft02", [&] { make_file("tmpLeft02", true); }, false},
        {".tmpLink01",
         [&] {
             // The target is aged too, so a check that followed the link would see an old regular
             // file and take the entry.
             make_file("target", true);
             fs::create_symlink(dir.path() / "target", dir.path() / ".tmpLink01");
         },
         false},
        {".tmpFifo01", [&] { ASSERT_EQ(::mkfifo((dir.path() / ".tmpFifo01").c_str(), 0600), 0); }, false},
        {".tmpDir001", [&] { fs::create_directory(dir.path() / ".tmpDir001"); }, false},
    };
    // Giving a file to another user needs root, so this case exists only then.
    if (::geteuid() == 0) {
        cases.push_back({".tmpOther1", [&] {
                             make_file(".tmpOther1", false);
                             ASSERT_EQ(::chown((dir.path() / ".tmpOther1").c_str(), 65534, 65534), 0);
                             fs::last_write_time(dir.path() / ".tmpOther1", old);
                         },
                         false});
    }
    for (const auto& c : cases) c.make();
    // One that a running copy has open (and locked) right now, however old.
    auto folder = open_directory(dir.path());
    ASSERT_TRUE(folder);
    auto created = create_temporary_file(folder->get());
    ASSERT_TRUE(created);
    fs::last_write_time(dir.path() / created->name, old);

    // Of everything in the folder only .tmpLeft01 qualifies, hence a count of one.
    EXPECT_EQ(remove_leftover_temporaries(dir.path(), ".tmp", std::chrono::minutes(10)), 1u);
    for (const auto& c : cases) {
        // symlink_status looks at the entry itself, so a link counts as present whatever its
        // target.
        EXPECT_EQ(fs::exists(fs::symlink_status(dir.path() / c.name)), !c.removed) << c.name;
    }
    EXPECT_TRUE(fs::exists(dir.path() / "target"));
    EXPECT_TRUE(fs::exists(dir.path() / created->name)) << "in use by a running copy";
    // Once it is closed it is a leftover like any other.
    created->fd = UniqueFd();
    // One again: .tmpLeft01 is already gone, and the released file is the only new candidate.
    EXPECT_EQ(remove_leftover_temporaries(dir.path(), ".tmp", std::chrono::minutes(10)), 1u);
    EXPECT_FALSE(fs::exists(dir.path() / created->name));
    // A missing folder is nothing to clean.
    EXPECT_EQ(remove_leftover_temporaries(dir.path() / "absent", ".tmp", std::chrono::minutes(10)), 0u);
}

}  // namespace
}  // namespace tesk::platform
