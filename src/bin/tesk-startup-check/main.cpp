// tesk-startup-check: starts the `tesk` (`tesk.exe` on Windows) beside this program in its start-up check mode and turns
// the outcome into its own exit code. It prints nothing; every failure is exit code 1.

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/process/environment.hpp"
#include "platform/process/process.hpp"

namespace {

constexpr auto kDeadline = std::chrono::seconds(20);
constexpr auto kPollInterval = std::chrono::milliseconds(50);

#ifdef _WIN32
constexpr const char* kProgram = "tesk.exe";

// The full path of this program's executable; empty when it cannot be read.
std::filesystem::path own_executable() {
    std::wstring buffer(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return std::filesystem::path(buffer.substr(0, length));
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}
#else
constexpr const char* kProgram = "tesk";

std::filesystem::path own_executable() {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self;
}
#endif

int run() {
    const auto self = own_executable();
    if (self.empty()) return 1;
    const auto folder = self.parent_path();
    if (folder.empty()) return 1;

    tesk::platform::ProcessRequest request;
    request.program = (folder / kProgram).string();  // a path with a separator: no search path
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
