/*
 * Covers the choice of a downloads folder in two stages: parsing the desktop's user-dirs text, and
 * then picking among candidates that exist on disk. The second test builds up one temporary home
 * step by step, so each expectation depends on the folders and variables added before it.
 */
#include "platform/paths/downloads_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "support/temp_dir.hpp"

namespace tesk::platform {
namespace {

namespace fs = std::filesystem;

TEST(XdgDownloadDir, ReadsTheDesktopsDownloadEntry) {
    const fs::path home = "/home/ann";
    struct Case {
        const char* text;
        std::optional<fs::path> expected;
    };
    // The rows fix the parser's rules: $HOME is replaced by the given home, a carriage return
    // before the newline is dropped, relative values give nothing, and the last of two entries
    // wins.
    const Case cases[] = {
        {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", home / "Downloads"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Загрузки\"\r\n", home / "Загрузки"},
        {"XDG_DOWNLOAD_DIR=\"/data/incoming\"", fs::path("/data/incoming")},
        {"XDG_DOWNLOAD_DIR=\"$HOME\"\n", std::nullopt},  // the desktop's way of turning it off
        {"XDG_DOWNLOAD_DIR=relative\n", std::nullopt},
        {"XDG_DOWNLOAD_DIR=\"relative/path\"\n", std::nullopt},
        {"", std::nullopt},
        {"XDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"\n", home / "b"},
    };
    for (const auto& c : cases) EXPECT_EQ(xdg_download_dir(c.text, home), c.expected) << c.text;
}

TEST(DownloadsFolder, PrefersTheConfiguredThenTheProfileFolderThenTemp) {
    testing::TempDir dir{"downloads"};
    const fs::path home = dir.path() / "home";
    fs::create_directories(home / ".config");
    std::map<std::string, std::string> vars{{"HOME", home.string()}};
    // Captures the map by reference, so variables added later in the test are seen by the same
    // lookup.
    const EnvLookup env = [&](std::string_view name) -> std::optional<std::string> {
        auto it = vars.find(std::string(name));
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };

    // The home has no Downloads folder and no user-dirs.dirs yet, which leaves the temporary
    // folder.
    EXPECT_EQ(downloads_folder(env), fs::temp_directory_path());
    fs::create_directories(home / "Downloads");
    EXPECT_EQ(downloads_folder(env), home / "Downloads");

    std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n";
    EXPECT_EQ(downloads_folder(env), home / "Downloads") << "a configured folder that does not exist is passed over";
    fs::create_directories(home / "Incoming");
    EXPECT_EQ(downloads_folder(env), home / "Incoming");

    // The profile folder of the other platform wins over HOME.
    const fs::path profile = dir.path() / "profile";
    fs::create_directories(profile / "Downloads");
    vars["USERPROFILE"] = profile.string();
    // Points the configuration at a folder that does not exist. Otherwise the user-dirs.dirs
    // written above would still name Incoming, which comes before the profile folder.
    vars["XDG_CONFIG_HOME"] = (dir.path() / "none").string();
    EXPECT_EQ(downloads_folder(env), profile / "Downloads");
}

}  // namespace
}  // namespace tesk::platform
