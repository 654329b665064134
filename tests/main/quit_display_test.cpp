// The real program on a private X server: quitting while a git read hangs ends the process and the
// read, after the session was saved.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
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

// Asks the program to quit as the system does (SIGTERM): its exit code, or nothing when it kept
// running for a minute (it is killed then).
std::optional<std::uint32_t> quit_and_wait(const platform::SpawnedProcess& program) {
    if (::kill(program.pid, SIGTERM) != 0) return std::nullopt;
    auto ended = platform::wait_process(program, 60'000);
    if (ended && ended->has_value()) return **ended;
    platform::kill_process(program);
    return std::nullopt;
}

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

    EXPECT_EQ(quit_and_wait(*program), std::optional<std::uint32_t>(0)) << "the program kept running or failed";
    EXPECT_TRUE(eventually([&] { return !process_alive(git_pid); }, std::chrono::seconds(10)))
        << "the hung git outlived the program";
    if (process_alive(git_pid)) ::kill(git_pid, SIGKILL);

    // The quit saved the session before the process ended (the repository is not in it: its
    // history never finished loading).
    const std::string session = read_text(app_data.path() / "Tesk" / "session.json");
    EXPECT_TRUE(session.starts_with("{\"highest_version\":")) << session;
    EXPECT_NE(session.find("\"window\":{"), std::string::npos) << session;
}

// The program's own sanitizer build knows the system libraries' allocations as the tests do: a
// normal run that opens a repository and is asked to quit exits 0 with the leak checker on.
TEST(QuitOnDisplayTest, ASanitizerBuildQuitsWithExitZero) {
    auto display = testing::XvfbDisplay::start();
    ASSERT_TRUE(display) << display.error();
    testing::GitRepo repo;
    repo.commit("first", {{"a.txt", "a\n"}});
    testing::TempDir app_data("appdata");
    auto environment = platform::Environment::inherit();
    environment.set("LOCALAPPDATA", app_data.path().string());
    std::string asan = "detect_leaks=1";
    if (const std::string* given = environment.get("ASAN_OPTIONS")) asan = *given + ":" + asan;
    environment.set("ASAN_OPTIONS", asan);
    auto program = testing::spawn_built_program("tesk", {repo.root().string()}, environment, testing::LeakCheck::kKeep);
    ASSERT_TRUE(program) << program.error();

    // The session names the repository once its history is loaded: the window is up and idle.
    const fs::path session = app_data.path() / "Tesk" / "session.json";
    const bool loaded = eventually([&] { return read_text(session).find(repo.root().string()) != std::string::npos; },
                                   std::chrono::seconds(60));
    if (!loaded) platform::kill_process(*program);
    ASSERT_TRUE(loaded) << read_text(session);

    EXPECT_EQ(quit_and_wait(*program), std::optional<std::uint32_t>(0)) << "the program kept running or failed";
}

}  // namespace
}  // namespace tesk
