// tesk-startup-check: starts the `tesk` (`tesk.exe` on Windows) beside this program in its start-up check mode and turns
// the outcome into its own exit code. It prints nothing; every failure is exit code 1.

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "domain/text/path_text.hpp"
#include "platform/process/environment.hpp"
#include "platform/process/own_program.hpp"
#include "platform/process/process.hpp"

namespace {

constexpr auto kDeadline = std::chrono::seconds(20);
constexpr auto kPollInterval = std::chrono::milliseconds(50);

#ifdef _WIN32
constexpr const char* kProgram = "tesk.exe";
#else
constexpr const char* kProgram = "tesk";
#endif

int run() {
    const auto self = tesk::platform::own_executable();
    if (self.empty()) return 1;
    const auto folder = self.parent_path();
    if (folder.empty()) return 1;

    tesk::platform::ProcessRequest request;
    request.program = tesk::domain::path_to_utf8(folder / kProgram);  // a path with a separator: no search path
    request.arguments = {"--startup-check"};
    request.environment = tesk::platform::Environment::inherit();
    request.working_directory = folder;
    auto child = tesk::platform::spawn_process_inheriting(request);
    if (!child) return 1;

    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (true) {
        auto status = tesk::platform::wait_process(*child, 0);
        if (!status) return 1;
        if (*status) return **status == 0 ? 0 : 1;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(kPollInterval);
    }
    tesk::platform::kill_process(*child);
    return 1;
}

}  // namespace

int main(int argc, char** /*argv*/) {
    if (argc != 1) return 1;
    return run();
}
