/*
 * Runs the built programs as child processes and judges them by exit status and error output, with
 * and without a display. run_program starts one, waits for it and returns what it wrote. The tests
 * remove the display variables from a copy of the environment, so the test process itself keeps
 * its own.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "main/displayed_program.hpp"
#include "platform/process/process.hpp"
#include "support/display/xvfb_display.hpp"

namespace tesk {
namespace {

// Takes the environment by value because it is changed for the child; the caller can use the same
// one for several programs.
platform::ProcessOutput run_program(const char* name, const std::vector<std::string>& arguments,
                                    platform::Environment environment) {
    testing::skip_leak_check(environment);
    platform::ProcessRequest request;
    request.program = testing::built_program(name).string();
    request.arguments = arguments;
    request.environment = std::move(environment);
    auto output = platform::run_process(request);
    // A program that could not be run has no output to return. The exception ends the test as a
    // failure, which ASSERT could not do in a function with a return value.
    if (!output) throw std::runtime_error(output.error());
    return *output;
}

TEST(StartupCheckOnDisplayTest, LauncherBesideTheBuiltProgramPasses) {
    auto display = testing::XvfbDisplay::start();
    ASSERT_TRUE(display) << display.error();
    const auto environment = platform::Environment::inherit();
    const auto main_program = run_program("tesk", {"--startup-check"}, environment);
    EXPECT_EQ(main_program.status, 0u) << main_program.stderr_bytes;
    EXPECT_EQ(run_program("tesk-startup-check", {}, environment).status, 0u);
}

TEST(StartupCheckOnDisplayTest, WithoutADisplayTheCheckFailsWellWithinItsDeadline) {
    auto environment = platform::Environment::inherit();
    // Both variables have to go: with either one left, the program could still reach a display
    // through X11 or Wayland.
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    // Taken before the first program, so the limit below covers both runs together.
    const auto begin = std::chrono::steady_clock::now();
    const auto main_program = run_program("tesk", {"--startup-check"}, environment);
    EXPECT_EQ(main_program.status, 1u);
    EXPECT_NE(main_program.stderr_bytes.find("Failed to open Tesk window: "), std::string::npos)
        << main_program.stderr_bytes;
    EXPECT_EQ(run_program("tesk-startup-check", {}, environment).status, 1u);
    // Not a speed check: a run that waited for the watchdog or the launcher's kill would take 15 s.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(15));
}

TEST(StartupCheckOnDisplayTest, NormalRunWithoutADisplayExitsWithAFailure) {
    auto environment = platform::Environment::inherit();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    // Keeps the run away from the session of the user who runs the tests; being set is enough,
    // even when empty.
    environment.set("TESK_DISABLE_SESSION", "");
    const auto run = run_program("tesk", {"/no/such/repository"}, environment);
    EXPECT_EQ(run.status, 1u);
    // The repository does not exist either, but the window failure is the one that must be
    // reported.
    EXPECT_NE(run.stderr_bytes.find("Failed to open Tesk window: "), std::string::npos) << run.stderr_bytes;
}

}  // namespace
}  // namespace tesk
