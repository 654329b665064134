/*
 * Builds a hidden PowerShell command and starts it through the package runtime. relaunch_packaged
 * does the checks first and starts the command last, so an earlier failure leaves nothing running.
 * Success means only that the command was started: it then waits for this process, which the
 * caller still has to end.
 */
#include "infrastructure/win32_restart/packaged_relaunch.hpp"

#include <fmt/format.h>

#include "domain/text/path_text.hpp"
#include "infrastructure/updater/app_installer_feed.hpp"

namespace tesk::infrastructure::win32_restart {

std::string_view relaunch_script() {
    // With 'Stop', a Wait-Process that runs into its 30 seconds ends the script, so no second copy
    // starts beside a living one. A process that is already gone leaves $p empty, and the start
    // follows at once.
    return "$ErrorActionPreference='Stop'; $p=Get-Process -Id ([int]$env:TESK_RESTART_PID) -ErrorAction "
           "SilentlyContinue; if ($p) { Wait-Process -InputObject $p -Timeout 30 }; Start-Process -FilePath "
           "$env:TESK_RESTART_EXPLORER -ArgumentList ('shell:AppsFolder\\'+$env:TESK_RESTART_AUMID)";
}

bool is_plain_aumid(std::string_view text) {
    for (const char c : text) {
        // Explicit ranges do not depend on the locale and refuse every non-ASCII byte.
        // "Abc_1!Tesk" passes; "Abc 1!Tesk" fails at the space.
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '!' ||
                           c == '-' || c == '.' || c == '_';
        if (!plain) return false;
    }
    return true;
}

std::string application_user_model_id(std::string_view family_name) { return fmt::format("{}!Tesk", family_name); }

platform::HiddenCommand relaunch_command(const std::filesystem::path& system_folder,
                                         const std::filesystem::path& windows_folder, std::uint32_t pid,
                                         std::string_view aumid) {
    platform::HiddenCommand command;
    // A full path keeps the search path out of the choice of program.
    command.program = system_folder / "WindowsPowerShell/v1.0/powershell.exe";
    command.arguments = {"-NoProfile", "-NonInteractive", "-Command", std::string(relaunch_script())};
    // These names must match the $env: names in relaunch_script; rename them together.
    command.environment = {{"TESK_RESTART_PID", std::to_string(pid)},
                           {"TESK_RESTART_AUMID", std::string(aumid)},
                           {"TESK_RESTART_EXPLORER", domain::path_to_utf8(windows_folder / "explorer.exe")}};
    command.creation_flags = kCreateNoWindow;
    return command;
}

Result<void> relaunch_packaged(platform::PackageRuntime& runtime, std::uint32_t pid) {
    if (auto initialised = runtime.initialise(); !initialised) return std::unexpected(initialised.error());
    // Declared only after initialise succeeded, so uninitialise runs on every later return and not
    // after a failed start.
    struct Uninitialise {
        platform::PackageRuntime& runtime;
        ~Uninitialise() { runtime.uninitialise(); }
    } uninitialise{runtime};

    auto feed = updater::check_app_installer_feed(runtime);
    if (!feed) return std::unexpected(feed.error());
    // The feed check can succeed and still name a reason why updating is unavailable; that stops
    // the relaunch as well.
    if (feed->unavailable_reason) return fail(*feed->unavailable_reason);
    auto family = runtime.package_family_name();
    if (!family) return std::unexpected(family.error());
    const std::string aumid = application_user_model_id(*family);
    // Start-Process does not quote its argument list, so a space in the id would split the
    // argument.
    if (!is_plain_aumid(aumid)) return fail("Invalid installed application identity.");
    auto system_folder = runtime.system_directory();
    if (!system_folder || system_folder->empty() || system_folder->native().size() > 32767) {
        return fail("Could not locate Windows system directory.");
    }
    const std::filesystem::path windows_folder = system_folder->parent_path();
    // From C:\Windows\System32 the parent is C:\Windows. A root folder is its own parent, which
    // the second test catches.
    if (windows_folder.empty() || windows_folder == *system_folder) return fail("Could not locate Windows directory.");
    if (auto started = runtime.start_hidden(relaunch_command(*system_folder, windows_folder, pid, aumid)); !started) {
        return fail(fmt::format("Could not start Windows application relaunch: {}", started.error()));
    }
    return {};
}

}  // namespace tesk::infrastructure::win32_restart
