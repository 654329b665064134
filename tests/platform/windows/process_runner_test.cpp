/*
 * Starts a real helper program through the process functions and compares what comes back with
 * values worked out in the test. The helper's first argument picks what it does: echo its
 * arguments, print a variable, exit with a code, flood its pipes or sleep. A run that could not
 * start gives a result without a value and with an error text, while a program that ran gives its
 * exit code in the status, even when that code is not zero. Requests begin with the inherited
 * environment, and a test changes only the copy held in its request.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/process.hpp"
#include "platform/process/windows/command_line.hpp"
#include "stand_in.hpp"
#include "support/output_stream_reading.hpp"
#include "support/temp_dir.hpp"

namespace tesk::platform {
namespace {

using testing::stand_in;

// What the stand-in prints for "args": each argument as "<length>:<text>" on its own line.
std::string echoed(const std::vector<std::string>& arguments) {
    std::string text;
    // The length counts bytes, not characters, so "Grüße" gives "7:Grüße" in UTF-8. An empty
    // argument still leaves a line, "0:", and so cannot vanish unnoticed.
    for (const auto& argument : arguments) text += std::to_string(argument.size()) + ":" + argument + "\n";
    return text;
}

// Windows passes a program one command line, which the program splits into arguments again. Each
// group holds text that could be split, joined or changed on that way: blanks, empty arguments,
// quotes, backslashes before quotes, characters a command shell would act on, and text outside
// ASCII.
TEST(WindowsProcess, ArgumentsArriveExactlyAsGiven) {
    const std::vector<std::vector<std::string>> cases = {
        {"plain"},
        {"with blank", "two  blanks", "\ttab"},
        {"", "empty before and after", ""},
        {"say \"hi\"", "\"", "\"\""},
        {"C:\\folder\\", "trailing\\\\", "back\\\"slash", "\\\\server\\share"},
        {"a&b|c>d<e^f", "%PATH%", "$(echo x)", "*"},
        {"Grüße", "тема", "日本語", "emoji \xF0\x9F\x98\x80"},
    };
    for (const auto& arguments : cases) {
        std::vector<std::string> with_command{"args"};
        // "args" only selects the echo and is not echoed itself, so the expected text is built
        // from the case alone.
        with_command.insert(with_command.end(), arguments.begin(), arguments.end());
        auto out = run_process(stand_in(with_command));
        ASSERT_TRUE(out) << out.error();
        EXPECT_EQ(out->status, 0u);
        EXPECT_EQ(out->stdout_bytes, echoed(arguments)) << arguments.front();
    }
}

TEST(WindowsProcess, QuotingFollowsTheRuntimeRules) {
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"plain", L"plain"},
        {L"", L"\"\""},
        {L"a b", L"\"a b\""},
        {L"a\"b", L"\"a\\\"b\""},
        {L"a\\b", L"a\\b"},
        {L"a b\\", L"\"a b\\\\\""},
        {L"a\\\"b", L"\"a\\\\\\\"b\""},
    };
    for (const auto& [argument, quoted] : cases) EXPECT_EQ(windows::quote_argument(argument), quoted);
}

TEST(WindowsProcess, EnvironmentIsTheOneTheCallerBuilt) {
    // One request serves all three runs, so each step starts from the variables the step before
    // left behind.
    auto request = stand_in({"env", "TESK_PROBE"});
    request.environment.set("TESK_PROBE", "wert ü");
    auto out = run_process(request);
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->stdout_bytes, "wert ü");

    // Names are one variable whatever their case, as Windows has them.
    request.environment.set("tesk_probe", "replaced");
    out = run_process(request);
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->stdout_bytes, "replaced");

    // The last value was set under the lower-case name. Removing the upper-case one must take it
    // away, or the run would still print "replaced".
    request.environment.remove("TESK_PROBE");
    out = run_process(request);
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->stdout_bytes, "<unset>");
}

// An exit code has 32 unsigned bits. Cut to a byte, 256 would read as 0, and the last value is
// above 2147483647, the largest a signed 32-bit integer holds.
TEST(WindowsProcess, ExitCodesArriveWhole) {
    for (const std::uint32_t code : {0u, 1u, 7u, 255u, 256u, 3221225477u}) {
        auto out = run_process(stand_in({"exit", std::to_string(code)}));
        ASSERT_TRUE(out) << out.error();
        EXPECT_EQ(out->status, code);
    }
}

TEST(WindowsProcess, LargeOutputOnBothPipesAtOnce) {
    // 4 MiB on standard error before anything on standard output: reading one pipe to its end
    // first would leave the program blocked on the other.
    auto out = run_process(stand_in({"flood", "3000000", "4194304"}));
    ASSERT_TRUE(out) << out.error();
    // The first number given to "flood" is the byte count for standard output, the second the one
    // for standard error. Whole contents are compared, so mixed-up pipes show as well as lost
    // bytes.
    EXPECT_EQ(out->stderr_bytes, std::string(4194304, 'e'));
    EXPECT_EQ(out->stdout_bytes, std::string(3000000, 'o'));

    std::size_t streamed = 0;
    bool only_o = true;
    auto streamed_out = run_process_streaming(stand_in({"flood", "2000000", "1000000"}), [&](std::string_view chunk) {
        // Chunk sizes are not fixed, so the callback adds them up. Once a foreign byte is seen,
        // only_o stays false. Standard error does not pass through here; it is collected in the
        // result.
        streamed += chunk.size();
        only_o = only_o && chunk.find_first_not_of('o') == std::string_view::npos;
    });
    ASSERT_TRUE(streamed_out) << streamed_out.error();
    EXPECT_EQ(streamed, 2000000u);
    EXPECT_TRUE(only_o);
    EXPECT_EQ(streamed_out->stderr_bytes.size(), 1000000u);
}

// A stream read to its end gives what the whole run gives; one dropped early ends its program,
// which meanwhile waits on the full pipe.
TEST(WindowsProcess, OutputStreamsReadAsAskedAndEndWhenDropped) {
    auto stream = start_output_stream(stand_in({"flood", "3000000", "4194304"}));
    ASSERT_TRUE(stream) << stream.error();
    const auto out = tesk::testing::read_stream_to_end(**stream);
    ASSERT_TRUE(out) << out.error();
    // The exit status and standard error come from finish, called once the output has been read to
    // its end.
    auto finished = (*stream)->finish();
    ASSERT_TRUE(finished) << finished.error();
    EXPECT_EQ(finished->status, 0u);
    EXPECT_EQ(finished->stderr_bytes, std::string(4194304, 'e'));
    EXPECT_EQ(*out, std::string(3000000, 'o'));

    // Far more output than a pipe holds, so the program is still writing when the first chunk has
    // been read.
    auto dropped = start_output_stream(stand_in({"flood", "500000000", "0"}));
    ASSERT_TRUE(dropped) << dropped.error();
    auto first = (*dropped)->read();
    ASSERT_TRUE(first && !first->empty());
    // The test opens its own handle before the drop. It stays valid after the process has ended,
    // when the id alone could no longer be relied on.
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>((*dropped)->process_id()));
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(::WaitForSingleObject(process, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    dropped->reset();
    // A wait of zero only asks for the present state, so the reset must have waited until the
    // process was gone, not merely asked it to end.
    EXPECT_EQ(::WaitForSingleObject(process, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    ::CloseHandle(process);
}

TEST(WindowsProcess, RunsInTheWorkingFolderGiven) {
    tesk::testing::TempDir folder("cwd ü");
    auto request = stand_in({"cwd"});
    request.working_directory = folder.path();
    auto out = run_process(request);
    ASSERT_TRUE(out) << out.error();
    // The same folder can be spelled in more than one way, so the two paths are compared by what
    // they name.
    EXPECT_EQ(std::filesystem::equivalent(domain::path_from_utf8(out->stdout_bytes), folder.path()), true)
        << out->stdout_bytes;
}

TEST(WindowsProcess, BareNamesAreFoundOnThePathOfTheRequest) {
    auto request = stand_in({"exit", "4"});
    request.program = "tesk-process-stand-in";
    // Only the request's PATH leads to the helper's folder by this name, which also comes without
    // ".exe".
    request.environment.set("PATH", domain::path_to_utf8(testing::stand_in_path().parent_path()));
    auto out = run_process(request);
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->status, 4u);

    // A folder that does not exist and an empty entry come first; the search must pass over both
    // and go on.
    const auto found = find_on_path("tesk-process-stand-in", "C:\\nowhere;;" + domain::path_to_utf8(testing::stand_in_path().parent_path()));
    ASSERT_TRUE(found);
    EXPECT_TRUE(std::filesystem::equivalent(*found, testing::stand_in_path()));
    // The current folder is never searched, and only programs proper count.
    EXPECT_FALSE(find_on_path("tesk-process-stand-in", ""));
}

TEST(WindowsProcess, ScriptsAreNotProgramsToStart) {
    tesk::testing::TempDir folder("scripts");
    { std::ofstream(folder.path() / "tool.cmd") << "@echo hi\r\n"; }
    EXPECT_FALSE(find_on_path("tool", domain::path_to_utf8(folder.path())));
    // Giving the extension in full does not help either, although the file exists.
    EXPECT_FALSE(find_on_path("tool.cmd", domain::path_to_utf8(folder.path())));
}

TEST(WindowsProcess, AMissingProgramGivesTheSystemText) {
    ProcessRequest request;
    request.program = "tesk-no-such-program";
    request.environment = Environment::inherit();
    auto out = run_process(request);
    ASSERT_FALSE(out);
    EXPECT_FALSE(out.error().empty());

    // A full path takes no search, so here the start itself has to fail.
    request.program = "C:\\nowhere\\tesk-no-such-program.exe";
    EXPECT_FALSE(run_process(request));
}

TEST(WindowsProcess, NulCharactersAreRefusedRatherThanCut) {
    // The explicit length keeps the NUL and the "b" after it; built from the literal alone, the
    // string would end at "a".
    auto request = stand_in({std::string("a\0b", 3)});
    auto out = run_process(request);
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error(), "An argument contains a NUL character");

    request = stand_in({"env", "X"});
    request.environment.set("X", std::string("a\0b", 3));
    out = run_process(request);
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error(), "An environment variable contains a NUL character");
}

TEST(WindowsProcess, SpawnedProgramsAreWaitedForAndEnded) {
    auto quick = spawn_process(stand_in({"exit", "9"}));
    ASSERT_TRUE(quick) << quick.error();
    auto ended = wait_process(*quick, -1);
    ASSERT_TRUE(ended) << ended.error();
    // The outer result tells whether the wait worked, the inner optional whether the program has
    // ended. A missing code becomes 0 and fails against 9.
    EXPECT_EQ(ended->value_or(0), 9u);

    auto slow = spawn_process(stand_in({"sleep", "60000"}));
    ASSERT_TRUE(slow) << slow.error();
    auto still = wait_process(*slow, 50);
    ASSERT_TRUE(still) << still.error();
    EXPECT_FALSE(still->has_value());
    terminate_process(*slow, 100);
    // Ended and forgotten: waiting again is an error, not a hang.
    EXPECT_FALSE(wait_process(*slow, 0));
}

// Quitting stops every later start, so it runs in a process of its own (a death test).
void end_runs_at_quit() {
    // Both begin as failures, so a run that never stores its result cannot pass for a good one.
    Result<ProcessOutput> read = fail(std::string());
    Result<ProcessOutput> write = fail(std::string());
    std::thread reader([&] { read = run_process(stand_in({"sleep", "60000"})); });
    std::thread writer([&] {
        // The guard is made on the writer's own thread and lives through its run, which sets this
        // run apart from the reader's.
        ProcessesFinishAtQuit finish;
        write = run_process(stand_in({"sleep", "1500"}));
    });
    ::Sleep(500);
    const auto start = std::chrono::steady_clock::now();
    end_running_processes(200);
    const auto waited = std::chrono::steady_clock::now() - start;
    reader.join();
    writer.join();
    // The read was ended, the write finished on its own, and nothing starts any more.
    const bool read_ended = read && read->status != 0;
    // The writer sleeps 1500 ms and quitting begins about 500 ms in, so some 1000 ms remain. A
    // wait of at least 500 ms shows that the 200 ms given above did not cut the write short.
    const bool write_finished = write && write->status == 0 && waited >= std::chrono::milliseconds(500);
    auto later = run_process(stand_in({"exit", "0"}));
    const bool refused = !later && later.error() == "The program is quitting";
    // The exit code tells which checks held. If only the write failed to finish, it is 1 + 1 + 0 +
    // 4 = 6; 0 is kept for all three holding.
    std::exit(read_ended && write_finished && refused ? 0 : 1 + read_ended + 2 * write_finished + 4 * refused);
}

TEST(WindowsProcessDeathTest, QuittingEndsTheReadsAndWaitsForTheWrites) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // In the threadsafe style the child runs the test program afresh, so the threads and the
    // quitting state stay out of the other tests.
    EXPECT_EXIT(end_runs_at_quit(), ::testing::ExitedWithCode(0), "");
}

TEST(WindowsProcess, CurrentProcessIdIsTheSystemOne) {
    EXPECT_EQ(current_process_id(), static_cast<std::uint32_t>(::GetCurrentProcessId()));
}

}  // namespace
}  // namespace tesk::platform
