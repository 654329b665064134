/*
 * Takes a release through staging, copying into a target folder, locking for launch and handover
 * to a started process, using real files and Win32 calls. The fixture supplies separate staging
 * and target folders, and a step object passed to the copy records what the file held when it was
 * marked. The order matters: a release is staged before it is copied, and the copy is locked and
 * checked before it is launched.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "infrastructure/release_client/staged_copy.hpp"
#include "infrastructure/win32_restart/installer_handover.hpp"
#include "platform/crypto/sha256.hpp"
#include "platform/files/exclusive_create.hpp"
#include "platform/files/provenance.hpp"
#include "platform/installation/installation_record.hpp"
#include "support/file_text.hpp"
#include "support/staged_body.hpp"
#include "support/temp_dir.hpp"

namespace tesk::infrastructure::release_client {
namespace {

namespace fs = std::filesystem;

using testing::read_file;

class WindowsStagedCopy : public ::testing::Test {
protected:
    // The release description is built from the same bytes as the body, so size and digest agree
    // here; a test gets a mismatch by changing the target file afterwards. The result is moved
    // out, leaving the caller as owner of the staging file.
    StagedRelease stage(const std::string& bytes) {
        testing::StringBody body(bytes, 5000);
        auto staged = stage_release_artifact(staging.path(), body, testing::release_of(bytes), kUrl, {});
        EXPECT_TRUE(staged) << staged.error();
        return std::move(*staged);
    }
    // The handover test launches these bytes, so they must be a runnable program; it is read from
    // the folder of the running test executable.
    static std::string stand_in_bytes() {
        return read_file(platform::running_executable()->parent_path() / "tesk-process-stand-in.exe");
    }

    static constexpr const char* kUrl = "https://updates.tesk.example/TeskSetup-0.2.14-x64.exe";
    testing::TempDir staging{"staging"};
    testing::TempDir target{"target Zoë"};
};

// The real mark, and what the copy held at that moment: the stream is written on the temporary
// copy before it takes the destination's name. (On NTFS the stream travels with the rename; Wine
// keeps a file's streams as separate "name:stream" files that stay behind, so the destination's
// own stream cannot be shown there.)
class RecordingMark final : public CopySteps {
public:
    // Marks first and reads back afterwards through the same descriptor, then returns the base
    // class's result unchanged, so the copy succeeds or fails as it would without the recording.
    Result<void> mark_download_origin(int fd, std::string_view url) const override {
        auto marked = CopySteps::mark_download_origin(fd, url);
        origin_seen = platform::download_origin(fd);
        size_seen = [&] {
            auto path = platform::path_of(fd);
            std::error_code ignored;
            // An unknown path gives 0 and a failed size query gives the largest uintmax_t; neither
            // equals the payload size, so both show up as a failed expectation.
            return path ? fs::file_size(*path, ignored) : 0;
        }();
        return marked;
    }
    // Mutable because the overridden step is const.
    mutable std::string origin_seen;
    mutable std::uintmax_t size_seen = 0;
};

// The folder's files, without Wine's stand-ins for alternate data streams.
std::vector<std::wstring> files_in(const fs::path& folder) {
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const auto name = entry.path().filename().wstring();
        // Windows allows no colon in an ordinary file name, so this drops stream entries and
        // nothing else.
        if (name.find(L':') == std::wstring::npos) names.push_back(name);
    }
    return names;
}

TEST_F(WindowsStagedCopy, TheCopyIsMarkedAndNeverReplacesAFile) {
    // 200003 bytes with a distinct tail, so a copy cut short differs in both size and content.
    const std::string payload = std::string(200000, 'p') + "end";
    StagedRelease staged = stage(payload);
    EXPECT_TRUE(fs::equivalent(staged.path().parent_path(), staging.path()));
    const fs::path destination = target.path() / "TeskSetup-0.2.14-x64.exe";
    RecordingMark mark;
    auto copied = finalize_staged_release(staged, destination, mark);
    ASSERT_TRUE(copied) << copied.error();
    EXPECT_EQ(read_file(destination), payload);
    EXPECT_EQ(mark.origin_seen, kUrl);
    EXPECT_EQ(mark.size_seen, payload.size()) << "the copy is complete before it is marked";

    // The same staged release is used again: the first call copied its bytes and left it usable,
    // so the refusal comes from the existing destination.
    auto again = finalize_staged_release(staged, destination);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "TeskSetup-0.2.14-x64.exe already exists; nothing was replaced.");
    // A temporary copy left behind by either call would appear as a second name.
    EXPECT_EQ(files_in(target.path()), std::vector<std::wstring>{L"TeskSetup-0.2.14-x64.exe"});
    EXPECT_EQ(read_file(destination), payload);

    // Nobody else can change the staged bytes while they are staged.
    HANDLE writer = ::CreateFileW(staged.path().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    if (writer != INVALID_HANDLE_VALUE) ::CloseHandle(writer);

    // Kept by value because the next line moves the release away, and its path is needed after
    // that.
    const fs::path staged_path = staged.path();
    { StagedRelease dropped = std::move(staged); }
    EXPECT_FALSE(fs::exists(staged_path)) << "a dropped release removes its staging file";
}

TEST_F(WindowsStagedCopy, TheVerifiedInstallerHandsOverThroughTheRestartEvent) {
    const std::string installer = stand_in_bytes();
    StagedRelease staged = stage(installer);
    const std::string name = installer_file_name(staged.release().version);
    auto folder = platform::open_directory(target.path());
    ASSERT_TRUE(folder) << folder.error();
    ASSERT_TRUE(finalize_staged_release_into(staged, folder->get(), name));

    auto locked = open_verified_installer(staged.release(), folder->get(), name, release_verifier::SignatureOnly{});
    ASSERT_TRUE(locked) << locked.error();
    // Has to run while `locked` still holds the file, before the launch below takes it over.
    EXPECT_FALSE(::DeleteFileW((target.path() / name).c_str())) << "the locked installer cannot be deleted";
    auto handed = win32_restart::launch_installer_and_wait(folder->get(), name, "0.2.14", std::move(*locked),
                                                           win32_restart::current_process_id());
    ASSERT_TRUE(handed) << handed.error();

    // The first lock was moved into the launch, so the second launch needs one of its own.
    auto relocked = open_verified_installer(staged.release(), folder->get(), name, release_verifier::SignatureOnly{});
    ASSERT_TRUE(relocked) << relocked.error();
    // "reject" stands in the version's place and the process id is not this test's; the started
    // program's exit code 5 must reach the caller in the error text.
    auto rejected = win32_restart::launch_installer_and_wait(folder->get(), name, "reject", std::move(*relocked),
                                                             win32_restart::current_process_id() + 1);
    ASSERT_FALSE(rejected);
    EXPECT_EQ(rejected.error(), "Installer rejected the update (exit code: 5). Tesk is still running.");
}

TEST_F(WindowsStagedCopy, AChangedInstallerFailsItsCheck) {
    const std::string payload = "installer bytes";
    StagedRelease staged = stage(payload);
    auto folder = platform::open_directory(target.path());
    ASSERT_TRUE(folder);
    { std::ofstream(target.path() / "other.exe", std::ios::binary) << "installer BYTES"; }
    // Both texts are 15 bytes long, so the size agrees and only the digest can reveal the change.
    auto locked = open_verified_installer(staged.release(), folder->get(), "other.exe", release_verifier::SignatureOnly{});
    ASSERT_FALSE(locked);
    EXPECT_EQ(locked.error(), "Release artifact size or digest mismatch");
    auto missing = open_verified_installer(staged.release(), folder->get(), "missing.exe", release_verifier::SignatureOnly{});
    ASSERT_FALSE(missing);
    // Only the prefix is compared; it shows that a missing file fails at locking, before any
    // digest is compared.
    EXPECT_TRUE(missing.error().starts_with("Cannot lock installer: ")) << missing.error();
}

}  // namespace
}  // namespace tesk::infrastructure::release_client
