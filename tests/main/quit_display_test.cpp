// The real program on a private X server: quitting while a git read hangs ends the process and the
// read, after the session was saved.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "main/displayed_program.hpp"
#include "platform/process/process.hpp"
#include "support/display/xvfb_display.hpp"
#include "support/git_repo.hpp"
#include "support/temp_dir.hpp"

namespace tesk {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Alive means present and not a zombie waiting to be reaped.
bool process_alive(int pid) {
    const std::string stat = read_text(fmt::format("/proc/{}/stat", pid));
    if (stat.empty()) return false;
    const auto close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'Z';
}

using testing::eventually;

TEST(QuitOnDisplayTest, EndsTheProcessAndTheGitReadThatHangs) {
    auto display = testing::XvfbDisplay::start();
    ASSERT_TRUE(display) << display.error();
    testing::GitRepo repo;
    repo.commit("first", {{"a.txt", "a\n"}});
    testing::TempDir tools("tools");
    testing::TempDir app_data("appdata");
    const fs::path hung_pid = tools.path() / "hung.pid";

    // A git that hangs in the history read and is the real git otherwise.
    auto environment = platform::Environment::inherit();
    const std::string* path = environment.get("PATH");
    const auto real_git = platform::find_on_path("git", path ? *path : "/usr/bin:/bin");
    ASSERT_TRUE(real_git);
    {
        std::ofstream script(tools.path() / "git");
        script << "#!/bin/sh\n"
               << "for a in \"$@\"; do [ \"$a\" = log ] && { echo $$ > '" << hung_pid.string()
               << "'; exec sleep 1000; }; done\n"
               << "exec '" << real_git->string() << "' \"$@\"\n";
    }
    fs::permissions(tools.path() / "git", fs::perms::owner_all);
    environment.set("PATH", tools.path().string() + ":" + (path ? *path : ""));
    environment.set("LOCALAPPDATA", app_data.path().string());
    auto program = testing::spawn_built_program("tesk", {repo.root().string()}, environment);
    ASSERT_TRUE(program) << program.error();

    const bool read_started = eventually([&] { return !read_text(hung_pid).empty(); }, std::chrono::seconds(60));
    if (!read_started) platform::kill_process(*program);
    ASSERT_TRUE(read_started) << "the history read never started";
    const int git_pid = std::stoi(read_text(hung_pid));
    ASSERT_TRUE(process_alive(git_pid));

    ASSERT_EQ(::kill(program->pid, SIGTERM), 0);
    auto ended = platform::wait_process(*program, 60'000);
    ASSERT_TRUE(ended) << ended.error();
    if (!ended->has_value()) platform::kill_process(*program);
    ASSERT_TRUE(ended->has_value()) << "the program kept running after quit";
    EXPECT_EQ(**ended, 0u);
    EXPECT_TRUE(eventually([&] { return !process_alive(git_pid); }, std::chrono::seconds(10)))
        << "the hung git outlived the program";
    if (process_alive(git_pid)) ::kill(git_pid, SIGKILL);

    // The quit saved the session before the process ended (the repository is not in it: its
    // history never finished loading).
    const std::string session = read_text(app_data.path() / "Tesk" / "session.json");
    EXPECT_TRUE(session.starts_with("{\"highest_version\":")) << session;
    EXPECT_NE(session.find("\"window\":{"), std::string::npos) << session;
}

}  // namespace
}  // namespace tesk
