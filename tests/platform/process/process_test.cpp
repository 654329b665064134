/*
 * Runs real child processes and checks what the runner reports about them: captured output, exit
 * status, start errors, arguments and environment. Most tests build a request, pass it to
 * run_process, which returns after the child has ended, and inspect the result. The last test uses
 * the separate spawn, wait and kill calls instead. A failed start is an error in the result, while
 * a child that ran and exited with a nonzero code is still a success carrying that status.
 */
#include "platform/process/process.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/temp_dir.hpp"

namespace tesk::platform {
namespace {

ProcessRequest shell(const std::string& script) {
    // Tests use sh to produce odd output; the runner itself never involves a shell.
    ProcessRequest request;
    request.program = "sh";
    request.arguments = {"-c", script};
    // Without the inherited environment there would be no PATH from the test process through which
    // to find sh.
    request.environment = Environment::inherit();
    return request;
}

TEST(Process, CapturesBothStreamsAndTheExitCode) {
    auto out = run_process(shell("printf 'out'; printf 'err' >&2; exit 7"));
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->status, 7u);
    EXPECT_EQ(out->stdout_bytes, "out");
    EXPECT_EQ(out->stderr_bytes, "err");
}

TEST(Process, LargeOutputOnBothPipesDoesNotBlock) {
    // 4 MiB on stderr before anything on stdout: a reader that drained stdout first would hang.
    auto out = run_process(shell("head -c 4194304 /dev/zero >&2; head -c 3000000 /dev/zero"));
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->stderr_bytes.size(), 4194304u);
    EXPECT_EQ(out->stdout_bytes.size(), 3000000u);
}

TEST(Process, StandardInputIsTheNullDevice) {
    // cat sees end of file at once and prints nothing. If the child inherited the test's own
    // input, it could wait there for a terminal.
    auto out = run_process(shell("cat; echo done"));
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->stdout_bytes, "done\n");
}

TEST(Process, DeathBySignalIs128PlusTheSignal) {
    auto out = run_process(shell("kill -TERM $$"));
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->status, 128u + 15u);
}

TEST(Process, ArgumentsAreNeverInterpretedByAShell) {
    ProcessRequest request;
    request.program = "printf";
    // printf repeats its format for each argument, so five arguments give five bars. The last one
    // is empty and adds a bare bar, which shows that empty arguments are passed on.
    request.arguments = {"%s|", "a b", "$(echo x)", "*", ";", ""};
    request.environment = Environment::inherit();
    auto out = run_process(request);
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->stdout_bytes, "a b|$(echo x)|*|;||");
}

TEST(Process, AnArgumentWithANulIsRefusedRatherThanCut) {
    ProcessRequest request;
    request.program = "printf";
    // The explicit length of 5 keeps the bytes after the NUL. Built from the literal alone, the
    // string would end at "a" and the check would not be reached.
    request.arguments = {std::string("a\0--b", 5)};
    request.environment = Environment::inherit();
    auto out = run_process(request);
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error(), "An argument contains a NUL character");
}

TEST(Process, EnvironmentIsTheOneTheCallerBuilt) {
    // ${HOME+set} expands to "set" even for an empty HOME, so nothing after the comma proves that
    // the variable is gone and not merely blank.
    auto request = shell("printf '%s,%s' \"$TESK_PROBE\" \"${HOME+set}\"");
    request.environment.set("TESK_PROBE", "value");
    request.environment.remove("HOME");
    auto out = run_process(request);
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->stdout_bytes, "value,");
}

TEST(Process, MissingProgramGivesTheOperatingSystemText) {
    ProcessRequest request;
    request.program = "tesk-no-such-program";
    request.environment = Environment::inherit();
    auto out = run_process(request);
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error(), "No such file or directory");
}

TEST(Process, ProgramIsFoundOnThePathOfTheBuiltEnvironment) {
    testing::TempDir dir("bin");
    const auto tool = dir.path() / "tesk-probe-tool";
    {
        std::FILE* f = std::fopen(tool.c_str(), "w");
        std::fputs("#!/bin/sh\necho probe\n", f);
        // Closed before the run, because Linux refuses to execute a file that is still open for
        // writing.
        std::fclose(f);
    }
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    ProcessRequest request;
    request.program = "tesk-probe-tool";
    request.environment = Environment::inherit();
    // The folder is added to the request's PATH alone. The test process keeps its own, so a search
    // there would not find the tool.
    request.environment.set("PATH", dir.path().string() + ":/usr/bin:/bin");
    auto out = run_process(request);
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->stdout_bytes, "probe\n");
}

TEST(Process, ConcurrentStartsLeakNoPipeIntoAnotherChild) {
    // Every child lists its own open descriptors while other threads are creating pipes for their
    // children: it must hold exactly two pipes, its own standard output and error.
    std::vector<std::thread> threads;
    std::atomic<int> leaks{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&leaks] {
            for (int i = 0; i < 25; ++i) {
                // exec replaces the shell with ls, so /proc/self/fd describes the very process
                // that was started.
                auto out = run_process(shell("exec ls -l /proc/self/fd"));
                // A failed ASSERT returns from this lambda alone: it ends one thread's loop, and
                // the others carry on and are still joined.
                ASSERT_TRUE(out) << out.error();
                int pipes = 0;
                for (std::size_t at = out->stdout_bytes.find("pipe:"); at != std::string::npos;
                     at = out->stdout_bytes.find("pipe:", at + 1)) {
                    ++pipes;
                }
                if (pipes != 2) ++leaks;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(leaks.load(), 0);
}

TEST(Process, SpawnedProcessCanBeWaitedForWithATimeout) {
    auto started = spawn_process(shell("sleep 5"));
    ASSERT_TRUE(started) << started.error();
    auto early = wait_process(*started, 50);
    // Two layers: the outer result says whether waiting worked, the inner optional holds the
    // status and is empty when the time ran out. Here 50 ms pass while the child sleeps for 5 s.
    ASSERT_TRUE(early);
    EXPECT_FALSE(early->has_value());
    kill_process(*started);

    auto quick = spawn_process(shell("exit 3"));
    ASSERT_TRUE(quick);
    auto done = wait_process(*quick, 5000);
    ASSERT_TRUE(done && done->has_value());
    EXPECT_EQ(**done, 3u);
}

}  // namespace
}  // namespace tesk::platform
