/*
 * Reads an installation record from a temporary configuration folder and checks where that folder
 * is looked for. The environment comes from lambdas, so the real variables do not affect the
 * lookups. The one test goes from no record to a folder holding a single value file, and then
 * swaps the lambda to exercise the fallbacks for the location.
 */
#include "platform/installation/installation_record.hpp"

#include <gtest/gtest.h>

#include <fstream>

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
    EXPECT_FALSE(read_installation_record(env)) << "no record at all";
    const fs::path folder = dir.path() / "Tesk" / "Tesk.Win32_is1";
    EXPECT_EQ(installation_record_folder(env), folder);
    fs::create_directories(folder);
    std::ofstream(folder / "DisplayVersion") << "0.2.13\n";
    auto record = read_installation_record(env);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->display_version, "0.2.13\n") << "kept byte for byte";
    // A value whose file is absent leaves its field empty without failing the record.
    EXPECT_FALSE(record->install_location);

    auto home_only = [&](std::string_view name) -> std::optional<std::string> {
        if (name == "HOME") return "/home/someone";
        if (name == "XDG_CONFIG_HOME") return "relative";
        return std::nullopt;
    };
    // The relative XDG_CONFIG_HOME is ignored, so .config under HOME is used.
    EXPECT_EQ(installation_record_folder(home_only), fs::path("/home/someone/.config/Tesk/Tesk.Win32_is1"));
    auto nothing = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
    EXPECT_FALSE(installation_record_folder(nothing));
    EXPECT_TRUE(running_executable().has_value());
}

}  // namespace
}  // namespace tesk::platform
