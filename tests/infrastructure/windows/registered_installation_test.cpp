/*
 * Builds a real folder tree, records one folder with version 0.2.13 as the installation, and asks
 * for several spellings of an executable path whether it is that installation. A match needs the
 * folder, an existing file and the version to agree.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "infrastructure/updater/windows_updater.hpp"
#include "support/temp_dir.hpp"

namespace tesk::infrastructure::updater {
namespace {

namespace fs = std::filesystem;

// The registered folder is ...\inst\Zoë Tesk; copies are started through other spellings of it.
TEST(WindowsRegisteredInstallation, TheFolderIsComparedAsWindowsComparesFileNames) {
    testing::TempDir dir("registered");
    const fs::path folder = dir.path() / "inst" / L"Zo\u00EB Tesk";
    fs::create_directories(folder);
    // The file has to exist, since the "a missing file" row expects false even inside the
    // registered folder.
    std::ofstream(folder / "tesk.exe") << "program";
    fs::create_directories(dir.path() / "other");
    // Present on disk, so that row can fail only because of its folder.
    std::ofstream(dir.path() / "other" / "tesk.exe") << "program";
    const platform::InstallationRecord record{folder.string(), "0.2.13"};

    struct Case {
        const char* name;
        fs::path executable;
        bool registered;
    };
    const Case cases[] = {
        {"as registered", folder / "tesk.exe", true},
        {"other letter case", dir.path() / "INST" / L"zo\u00EB tesk" / "TESK.EXE", true},
        {"other letter case outside ASCII", dir.path() / "inst" / L"ZO\u00CB TESK" / "tesk.exe", true},
        {"forward slashes", fs::path(folder.generic_wstring() + L"/Tesk.exe"), true},
        {"through a dot-dot step", folder / ".." / L"Zo\u00EB Tesk" / "tesk.exe", true},
        {"another folder", dir.path() / "other" / "tesk.exe", false},
        {"a missing file", folder / "tesk2.exe", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_registered_installation(record, c.executable, "0.2.13"), c.registered) << c.name;
    }
    // The differently cased name alone would still match, as the rows above show; the newer
    // version turns the answer to false.
    EXPECT_FALSE(is_registered_installation(record, folder / "TESK.EXE", "0.2.14"));
}

}  // namespace
}  // namespace tesk::infrastructure::updater
