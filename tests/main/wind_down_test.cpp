#include "main/wind_down.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/process/process.hpp"
#include "support/temp_dir.hpp"

namespace tesk::main {
namespace {

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Each case runs in a forked child process of its own (the child's files are the parent's): the
// wind-down changes signal handling and stops every later program start.
class WindDown : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
};

// While the loop runs, terminate is only noted (as the window system's handler does). Once the
// wind-down waits for a write, a terminate signal ends the process; the write runs on by itself.
void terminate_while_a_write_runs(const std::filesystem::path& pid_file) {
    std::signal(SIGTERM, [](int) {});
    std::thread([pid_file] {
        const platform::ProcessesFinishAtQuit finish;
        platform::ProcessRequest request;
        request.program = "sh";
        request.arguments = {"-c", "echo $$ > '" + pid_file.string() + "'; exec sleep 1000"};
        request.environment = platform::Environment::inherit();
        (void)platform::run_process(request);
    }).detach();
    while (read_text(pid_file).empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(::getpid(), SIGTERM);
    }).detach();
    wind_down(0);
    std::_Exit(7);  // the wind-down returned although a write was still running
}

TEST_F(WindDown, TerminateEndsTheProcessWhileItWaitsForAWrite) {
    testing::TempDir folder("winddown");
    const auto pid_file = folder.path() / "write.pid";
    EXPECT_EXIT(terminate_while_a_write_runs(pid_file), ::testing::KilledBySignal(SIGTERM), "");
    const std::string pid = read_text(pid_file);
    ASSERT_FALSE(pid.empty());
    // The write was not cut short by the program's end; this test stops it itself.
    EXPECT_EQ(::kill(std::stoi(pid), 0), 0) << "the write ended with the program";
    ::kill(std::stoi(pid), SIGKILL);
}

// A teardown that never finishes does not keep the process: it ends with the run's exit code.
void hung_teardown(int exit_code) {
    wind_down(exit_code);
    while (true) std::this_thread::sleep_for(std::chrono::seconds(1));
}

TEST_F(WindDown, AHungTeardownEndsWithTheExitCode) {
    EXPECT_EXIT(hung_teardown(5), ::testing::ExitedWithCode(5), "");
}

}  // namespace
}  // namespace tesk::main
