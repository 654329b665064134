#pragma once
// Running the built program on a test's X server and waiting for what it does there.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "main/program_paths.hpp"
#include "platform/process/process.hpp"

namespace tesk::testing {

// In sanitizer builds the GL driver leaves allocations at exit that cannot be attributed once it
// has unloaded itself; the tests that run the program on a display are about what it does and how
// it ends, and the program's own leaks are checked in process by the headless tests.
inline void skip_leak_check(platform::Environment& environment) {
    std::string asan = "detect_leaks=0";
    if (const std::string* given = environment.get("ASAN_OPTIONS")) asan = *given + ":" + asan;
    environment.set("ASAN_OPTIONS", asan);
}

enum class LeakCheck { kSkip, kKeep };

// Starts a program built beside the tests, without the leak check unless asked to keep it.
inline Result<platform::SpawnedProcess> spawn_built_program(const char* name, std::vector<std::string> arguments,
                                                            platform::Environment environment,
                                                            LeakCheck leaks = LeakCheck::kSkip) {
    if (leaks == LeakCheck::kSkip) skip_leak_check(environment);
    platform::ProcessRequest request;
    request.program = built_program(name).string();
    request.arguments = std::move(arguments);
    request.environment = std::move(environment);
    return platform::spawn_process(request);
}

// Polls for a condition for at most `limit`; this bounds a wait that would otherwise be endless,
// it measures nothing.
template <class Condition>
bool eventually(Condition condition, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

}  // namespace tesk::testing
