#include "platform/process/process.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <string>
#include <thread>

#include "support/output_stream_reading.hpp"
#include "support/temp_dir.hpp"

namespace tesk::platform {
namespace {

ProcessRequest shell(const std::string& script, const std::vector<std::string>& extra = {}) {
    ProcessRequest request;
    request.program = "sh";
    request.arguments = {"-c", script, "sh"};
    request.arguments.insert(request.arguments.end(), extra.begin(), extra.end());
    request.environment = Environment::inherit();
    return request;
}

struct Streamed {
    Result<StreamedProcessOutput> run;
    std::string out;
    bool empty_chunk = false;
};

Streamed run_streaming(const ProcessRequest& request) {
    Streamed s{fail("not run"), {}, false};
    s.run = run_process_streaming(request, [&s](std::string_view chunk) {
        if (chunk.empty()) s.empty_chunk = true;
        s.out.append(chunk);
    });
    return s;
}

// The streamed run is the whole run with standard output delivered in pieces: the same bytes in
// the same order, the same standard error, exit status and errors.
TEST(ProcessStreaming, SameResultAsTheWholeRun) {
    const char* const scripts[] = {
        "printf 'out'; printf 'err' >&2; exit 7",
        "exit 0",
        "kill -TERM $$",
        "cat; echo done",
        // Far more than a pipe holds on both, standard error first: neither pipe may stall the other.
        "head -c 4194304 /dev/zero | tr '\\0' e >&2; head -c 3000001 /dev/zero | tr '\\0' o",
    };
    for (const char* script : scripts) {
        const auto request = shell(script);
        const auto whole = run_process(request);
        const auto streamed = run_streaming(request);
        ASSERT_TRUE(whole) << whole.error();
        ASSERT_TRUE(streamed.run) << streamed.run.error();
        EXPECT_EQ(streamed.run->status, whole->status) << script;
        EXPECT_FALSE(streamed.empty_chunk) << script;
        EXPECT_TRUE(streamed.run->stderr_bytes == whole->stderr_bytes) << script;
        EXPECT_TRUE(streamed.out == whole->stdout_bytes) << script;
    }
}

TEST(ProcessStreaming, EveryByteInOrder) {
    testing::TempDir dir("stream-bytes");
    std::string content(3 * (1 << 20) + 12345, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 131 + i / 7919) & 0xFF);
    const auto path = dir.path() / "data.bin";
    std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    const auto streamed = run_streaming(shell("cat \"$1\"; cat \"$1\" >&2", {path.string()}));
    ASSERT_TRUE(streamed.run) << streamed.run.error();
    EXPECT_TRUE(streamed.out == content);
    EXPECT_TRUE(streamed.run->stderr_bytes == content);
}

// Output reaches the sink while the program still runs: the child waits for a sign that its first
// line arrived before it prints the second (and gives up after a while, printing "late").
TEST(ProcessStreaming, ChunksArriveBeforeTheProgramEnds) {
    testing::TempDir dir("stream-live");
    const auto flag = dir.path() / "seen";
    std::string out;
    const auto run = run_process_streaming(
        shell("echo first; i=0; while [ ! -e \"$1\" ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done;"
              " if [ -e \"$1\" ]; then echo second; else echo late; fi",
              {flag.string()}),
        [&](std::string_view chunk) {
            out.append(chunk);
            if (out.find("first\n") != std::string::npos) std::ofstream(flag).put('x');
        });
    ASSERT_TRUE(run) << run.error();
    EXPECT_EQ(out, "first\nsecond\n");
}

TEST(ProcessStreaming, MissingProgramGivesTheOperatingSystemText) {
    ProcessRequest request;
    request.program = "tesk-no-such-program";
    request.environment = Environment::inherit();
    bool called = false;
    const auto run = run_process_streaming(request, [&](std::string_view) { called = true; });
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error(), "No such file or directory");
    EXPECT_FALSE(called);
}

// Read as the caller asks, the output stream gives what the whole run gives.
TEST(OutputStream, ReadToItsEndGivesTheWholeRun) {
    const char* const scripts[] = {
        "printf 'out'; printf 'err' >&2; exit 7",
        "exit 0",
        "kill -TERM $$",
        // Standard error fills its pipe long before standard output is read: it must not stall.
        "head -c 4194304 /dev/zero | tr '\\0' e >&2; head -c 3000001 /dev/zero | tr '\\0' o",
    };
    for (const char* script : scripts) {
        const auto request = shell(script);
        const auto whole = run_process(request);
        ASSERT_TRUE(whole) << whole.error();
        auto stream = start_output_stream(request);
        ASSERT_TRUE(stream) << stream.error();
        const auto out = tesk::testing::read_stream_to_end(**stream);
        ASSERT_TRUE(out) << out.error();
        // Reading on after the end stays at the end.
        EXPECT_TRUE((*stream)->read().value_or("x").empty()) << script;
        const auto finished = (*stream)->finish();
        ASSERT_TRUE(finished) << finished.error();
        EXPECT_EQ(finished->status, whole->status) << script;
        EXPECT_TRUE(finished->stderr_bytes == whole->stderr_bytes) << script;
        EXPECT_TRUE(*out == whole->stdout_bytes) << script;
    }
}

bool process_gone(long pid) {
    // Gone, or a zombie of its new parent that has not reaped it yet.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return true;
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// A stream dropped before its end ends the program and what it started, while they wait on the
// full pipe or on anything else.
TEST(OutputStream, DroppedBeforeItsEndEndsTheProgramAndItsChildren) {
    auto stream = start_output_stream(shell("sleep 60 & echo $$ $!; head -c 10000000 /dev/zero; wait"));
    ASSERT_TRUE(stream) << stream.error();
    std::string first;
    while (first.find('\n') == std::string::npos) {
        auto bytes = (*stream)->read();
        ASSERT_TRUE(bytes) << bytes.error();
        ASSERT_FALSE(bytes->empty());
        first.append(*bytes);
    }
    const long shell_pid = std::stol(first);
    const long child_pid = std::stol(first.substr(first.find(' ') + 1));
    EXPECT_EQ(static_cast<long>((*stream)->process_id()), shell_pid);
    EXPECT_FALSE(process_gone(shell_pid));
    stream->reset();
    EXPECT_TRUE(process_gone(shell_pid));
    for (int i = 0; i < 200 && !process_gone(child_pid); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(process_gone(child_pid));
}

}  // namespace
}  // namespace tesk::platform
