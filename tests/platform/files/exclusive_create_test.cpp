/*
 * Tests creating and renaming files relative to an open folder descriptor, and recording where a
 * download came from. Files are created in a way that refuses a name already in use, and the
 * rename has the same rule for its destination. The origin is stored through the file's descriptor
 * as an extended attribute, so those results depend on the file system beneath the temporary
 * folder.
 */
#include "platform/files/exclusive_create.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/files/atomic_write.hpp"
#include "platform/files/provenance.hpp"
#include "support/temp_dir.hpp"

namespace tesk::platform {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ExclusiveCreate, OwnerOnlyNeverOverAnExistingNameOrALink) {
    testing::TempDir dir("exclusive");
    auto folder = open_directory(dir.path());
    ASSERT_TRUE(folder) << folder.error();
    // With no mask the mode seen below is the one the function asked for; a usual mask could hide
    // group or other bits that it had left in.
    const mode_t old_mask = ::umask(0);
    auto created = create_exclusive(folder->get(), "a");
    ::umask(old_mask);
    ASSERT_TRUE(created) << created.error();
    EXPECT_EQ(fs::status(dir.path() / "a").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // The name made above now exists, so the second call has to fail with the system's own text
    // for EEXIST.
    EXPECT_EQ(create_exclusive(folder->get(), "a").error(), os_error_text(EEXIST));

    // A link planted under the name is not followed: its target stays untouched.
    std::ofstream(dir.path() / "target") << "precious";
    fs::create_symlink(dir.path() / "target", dir.path() / "link");
    EXPECT_FALSE(create_exclusive(folder->get(), "link"));
    // Reading refuses the link as well, though its target exists and is readable.
    EXPECT_FALSE(open_read_only(folder->get(), "link"));
    EXPECT_EQ(read_file(dir.path() / "target"), "precious");

    auto temporary = create_temporary_file(folder->get());
    ASSERT_TRUE(temporary);
    // ".tmp" and six more characters make the 10.
    EXPECT_EQ(temporary->name.size(), 10u);
    EXPECT_EQ(temporary->name.substr(0, 4), ".tmp");
    EXPECT_TRUE(fs::exists(dir.path() / temporary->name));
    // The flag keeps the descriptor from passing into a program that this process starts.
    EXPECT_TRUE((::fcntl(temporary->fd.get(), F_GETFD) & FD_CLOEXEC) != 0);
}

TEST(RenameNoReplace, MovesOnlyToAFreeName) {
    testing::TempDir dir("rename");
    auto folder = open_directory(dir.path());
    ASSERT_TRUE(folder);
    std::ofstream(dir.path() / "from") << "new";
    std::ofstream(dir.path() / "taken") << "old";
    auto refused = rename_no_replace(folder->get(), "from", folder->get(), "taken");
    ASSERT_FALSE(refused);
    // A plain POSIX rename would have replaced "taken" without a word, so the error and both
    // untouched files matter together.
    EXPECT_EQ(refused.error(), os_error_text(EEXIST));
    EXPECT_EQ(read_file(dir.path() / "taken"), "old");
    EXPECT_TRUE(fs::exists(dir.path() / "from"));
    ASSERT_TRUE(rename_no_replace(folder->get(), "from", folder->get(), "free"));
    EXPECT_EQ(read_file(dir.path() / "free"), "new");
    EXPECT_FALSE(fs::exists(dir.path() / "from"));
}

TEST(Provenance, ZoneIdentifierTextAndTheOriginAttribute) {
    // Builds text and touches no file. Its lines end in CR LF, the last one included.
    EXPECT_EQ(zone_identifier_text("https://u.example/TeskSetup-0.2.14-x64.exe"),
              "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://u.example/TeskSetup-0.2.14-x64.exe\r\n");
    testing::TempDir dir("provenance");
    auto folder = open_directory(dir.path());
    auto file = create_exclusive(folder->get(), "f");
    ASSERT_TRUE(file);
    auto marked = mark_download_origin(file->get(), "https://u.example/x");
    // Whether the attribute can be stored depends on where the temporary folder lies, so a refusal
    // skips the test, but only after its message has been checked.
    if (!marked) {
        // A temporary folder without user attributes shows the message instead.
        EXPECT_EQ(marked.error().rfind("Cannot preserve download provenance: ", 0), 0u);
        GTEST_SKIP() << "no user extended attributes here: " << marked.error();
    }
    // Read back through the same descriptor, without going by the file's name again.
    EXPECT_EQ(download_origin(file->get()), "https://u.example/x");
}

TEST(Provenance, AFileSystemWithoutUserAttributesGivesTheMessage) {
    // /proc refuses user attributes on its files.
    UniqueFd fd(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd);
    auto marked = mark_download_origin(fd.get(), "https://u.example/x");
    ASSERT_FALSE(marked);
    // A match of rfind at position 0 means "starts with"; the system's reason that follows is left
    // open.
    EXPECT_EQ(marked.error().rfind("Cannot preserve download provenance: ", 0), 0u) << marked.error();
}

}  // namespace
}  // namespace tesk::platform
