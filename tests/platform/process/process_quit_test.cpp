#include "platform/process/process.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.hpp"

namespace tesk::platform {
namespace {

ProcessRequest shell(const std::string& script) {
    ProcessRequest request;
    request.program = "sh";
    request.arguments = {"-c", script};
    request.environment = Environment::inherit();
    return request;
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

bool alive(int pid) {
    const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return !stat.empty() && close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// Each check runs in a child process of its own: ending the runs stops every later start, which
// would spoil the other tests of this process. The child exits 0 when everything held.
class EndRunningProcesses : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// A read that hangs, and the helper it started, are ended; nothing starts afterwards.
void hung_read_is_ended(const std::filesystem::path& folder) {
    const auto helper_pid = folder / "helper.pid";
    Result<ProcessOutput> result = fail("not run");
    std::thread reader([&] {
        result = run_process(shell("sleep 1000 & echo $! > '" + helper_pid.string() + "'; wait"));
    });
    while (read_text(helper_pid).empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int helper = std::stoi(read_text(helper_pid));

    end_running_processes(200);
    reader.join();
    if (!result || result->status != 128 + SIGTERM) std::_Exit(2);
    for (int i = 0; i < 200 && alive(helper); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (alive(helper)) {
        ::kill(helper, SIGKILL);
        std::_Exit(3);
    }
    const auto later = run_process(shell("true"));
    if (later || later.error() != "The program is quitting") std::_Exit(4);
    std::_Exit(0);
}

TEST_F(EndRunningProcesses, EndsAHungReadWithItsHelperAndStartsNothingAfterwards) {
    testing::TempDir folder("quit");
    EXPECT_EXIT(hung_read_is_ended(folder.path()), ::testing::ExitedWithCode(0), "");
}

// A read that ignores the polite request is killed once the grace has passed.
void stubborn_read_is_killed(const std::filesystem::path& folder) {
    const auto started = folder / "started";
    Result<ProcessOutput> result = fail("not run");
    std::thread reader(
        [&] { result = run_process(shell("trap '' TERM; touch '" + started.string() + "'; sleep 1000")); });
    while (!std::filesystem::exists(started)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    end_running_processes(100);
    reader.join();
    std::_Exit(result && result->status == 128 + SIGKILL ? 0 : 1);
}

TEST_F(EndRunningProcesses, KillsAReadThatIgnoresTheRequestAfterTheGrace) {
    testing::TempDir folder("quit");
    EXPECT_EXIT(stubborn_read_is_killed(folder.path()), ::testing::ExitedWithCode(0), "");
}

// A stream nobody reads from is ended with the other reads, and quitting does not wait out the
// grace for a reader that lets go of it only later.
void idle_stream_is_ended() {
    auto stream = start_output_stream(shell("echo ready; sleep 1000"));
    if (!stream) std::_Exit(2);
    auto first = (*stream)->read();
    if (!first || first->empty()) std::_Exit(3);
    const int pid = static_cast<int>((*stream)->process_id());
    const auto start = std::chrono::steady_clock::now();
    end_running_processes(5000);
    const auto took = std::chrono::steady_clock::now() - start;
    if (took > std::chrono::seconds(2)) std::_Exit(4);
    if (alive(pid)) std::_Exit(5);
    stream->reset();
    std::_Exit(0);
}

TEST_F(EndRunningProcesses, EndsAnIdleStreamWithoutWaitingForItsReader) {
    EXPECT_EXIT(idle_stream_is_ended(), ::testing::ExitedWithCode(0), "");
}

// A write is not cut short: quitting waits until it has finished.
void write_is_waited_for(const std::filesystem::path& folder) {
    const auto started = folder / "started";
    const auto done = folder / "done";
    Result<ProcessOutput> result = fail("not run");
    std::thread writer([&] {
        const ProcessesFinishAtQuit finish;
        result = run_process(
            shell("touch '" + started.string() + "'; sleep 0.5; touch '" + done.string() + "'; echo written"));
    });
    while (!std::filesystem::exists(started)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    end_running_processes(50);
    const bool finished_before_return = std::filesystem::exists(done);
    writer.join();
    std::_Exit(finished_before_return && result && result->status == 0 && result->stdout_bytes == "written\n" ? 0
                                                                                                             : 1);
}

TEST_F(EndRunningProcesses, WaitsForAWriteToFinish) {
    testing::TempDir folder("quit");
    EXPECT_EXIT(write_is_waited_for(folder.path()), ::testing::ExitedWithCode(0), "");
}

// A network transfer inside a write is asked to stop (SIGTERM, so it cleans up after itself) like a
// read, instead of being waited for: a remote that never answers cannot hold the quit.
void transfer_in_a_write_is_asked_to_stop(const std::filesystem::path& folder) {
    const auto started = folder / "started";
    const auto cleaned = folder / "cleaned";
    Result<ProcessOutput> result = fail("not run");
    std::thread writer([&] {
        const ProcessesFinishAtQuit finish;
        const ProcessesEndAtQuit transfer;
        result = run_process(shell("trap 'touch \"" + cleaned.string() + "\"; exit 143' TERM; touch '" + started.string() +
                                   "'; sleep 1000 & wait"));
    });
    while (!std::filesystem::exists(started)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    end_running_processes(2000);
    writer.join();
    std::_Exit(result && result->status == 143 && std::filesystem::exists(cleaned) ? 0 : 1);
}

TEST_F(EndRunningProcesses, AsksATransferInsideAWriteToStop) {
    testing::TempDir folder("quit");
    EXPECT_EXIT(transfer_in_a_write_is_asked_to_stop(folder.path()), ::testing::ExitedWithCode(0), "");
}

// Reads that several threads keep starting while the quit begins: each one is either refused or
// ended, none is left running unseen (a read the quit missed would hang on its sleep).
void racing_starts_are_all_ended() {
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(30));
        std::_Exit(5);
    }).detach();
    std::atomic<int> started = 0;
    std::atomic<bool> wrong = false;
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t) {
        readers.emplace_back([&] {
            for (;;) {
                ++started;
                const auto result = run_process(shell("exec sleep 1000"));
                if (!result) {
                    if (result.error() != "The program is quitting") wrong = true;
                    return;
                }
                if (result->status != 128 + SIGTERM) wrong = true;
            }
        });
    }
    while (started < 8) std::this_thread::yield();
    end_running_processes(2000);
    for (auto& reader : readers) reader.join();
    std::_Exit(wrong ? 1 : 0);
}

TEST_F(EndRunningProcesses, ReadsStartingOnSeveralThreadsDuringTheQuitAreAllEnded) {
    EXPECT_EXIT(racing_starts_are_all_ended(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tesk::platform
