/*
 * Checks the wrappers around Windows services against the running system: named events, registry,
 * package identity, environment, known folders, lower-casing, random numbers, hashing, signature
 * checks and starting a program from an open file. Where another process is needed, the helper
 * program from stand_in.hpp plays it, also as a copy under an installer's name. Several calls
 * answer on two levels, a result that tells whether the call worked and an optional or flag inside
 * it with the answer, and the tests check them in that order. Events and registry values are
 * shared outside the process, so names are made unique and the key is deleted before and after
 * use.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>

#include "platform/crypto/sha256.hpp"
#include "platform/events/named_event.hpp"
#include "platform/files/exclusive_create.hpp"
#include "platform/installation/installation_record.hpp"
#include "platform/memory/free_memory.hpp"
#include "platform/package/package_runtime.hpp"
#include "platform/paths/app_data.hpp"
#include "platform/paths/downloads_folder.hpp"
#include "platform/process/spawn_descriptor.hpp"
#include "platform/random/random.hpp"
#include "platform/trust/publisher_check.hpp"
#include "platform/unicode/case_mapping.hpp"
#include "stand_in.hpp"
#include "support/temp_dir.hpp"

namespace tesk::platform {
namespace {

// "Local\\" places the event in the namespace of the current session. The random part keeps test
// runs at the same time from meeting in one event.
std::string unique_event_name(const char* label) {
    return std::string("Local\\TeskTest-") + label + "-" + random_alphanumerics(8);
}

TEST(WindowsEvents, AnEventSetByAnotherProcessIsSeen) {
    const auto name = unique_event_name("set");
    auto event = NamedEvent::create(name);
    ASSERT_TRUE(event) << event.error();
    ASSERT_TRUE(event->has_value());
    // A wait of 0 only asks for the state, so this shows that the event starts unset.
    EXPECT_FALSE((*event)->wait(0).value());
    auto again = NamedEvent::create(name);
    ASSERT_TRUE(again);
    // A name already in use is not an error: the call succeeds but holds no event. Callers must
    // check both levels before they use it.
    EXPECT_FALSE(again->has_value());

    auto setter = run_process(testing::stand_in({"set-event", name}));
    ASSERT_TRUE(setter) << setter.error();
    EXPECT_EQ(setter->status, 0u);
    // The helper has already ended with 0, so the event should be set by now; the 5000 is only an
    // upper bound.
    EXPECT_TRUE((*event)->wait(5000).value());
    // Manual reset: it stays set.
    EXPECT_TRUE((*event)->wait(0).value());
}

TEST(WindowsEvents, SettingAMissingEventCreatesNothing) {
    const auto name = unique_event_name("missing");
    EXPECT_FALSE(set_named_event(name));
    auto created = NamedEvent::create(name);
    ASSERT_TRUE(created);
    // Creation yields an event only for a free name, so this proves that the failed set left
    // nothing behind under it.
    EXPECT_TRUE(created->has_value());
}

TEST(WindowsEvents, AnEventVanishesWithItsCreator) {
    const auto name = unique_event_name("gone");
    {
        auto event = NamedEvent::create(name);
        ASSERT_TRUE(event && event->has_value());
        EXPECT_TRUE(set_named_event(name));
    }
    // Windows drops a named event with its last handle. The only one was closed at the end of the
    // scope, so the name is unknown again.
    EXPECT_FALSE(set_named_event(name));
}

// The current user's uninstall key, removed again at the end of the test.
class InstallationRecordTest : public ::testing::Test {
protected:
    static constexpr const wchar_t* kKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tesk.Win32_is1";
    // Runs after a failed ASSERT too, so a test that stops early does not leave its key for the
    // next one.
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }
    // Creates the key if it does not exist yet. The size is in bytes and includes the terminator:
    // "0.2.13" takes (6 + 1) * 2 = 14. A failing ASSERT leaves only this helper, not the test that
    // called it.
    static void set(const wchar_t* name, const std::wstring& value) {
        ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kKey, name, REG_SZ, value.c_str(),
                                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
};

TEST_F(InstallationRecordTest, TheRecordIsTheUninstallKeyOfTheUser) {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
    EXPECT_FALSE(read_installation_record());

    set(L"DisplayVersion", L"0.2.13");
    auto partial = read_installation_record();
    // The key now exists with a single value, which is enough for a record; the field without a
    // value stays empty.
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->display_version, "0.2.13");
    EXPECT_FALSE(partial->install_location);

    set(L"InstallLocation", L"C:\\Users\\Zoë\\AppData\\Local\\Programs\\Tesk");
    auto whole = read_installation_record();
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->install_location, "C:\\Users\\Zoë\\AppData\\Local\\Programs\\Tesk");

    // A value that is not a string is no value.
    const DWORD number = 7;
    // Writing under the same name replaces the type as well as the data, so the earlier version
    // text is gone.
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"DisplayVersion", REG_DWORD, &number, sizeof number),
              ERROR_SUCCESS);
    // Only this field becomes empty. The record itself must still be there, because it is
    // dereferenced without a check.
    EXPECT_FALSE(read_installation_record()->display_version);
}

TEST(WindowsSystem, TheProgramKnowsItsOwnFile) {
    const auto executable = running_executable();
    ASSERT_TRUE(executable);
    // Tied to the file name of the test program: renaming that program means changing this line.
    EXPECT_EQ(executable->filename(), "tesk-tests-platform.exe");
}

TEST(WindowsSystem, AnUnpackagedProcessHasNoPackageIdentity) {
    auto runtime = system_package_runtime();
    auto packaged = runtime->query_package_identity();
    // Having no package identity is a successful answer of false, not an error, so the result is
    // checked before its value.
    ASSERT_TRUE(packaged) << packaged.error();
    EXPECT_FALSE(*packaged);
    EXPECT_FALSE(runtime->package_family_name());
    auto system = runtime->system_directory();
    ASSERT_TRUE(system) << system.error();
    EXPECT_TRUE(std::filesystem::is_directory(*system));
}

TEST(WindowsSystem, EnvironmentTextIsUtf8) {
    ASSERT_TRUE(::SetEnvironmentVariableW(L"TESK_PROBE_PATH", L"C:\\Users\\Zoë\\AppData\\Local"));
    EXPECT_EQ(process_env("TESK_PROBE_PATH"), "C:\\Users\\Zoë\\AppData\\Local");
    // The variable lookup is passed in as a function, so the folder is worked out from a fixed
    // value and not from the machine's real environment.
    const auto folder = local_app_data_folder([](std::string_view name) -> std::optional<std::string> {
        if (name == "LOCALAPPDATA") return "C:\\Users\\Zoë\\AppData\\Local";
        return std::nullopt;
    });
    ASSERT_TRUE(folder);
    // The letter is written as a code point in a wide string, so this checks the conversion from
    // UTF-8 itself.
    EXPECT_EQ(folder->wstring(), L"C:\\Users\\Zo\u00EB\\AppData\\Local");
    // A null value deletes the variable, which also keeps it from leaking into later tests.
    ASSERT_TRUE(::SetEnvironmentVariableW(L"TESK_PROBE_PATH", nullptr));
    EXPECT_FALSE(process_env("TESK_PROBE_PATH"));
    // A relative value does not count.
    EXPECT_FALSE(local_app_data_folder([](std::string_view) -> std::optional<std::string> { return "relative"; }));
}

TEST(WindowsSystem, TheDownloadsFolderExists) {
    EXPECT_TRUE(std::filesystem::is_directory(downloads_folder()));
}

TEST(WindowsSystem, LowerCasingNeedsNoIcu) {
    // Letters without a change of case stay as they are, such as ß in "Straße". The byte FF cannot
    // occur in UTF-8 and is replaced by U+FFFD, which is the three bytes EF BF BD.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ТЕМА", "тема"}, {"Straße", "straße"}, {"ÄÖÜ", "äöü"}, {"MiXeD 123", "mixed 123"}, {"", ""},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
    };
    for (const auto& [text, lower] : cases) EXPECT_EQ(to_lower_full(text), lower) << text;
}

TEST(WindowsSystem, RandomBytesAndShaComeFromTheSystem) {
    // Both arrays start as zeros, so a call that wrote nothing would leave them equal and fail.
    // Two random blocks of 64 bytes are practically never the same.
    std::array<std::byte, 64> a{};
    std::array<std::byte, 64> b{};
    random_bytes(a);
    random_bytes(b);
    EXPECT_NE(a, b);
    // The published SHA-256 test value for "abc".
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // SHA-256 works on blocks of 64 bytes. The first piece of 1000 bytes is 15 blocks and 40
    // bytes, so the second update must continue a block already begun; the total of 3145735 leaves
    // 7 bytes for the end.
    const std::string large(3 * 1024 * 1024 + 7, 'x');
    Sha256 pieces;
    pieces.update(std::string_view(large).substr(0, 1000));
    pieces.update(std::string_view(large).substr(1000));
    EXPECT_EQ(pieces.finish(), sha256(large));
    return_free_memory_to_system();
}

TEST(WindowsSystem, AnUnsignedInstallerIsRejectedByWindows) {
    tesk::testing::TempDir dir("trust");
    // A copy of the helper stands in for an installer: a real executable, but without a signature.
    std::filesystem::copy_file(testing::stand_in_path(), dir.path() / "TeskSetup-9.0.0-x64.exe");
    auto folder = open_directory(dir.path());
    ASSERT_TRUE(folder);
    auto file = open_read_only(folder->get(), "TeskSetup-9.0.0-x64.exe");
    ASSERT_TRUE(file);
    // The check gets the path as well as the open file, which stays open during the call.
    auto checked = verify_installer_publisher(dir.path() / "TeskSetup-9.0.0-x64.exe", file->get(), {});
    ASSERT_FALSE(checked);
    // TRUST_E_NOSIGNATURE.
    EXPECT_EQ(checked.error(), "Windows rejected the installer signature (0x800b0100)");
}

TEST(WindowsSystem, AProgramStartsFromItsOpenDescriptorInItsFolder) {
    tesk::testing::TempDir dir("spawn");
    std::filesystem::copy_file(testing::stand_in_path(), dir.path() / "TeskSetup-9.0.0-x64.exe");
    auto folder = open_directory(dir.path());
    ASSERT_TRUE(folder);
    auto file = open_read_only(folder->get(), "TeskSetup-9.0.0-x64.exe");
    ASSERT_TRUE(file);
    // The first string takes the place of the program name, so the helper sees "exit" and "5" as
    // its arguments.
    auto started = spawn_from_descriptor(folder->get(), file->get(), {"TeskSetup-9.0.0-x64.exe", "exit", "5"});
    ASSERT_TRUE(started) << started.error();
    auto ended = wait_process(*started, 10000);
    ASSERT_TRUE(ended) << ended.error();
    // A program still running after the wait would give 0 here and fail, so 5 shows that it
    // started, got its arguments and ended.
    EXPECT_EQ(ended->value_or(0), 5u);
}

}  // namespace
}  // namespace tesk::platform
