/*
 * Tests that write_file_atomically either replaces a file completely or leaves the old one alone,
 * with no temporary file left behind. The function does its file work through a FileSteps object,
 * and the two subclasses here step in at that point: one makes a chosen step fail, the other
 * claims that names are taken. Both record what they were given and pass the remaining calls on to
 * the real steps. A test then looks at the result, the content and the names in the folder.
 */
#include "platform/files/atomic_write.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace tesk::platform {
namespace {

using testing::read_file;

// The order of a directory iterator is unspecified, so the names are sorted to make comparisons
// stable.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::ranges::sort(names);
    return names;
}

// Fails the one step a test names, like a full disk or a locked target would.
class FailingSteps : public FileSteps {
public:
    enum class Step { Write, Rename };
    explicit FailingSteps(Step step) : m_step(step) {}

    Result<bool> write_new_file(const std::filesystem::path& file, std::string_view bytes,
                                std::optional<std::filesystem::perms> mode) const override {
        // Recorded before the step can fail, so that the test can check the temporary name
        // afterwards. The method is const, hence the mutable member.
        m_temp = file;
        // Fails before anything is created, whereas a failing rename comes after the temporary
        // file was written and so needs it removed.
        if (m_step == Step::Write) return fail("No space left on device");
        return FileSteps::write_new_file(file, bytes, mode);
    }
    Result<void> rename_replacing(const std::filesystem::path& from, const std::filesystem::path& to) const override {
        if (m_step == Step::Rename) return fail("Permission denied");
        return FileSteps::rename_replacing(from, to);
    }
    mutable std::filesystem::path m_temp;

private:
    Step m_step;
};

// Reports every name but the last as taken, to show that a new name is drawn.
class CollidingSteps : public FileSteps {
public:
    Result<bool> write_new_file(const std::filesystem::path& file, std::string_view bytes,
                                std::optional<std::filesystem::perms> mode) const override {
        tried.push_back(file.filename());
        // False means that the name is taken, which is not an error. The name is already recorded,
        // so calls one and two report a collision and the third, with three names recorded, writes
        // the file.
        if (tried.size() < 3) return false;
        return FileSteps::write_new_file(file, bytes, mode);
    }
    mutable std::vector<std::string> tried;
};

TEST(AtomicWriteTest, ReplacesTheTargetAndLeavesNoTemporaryFile) {
    testing::TempDir dir("atomic");
    const auto target = dir.path() / "session.json";
    ASSERT_TRUE(write_file_atomically(target, "old"));
    // The first call creates the file and the second replaces it, so both paths are covered.
    ASSERT_TRUE(write_file_atomically(target, "new content"));
    EXPECT_EQ(read_file(target), "new content");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"session.json"});
}

// The replaced file's permission bits survive the replacement, whatever the umask; a new file gets
// the usual ones.
TEST(AtomicWriteTest, KeepsTheModeOfTheFileItReplaces) {
    namespace fs = std::filesystem;
    // The umask belongs to the whole process and decides the mode of new files. Fixing it at 022
    // makes the default predictable: 0666 without the group and other write bits is 0644.
    const mode_t old_mask = ::umask(022);
    // 0664 has a group write bit that this umask would clear, so it shows that the mode is set and
    // not just requested on creation. 0444 shows that a read-only file can be replaced, since a
    // rename needs write access to the folder and not to the file.
    for (const auto mode : {fs::perms(0600), fs::perms(0640), fs::perms(0664), fs::perms(0444)}) {
        testing::TempDir dir("atomic");
        const auto target = dir.path() / "session.json";
        ASSERT_TRUE(write_file_atomically(target, "old"));
        fs::permissions(target, mode);
        ASSERT_TRUE(write_file_atomically(target, "new"));
        EXPECT_EQ(read_file(target), "new");
        EXPECT_EQ(fs::status(target).permissions(), mode) << static_cast<unsigned>(mode);
    }
    testing::TempDir dir("atomic");
    ASSERT_TRUE(write_file_atomically(dir.path() / "fresh", "x"));
    EXPECT_EQ(fs::status(dir.path() / "fresh").permissions(), fs::perms(0644));
    // A link is replaced by a regular file, which does not take the mode of the link's target.
    fs::create_symlink("/dev/zero", dir.path() / "linked");
    ASSERT_TRUE(write_file_atomically(dir.path() / "linked", "x"));
    // symlink_status does not follow links, so this proves that the link itself was replaced and
    // the bytes were not written through it to the device.
    EXPECT_EQ(fs::symlink_status(dir.path() / "linked").type(), fs::file_type::regular);
    EXPECT_EQ(fs::status(dir.path() / "linked").permissions(), fs::perms(0644));
    ::umask(old_mask);
}

TEST(AtomicWriteTest, FailedStepsKeepTheOldFileAndRemoveTheTemporary) {
    for (const auto step : {FailingSteps::Step::Write, FailingSteps::Step::Rename}) {
        testing::TempDir dir("atomic");
        const auto target = dir.path() / "session.json";
        ASSERT_TRUE(write_file_atomically(target, "old"));
        const FailingSteps steps(step);
        const auto result = write_file_atomically(target, "new", steps);
        ASSERT_FALSE(result);
        // The text of the failed step reaches the caller unchanged.
        EXPECT_EQ(result.error(), step == FailingSteps::Step::Write ? "No space left on device" : "Permission denied");
        EXPECT_EQ(read_file(target), "old");
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"session.json"});
        const auto temp_name = steps.m_temp.filename().string();
        // Four characters of prefix and six more: 4 + 6 = 10.
        EXPECT_EQ(temp_name.size(), 10u);
        EXPECT_TRUE(temp_name.starts_with(".tmp")) << temp_name;
        // The temporary file sits beside its target because a rename cannot cross file systems.
        EXPECT_EQ(steps.m_temp.parent_path(), dir.path());
    }
}

TEST(AtomicWriteTest, DrawsANewNameWhenOneIsTaken) {
    testing::TempDir dir("atomic");
    const auto target = dir.path() / "out.txt";
    const CollidingSteps steps;
    ASSERT_TRUE(write_file_atomically(target, "x", steps));
    // Two refused names and the one that was written.
    ASSERT_EQ(steps.tried.size(), 3u);
    EXPECT_NE(steps.tried[0], steps.tried[1]);
    EXPECT_EQ(read_file(target), "x");
}

TEST(AtomicWriteTest, MissingFolderIsAnOsError) {
    testing::TempDir dir("atomic");
    const auto result = write_file_atomically(dir.path() / "absent" / "file", "x");
    ASSERT_FALSE(result);
    // The system's own text for a missing path comes through; the absent folder is not created.
    EXPECT_EQ(result.error(), "No such file or directory");
}

}  // namespace
}  // namespace tesk::platform
