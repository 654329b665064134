/*
 * Reads the record from plain files: the environment gives a base folder, the record's folder is
 * built beneath it, and each value is the whole content of one file there. A missing folder means
 * no record, while an unreadable file leaves only its own field empty. The running program's path
 * is found separately, through a symbolic link.
 */
#include "platform/installation/installation_record.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

namespace tesk::platform {
namespace {

std::optional<std::filesystem::path> absolute_value(const EnvLookup& env, std::string_view name) {
    auto value = env(name);
    if (!value || value->empty()) return std::nullopt;
    std::filesystem::path path(*value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

std::optional<std::string> read_value(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // An empty file gives an empty string, not nullopt, and a trailing newline stays part of the
    // value.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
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
