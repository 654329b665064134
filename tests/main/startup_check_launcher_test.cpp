/*
 * Runs a copy of the real launcher as a child process in a temporary folder and judges it by its
 * exit status. A test first places a scripted `tesk` beside the launcher, or leaves it out, then
 * runs the launcher and reads the files the script wrote. Those files show what was passed on, and
 * their absence shows that nothing was started.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "main/program_paths.hpp"
#include "platform/process/process.hpp"
#include "support/temp_dir.hpp"

namespace tesk {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// A copy of the launcher alone in a folder, optionally with a scripted `tesk` beside it.
class LauncherFolder {
public:
    LauncherFolder() : m_dir("launcher") {
        fs::copy_file(testing::built_program("tesk-startup-check"), launcher());
    }
    [[nodiscard]] fs::path launcher() const { return m_dir.path() / "tesk-startup-check"; }
    [[nodiscard]] const fs::path& folder() const { return m_dir.path(); }

    void script_tesk(int exit_code) const {
        const auto path = m_dir.path() / "tesk";
        // The records use relative names, so they land in whatever directory the script was
        // started in. The bar after each argument keeps the borders visible: one switch gives
        // `--startup-check|`.
        std::ofstream(path) << "#!/bin/sh\nprintf '%s|' \"$@\" > args\npwd > cwd\nexit " << exit_code << "\n";
        // The execute bit is needed for the launcher to start the script at all.
        fs::permissions(path, fs::perms::owner_all);
    }

    [[nodiscard]] std::uint32_t run(const std::vector<std::string>& arguments = {},
                                    const fs::path& cwd = fs::temp_directory_path()) const {
        platform::ProcessRequest request;
        request.program = launcher().string();
        request.arguments = arguments;
        request.environment = platform::Environment::inherit();
        request.working_directory = cwd;
        auto output = platform::run_process(request);
        if (!output) throw std::runtime_error(output.error());
        // The launcher has to stay silent on both streams, also in the runs that fail.
        EXPECT_EQ(output->stdout_bytes, "");
        EXPECT_EQ(output->stderr_bytes, "");
        return output->status;
    }

private:
    testing::TempDir m_dir;
};

TEST(StartupCheckLauncherTest, PassesOnTheChildsExitCode) {
    for (const int child_code : {0, 1, 3}) {
        LauncherFolder folder;
        folder.script_tesk(child_code);
        testing::TempDir elsewhere("cwd");
        // A child code is reduced to pass or fail: 3 comes back as 1, not as 3.
        EXPECT_EQ(folder.run({}, elsewhere.path()), child_code == 0 ? 0u : 1u) << child_code;
        // The child gets exactly one switch and runs in the launcher's folder, whatever the caller's.
        EXPECT_EQ(read_file(folder.folder() / "args"), "--startup-check|");
        EXPECT_EQ(read_file(folder.folder() / "cwd"), folder.folder().string() + "\n");
    }
}

TEST(StartupCheckLauncherTest, ExtraArgumentsStartNothing) {
    LauncherFolder folder;
    folder.script_tesk(0);
    EXPECT_EQ(folder.run({"--startup-check"}), 1u);
    // The script creates `args` as its first act, so a missing file proves it never ran.
    EXPECT_FALSE(fs::exists(folder.folder() / "args"));
}

TEST(StartupCheckLauncherTest, MissingMainProgramFails) {
    LauncherFolder folder;
    EXPECT_EQ(folder.run(), 1u);
}

}  // namespace
}  // namespace tesk
