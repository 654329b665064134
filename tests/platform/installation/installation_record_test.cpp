/*
 * Checks where the installation record is looked up and how its values are read from disk. A
 * record is a folder under the configuration folder, and each value is one file in it. The tests
 * pass their own lookup function in place of the process environment, so they work in temporary
 * folders and leave the real settings alone. The first test covers locations and contents, the
 * second which kinds of file count as a value.
 */
#include "platform/installation/installation_record.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <vector>

#include "support/temp_dir.hpp"

namespace tesk::platform {
namespace {

namespace fs = std::filesystem;

TEST(InstallationRecord, ValuesAreTheFilesBytesUnderTheConfigurationFolder) {
    testing::TempDir dir("record");
    auto env = [&](std::string_view name) -> std::optional<std::string> {
        if (name == "XDG_CONFIG_HOME") return dir.path().string();
        return std::nullopt;
    };
    // This has to run before the folder is created below, because it covers the case where nothing
    // exists yet.
    EXPECT_FALSE(read_installation_record(env)) << "no record at all";
    const fs::path folder = dir.path() / "Tesk" / "Tesk.Win32_is1";
    EXPECT_EQ(installation_record_folder(env), folder);
    fs::create_directories(folder);
    // Only one of the values is written: the record is still returned, and the absent
    // InstallLocation leaves its own field empty.
    std::ofstream(folder / "DisplayVersion") << "0.2.13\n";
    auto record = read_installation_record(env);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->display_version, "0.2.13\n") << "kept byte for byte";
    EXPECT_FALSE(record->install_location);

    // A relative XDG_CONFIG_HOME is passed over, as the XDG base directory rules require, so the
    // path is built from HOME plus .config.
    auto home_only = [&](std::string_view name) -> std::optional<std::string> {
        if (name == "HOME") return "/home/someone";
        if (name == "XDG_CONFIG_HOME") return "relative";
        return std::nullopt;
    };
    EXPECT_EQ(installation_record_folder(home_only), fs::path("/home/someone/.config/Tesk/Tesk.Win32_is1"));
    auto nothing = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
    EXPECT_FALSE(installation_record_folder(nothing));
    EXPECT_TRUE(running_executable().has_value());
}

// A value that is not a small regular file is no value: it must neither block the start (a FIFO
// without a writer) nor make it read without end (a link to /dev/zero).
TEST(InstallationRecord, OnlySmallRegularFilesAreValues) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        bool present;
    };
    // The limit is inclusive: a file of exactly kInstallationValueLimit bytes is a value, one byte
    // more is not. Links are judged by what they lead to, so one to a device fails while one to a
    // regular file passes.
    const std::vector<Case> cases = {
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, false},
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, false},
        {"one byte over the limit",
         [](const fs::path& p) { std::ofstream(p, std::ios::binary) << std::string(kInstallationValueLimit + 1, 'x'); }, false},
        {"exactly the limit",
         [](const fs::path& p) { std::ofstream(p, std::ios::binary) << std::string(kInstallationValueLimit, 'x'); }, true},
        {"link to a regular file",
         [](const fs::path& p) {
             std::ofstream(p.string() + ".target") << "0.2.13";
             fs::create_symlink(p.string() + ".target", p);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, since all of them create the same DisplayVersion entry.
        testing::TempDir dir("record-kind");
        auto env = [&](std::string_view name) -> std::optional<std::string> {
            if (name == "XDG_CONFIG_HOME") return dir.path().string();
            return std::nullopt;
        };
        const fs::path folder = dir.path() / "Tesk" / "Tesk.Win32_is1";
        fs::create_directories(folder);
        // A good value beside the one under test shows that a rejected file drops only its own
        // field and leaves the rest of the record readable.
        std::ofstream(folder / "InstallLocation") << "/opt/tesk";
        c.make(folder / "DisplayVersion");
        auto record = read_installation_record(env);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->display_version.has_value(), c.present);
        EXPECT_EQ(record->install_location, "/opt/tesk");
    }
}

}  // namespace
}  // namespace tesk::platform
