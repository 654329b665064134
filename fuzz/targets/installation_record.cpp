// The installation record the installer leaves (on this system one small file per value in a
// folder under the configuration folder). The folder is XDG_CONFIG_HOME's, else HOME's .config,
// each only when set to an absolute path, and none without either. A record read back gives each
// value exactly the bytes written, and no value for a missing file, a folder in its place or a file
// beyond the limit; no folder is no record. The input is a byte of environment and folder settings,
// a byte of file settings, then NUL-separated the location, the version, and the two variables.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/installation/installation_record.hpp"
#include "support/check.hpp"
#include "support/plain_text.hpp"
#include "support/scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;
namespace platform = tesk::platform;

platform::EnvLookup lookup(std::optional<std::string> xdg, std::optional<std::string> home) {
    return [xdg, home](std::string_view name) -> std::optional<std::string> {
        if (name == "XDG_CONFIG_HOME") return xdg;
        if (name == "HOME") return home;
        return std::nullopt;
    };
}

// Writes one value as the settings say; what the reader must then give.
std::optional<std::string> place(const fs::path& file, std::string value, unsigned settings) {
    switch (settings & 3) {
        case 0: return std::nullopt;
        case 2: fs::create_directory(file); return std::nullopt;
        case 3: value.resize(platform::kInstallationValueLimit + ((settings >> 2) & 1), 'v'); break;
        default: break;
    }
    std::ofstream(file, std::ios::binary).write(value.data(), static_cast<std::streamsize>(value.size()));
    if (value.size() > platform::kInstallationValueLimit) return std::nullopt;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const unsigned env_settings = data[0];
    const unsigned file_settings = data[1];
    auto fields = tesk::fuzz::plain_split(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2), '\0');
    fields.resize(4);

    // The folder from the variables, each absent, empty or as given.
    const auto variable = [&](unsigned bits, const std::string& text) -> std::optional<std::string> {
        if ((bits & 3) == 0) return std::nullopt;
        if ((bits & 3) == 1) return std::string();
        return text;
    };
    const auto xdg = variable(env_settings >> 1, fields[2]);
    const auto home = variable(env_settings >> 3, fields[3]);
    std::optional<fs::path> expected;
    if (xdg && !xdg->empty() && xdg->front() == '/') {
        expected = fs::path(*xdg) / "Tesk" / "Tesk.Win32_is1";
    } else if (home && !home->empty() && home->front() == '/') {
        expected = fs::path(*home) / ".config" / "Tesk" / "Tesk.Win32_is1";
    }
    FUZZ_CHECK(platform::installation_record_folder(lookup(xdg, home)) == expected);

    // A record written under a real configuration folder and read back.
    const tesk::fuzz::ScratchFolder scratch_folder("tesk-fuzz-record-");
    const fs::path& scratch = scratch_folder.path();
    const fs::path config = scratch / "config";
    const fs::path folder = config / "Tesk" / "Tesk.Win32_is1";
    const auto env = (env_settings & 0x20) != 0 ? lookup(std::nullopt, scratch.string())
                                                : lookup(config.string(), std::string("relative"));
    const fs::path used = (env_settings & 0x20) != 0 ? scratch / ".config" / "Tesk" / "Tesk.Win32_is1" : folder;
    if ((env_settings & 1) == 0) {
        FUZZ_CHECK(!platform::read_installation_record(env).has_value());
        return 0;
    }
    fs::create_directories(used);
    const auto location = place(used / "InstallLocation", fields[0], file_settings);
    const auto version = place(used / "DisplayVersion", fields[1], file_settings >> 3);
    const auto record = platform::read_installation_record(env);
    FUZZ_CHECK(record.has_value());
    FUZZ_CHECK(record->install_location == location);
    FUZZ_CHECK(record->display_version == version);
    return 0;
}
