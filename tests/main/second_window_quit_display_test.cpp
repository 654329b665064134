// The real program on a private X server with a window manager: while What's New is open,
// closing the main window through the window manager, or one SIGTERM, ends the whole program.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "main/displayed_program.hpp"
#include "platform/process/process.hpp"
#include "support/display/x_test_input.hpp"
#include "support/display/xvfb_display.hpp"
#include "support/git_repo.hpp"
#include "support/temp_dir.hpp"

namespace tesk {
namespace {

namespace fs = std::filesystem;

using testing::eventually;

enum class CloseBy { WindowManager, Sigterm };

// The name becomes the last part of the test's name, so it must be unique and made of letters,
// digits or underscores.
struct CloseCase {
    const char* name;
    CloseBy by;
};

class SecondWindowQuitTest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(SecondWindowQuitTest, ClosingTheMainWindowEndsTheProgramWithWhatsNewOpen) {
    auto display = testing::XvfbDisplay::start();
    ASSERT_TRUE(display) << display.error();
    auto environment = platform::Environment::inherit();
    const std::string* path = environment.get("PATH");
    ASSERT_TRUE(platform::find_on_path("openbox", path ? *path : "/usr/bin:/bin")) << "openbox is not installed";
    testing::TempDir home("home");
    // With a temporary home and no XDG_CONFIG_HOME, the window manager does not pick up the
    // settings of the user who runs the tests.
    environment.set("HOME", home.path().string());
    environment.remove("XDG_CONFIG_HOME");
    // Started before the program, so that the program's windows are managed from the beginning.
    auto manager = platform::spawn_process(platform::ProcessRequest{"openbox", {}, environment, std::nullopt});
    ASSERT_TRUE(manager) << manager.error();
    auto input = testing::XTestInput::connect();
    ASSERT_TRUE(input) << input.error();

    testing::GitRepo repo;
    repo.commit("first", {{"a.txt", "a\n"}});
    testing::TempDir app_data("appdata");
    fs::create_directories(app_data.path() / "Tesk");
    // A session of an older version: What's New opens by itself after the first frame.
    std::ofstream(app_data.path() / "Tesk" / "session.json") << R"({"highest_version":"0.2.12"})";
    environment.set("LOCALAPPDATA", app_data.path().string());
    auto program = testing::spawn_built_program("tesk", {repo.root().string()}, environment);
    ASSERT_TRUE(program) << program.error();

    // What's New comes up some time after the main window, so the test polls until both are
    // managed. Closing earlier would test a program with one window.
    const bool both_open = eventually([&] { return (*input)->managed_windows().size() == 2; }, std::chrono::seconds(60));
    // A failed ASSERT leaves the test at once, so the program is killed before it.
    if (!both_open) platform::kill_process(*program);
    ASSERT_TRUE(both_open) << "the main window and What's New never were both open";
    // What's New opens after the first frame of the main window, so the first entry is taken as
    // the main window.
    const unsigned long main_window = (*input)->managed_windows().front();

    if (GetParam().by == CloseBy::WindowManager) {
        (*input)->close_through_window_manager(main_window);
    } else {
        ASSERT_EQ(::kill(program->pid, SIGTERM), 0);
    }
    auto ended = platform::wait_process(*program, 20'000);
    // Two levels of result: an error means that the wait itself failed, an empty value that the
    // program was still running after 20 seconds.
    ASSERT_TRUE(ended) << ended.error();
    if (!ended->has_value()) platform::kill_process(*program);
    EXPECT_TRUE(ended->has_value()) << "the program kept running with What's New open";
    // The exit code exists only if the program ended by itself; after a timeout there is nothing
    // to dereference.
    if (ended->has_value()) {
        EXPECT_EQ(**ended, 0u);
    }
    // The window manager does not belong to the program under test and would not end with it.
    platform::terminate_process(*manager, 1000);
}

INSTANTIATE_TEST_SUITE_P(CloseRequests, SecondWindowQuitTest,
                         ::testing::Values(CloseCase{"WindowManagerClose", CloseBy::WindowManager},
                                           CloseCase{"Sigterm", CloseBy::Sigterm}),
                         [](const ::testing::TestParamInfo<CloseCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tesk
