#include "platform/installation/installation_record.hpp"

#include <system_error>

#include "platform/files/bounded_read.hpp"

namespace tesk::platform {
namespace {

std::optional<std::filesystem::path> absolute_value(const EnvLookup& env, std::string_view name) {
    auto value = env(name);
    if (!value || value->empty()) return std::nullopt;
    std::filesystem::path path(*value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

// Anyone who can write the configuration folder can put a device, a FIFO or a huge file there; the
// start must neither block on it nor grow with it, so only a small regular file counts.
std::optional<std::string> read_value(const std::filesystem::path& file) {
    auto read = read_file_bounded(file, kInstallationValueLimit + 1);
    if (!read || read->kind != BoundedRead::Kind::kRead || read->bytes.size() > kInstallationValueLimit) {
        return std::nullopt;
    }
    return std::move(read->bytes);
}

}  // namespace

std::optional<std::filesystem::path> installation_record_folder(const EnvLookup& env) {
    auto base = absolute_value(env, "XDG_CONFIG_HOME");
    if (!base) {
        auto home = absolute_value(env, "HOME");
        if (!home) return std::nullopt;
        // With XDG_CONFIG_HOME set to the relative `conf` and HOME to /home/me, the base is
        // /home/me/.config.
        base = *home / ".config";
    }
    return *base / "Tesk" / "Tesk.Win32_is1";
}

std::optional<InstallationRecord> read_installation_record(const EnvLookup& env) {
    const auto folder = installation_record_folder(env);
    std::error_code error;
    // The error_code overload turns a failed lookup into false instead of an exception.
    if (!folder || !std::filesystem::is_directory(*folder, error)) return std::nullopt;
    return InstallationRecord{read_value(*folder / "InstallLocation"), read_value(*folder / "DisplayVersion")};
}

std::optional<std::filesystem::path> running_executable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return path;
}

}  // namespace tesk::platform
