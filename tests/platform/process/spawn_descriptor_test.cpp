/*
 * Starts programs from an already open descriptor, with an open folder as the working directory,
 * and checks both a successful run and a refused one. The first test has the child write its
 * working folder to a file, which is read only after the wait has reported the exit.
 */
#include "platform/process/spawn_descriptor.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/files/atomic_write.hpp"
#include "platform/files/exclusive_create.hpp"
#include "support/temp_dir.hpp"

namespace tesk::platform {
namespace {

TEST(SpawnFromDescriptor, RunsTheOpenFileInTheHeldFolder) {
    testing::TempDir dir("spawn");
    auto folder = open_directory(dir.path());
    ASSERT_TRUE(folder);
    // /bin/sh opened by descriptor; it writes its working folder where the test can see it.
    UniqueFd shell(::open("/bin/sh", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(shell);
    // The first element is the program's own name, argv[0], so the shell's options begin at the
    // second.
    auto started = spawn_from_descriptor(folder->get(), shell.get(), {"sh", "-c", "pwd > where; exit 7"});
    ASSERT_TRUE(started) << started.error();
    auto status = wait_process(*started, 10000);
    ASSERT_TRUE(status && *status);
    EXPECT_EQ(**status, 7u);
    std::ifstream in(dir.path() / "where");
    std::string where;
    std::getline(in, where);
    // The temporary path may lead through symbolic links, so it is resolved before the comparison.
    EXPECT_EQ(where, std::filesystem::canonical(dir.path()).string());
}

TEST(SpawnFromDescriptor, ANonExecutableDescriptorIsReportedByTheSystem) {
    testing::TempDir dir("spawn-fail");
    auto folder = open_directory(dir.path());
    auto file = create_exclusive(folder->get(), "not-a-program");
    ASSERT_TRUE(file);
    auto started = spawn_from_descriptor(folder->get(), file->get(), {"not-a-program"});
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), os_error_text(EACCES));
}

}  // namespace
}  // namespace tesk::platform
