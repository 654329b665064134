/*
 * Answers package questions through kernel32 functions looked up at run time, and starts hidden
 * processes with an adjusted environment. Package texts are fetched by asking for the length first
 * and the text second; the identity query needs only the first step. The feed calls fail with a
 * fixed message. The runtime object holds no state, but a successful initialise must be paired
 * with uninitialise on the same thread.
 */
#include "platform/package/package_runtime.hpp"

#include <windows.h>
#include <roapi.h>

#include <fmt/format.h>

#include "platform/process/environment.hpp"
#include "platform/process/windows/command_line.hpp"
#include "platform/windows/system_error.hpp"
#include "platform/windows/unique_handle.hpp"
#include "platform/windows/wide_text.hpp"

namespace tesk::platform {
namespace {

constexpr LONG kNoPackage = 15700;  // APPMODEL_ERROR_NO_PACKAGE

// The package functions of kernel32 (Windows 8 and later); mingw's headers do not declare them.
using CurrentPackageText = LONG(WINAPI*)(UINT32* length, PWSTR text);

// Looking the function up by name lets the program start on a system that lacks it; callers must
// handle nullptr. The module handle is borrowed and must not be freed.
CurrentPackageText package_function(const char* name) {
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) return nullptr;
    return reinterpret_cast<CurrentPackageText>(reinterpret_cast<void*>(::GetProcAddress(kernel, name)));
}

// The text one of those functions gives for the current package.
Result<std::string> current_package_text(const char* function_name) {
    const auto function = package_function(function_name);
    if (function == nullptr) return fail(windows::error_text(ERROR_PROC_NOT_FOUND));
    UINT32 length = 0;
    LONG result = function(&length, nullptr);
    // With no buffer given, this error is the expected answer and sets `length`. Other results,
    // including that of a process without a package, become the error text.
    if (result != ERROR_INSUFFICIENT_BUFFER) return fail(windows::error_text(static_cast<std::uint32_t>(result)));
    std::wstring text(length, L'\0');
    result = function(&length, text.data());
    if (result != ERROR_SUCCESS) return fail(windows::error_text(static_cast<std::uint32_t>(result)));
    // The length counts the terminating NUL: a text of 7 characters reports 8 and is cut back to
    // 7.
    text.resize(length > 0 ? length - 1 : 0);
    return windows::narrow(text);
}

// What mingw-w64 lacks: the Windows Runtime's package interfaces (Windows.ApplicationModel), so
// the App Installer feed cannot be asked from this build.
constexpr const char* kNoPackageInterfaces = "The Windows Runtime package interfaces are not available in this build";

class WindowsPackageRuntime final : public PackageRuntime {
public:
    Result<bool> query_package_identity() override {
        const auto function = package_function("GetCurrentPackageFullName");
        // Without the function (before Windows 8) nothing can be packaged.
        if (function == nullptr) return false;
        UINT32 length = 0;
        const LONG result = function(&length, nullptr);
        if (result == kNoPackage) return false;
        // Too small a buffer means there is a full name to copy, which proves an identity without
        // fetching it.
        if (result == ERROR_INSUFFICIENT_BUFFER) return length != 0;
        return fail(fmt::format("Could not query Windows package identity: {}", result));
    }

    Result<void> initialise() override {
        const HRESULT result = ::RoInitialize(RO_INIT_MULTITHREADED);
        // FAILED lets S_FALSE through, which means the thread was already initialised in this
        // mode; that success also needs its own uninitialise. A thread already in a
        // single-threaded apartment gets an error.
        if (FAILED(result)) return fail(windows::error_text(static_cast<std::uint32_t>(result)));
        return {};
    }

    void uninitialise() override { ::RoUninitialize(); }

    Result<std::string> package_name() override {
        // The full name is "{name}_{version}_{architecture}_{resource}_{publisher id}".
        auto full = current_package_text("GetCurrentPackageFullName");
        if (!full) return full;
        return full->substr(0, full->find('_'));
    }

    Result<std::string> package_family_name() override { return current_package_text("GetCurrentPackageFamilyName"); }

    Result<std::optional<std::string>> app_installer_uri() override { return fail(kNoPackageInterfaces); }

    Result<FeedAvailability> check_update_availability() override { return fail(kNoPackageInterfaces); }

    Result<std::filesystem::path> system_directory() override {
        std::wstring buffer(32768, L'\0');
        const UINT length = ::GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
        if (length == 0) return fail(windows::last_error_text());
        // On success the length leaves out the terminating NUL, so nothing more is subtracted
        // here.
        buffer.resize(length);
        return std::filesystem::path(buffer);
    }

    Result<void> start_hidden(const HiddenCommand& command) override {
        // The command line repeats the program as its first argument, as programs expect, and the
        // quotes keep a path with spaces in one piece. A Windows file name cannot contain a quote,
        // so plain quoting is enough for it, while the arguments go through quote_argument.
        std::wstring line = L"\"" + command.program.native() + L"\"";
        for (const auto& argument : command.arguments) {
            line += L' ';
            line += windows::quote_argument(windows::widen(argument));
        }
        // The inherited environment with the command's variables added or replaced.
        auto environment = Environment::inherit();
        for (const auto& [name, value] : command.environment) environment.set(name, value);
        // Kept in a local variable because the pointer passed to CreateProcessW must stay valid
        // during the call.
        std::wstring block = windows::environment_block(environment);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // Without this flag the system ignores wShowWindow.
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
        PROCESS_INFORMATION info{};
        // The program is also passed on its own, so the system does not have to find it by
        // splitting the line. The line must be writable, since CreateProcessW may modify it. The
        // Unicode flag is needed because the block is wide text. The child inherits no handles and
        // starts in this process's current folder.
        const BOOL created = ::CreateProcessW(command.program.c_str(), line.data(), nullptr, nullptr, FALSE,
                                              command.creation_flags | CREATE_UNICODE_ENVIRONMENT, block.data(),
                                              nullptr, &startup, &info);
        if (!created) return fail(windows::last_error_text());
        // Not waited for: the handles are released at once.
        ::CloseHandle(info.hThread);
        ::CloseHandle(info.hProcess);
        return {};
    }

};

}  // namespace

std::shared_ptr<PackageRuntime> system_package_runtime() {
    static const auto runtime = std::make_shared<WindowsPackageRuntime>();
    return runtime;
}

}  // namespace tesk::platform
