/*
 * Covers the way of an installer after download: staged from a reader, copied to its destination,
 * opened again with a fresh check and handed over to run. Bodies come from memory, so no network
 * is involved. stage() supplies a StagedRelease that owns its file in one folder, and the finalize
 * functions copy it into another, so the entries in each folder can be counted separately. Failing
 * doubles and direct writes to the staged file show which message each fault gives and that no
 * partial copy remains.
 */
#include "infrastructure/release_client/staged_copy.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "infrastructure/win32_restart/installer_handover.hpp"
#include "platform/crypto/sha256.hpp"
#include "platform/files/atomic_write.hpp"
#include "platform/files/exclusive_create.hpp"
#include "platform/files/provenance.hpp"
#include "support/file_text.hpp"
#include "support/staged_body.hpp"
#include "support/temp_dir.hpp"

namespace tesk::infrastructure::release_client {
namespace {

namespace fs = std::filesystem;
using testing::release_of;
using testing::StringBody;

using testing::read_file;

class FailingBody final : public BodyReader {
public:
    Result<std::size_t> read(std::span<char>) override { return fail("Connection reset by peer"); }
};

// Replaces one step of the copy with a failure; whatever else CopySteps provides stays as in the
// base class.
class NoProvenance final : public CopySteps {
public:
    Result<void> mark_download_origin(int, std::string_view) const override {
        return fail("Cannot preserve download provenance: Operation not supported");
    }
};

std::size_t entries_in(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class StagedCopyTest : public ::testing::Test {
protected:
    StagedRelease stage(const std::string& bytes) {
        StringBody body(bytes);
        auto staged = stage_release_artifact(staging.path(), body, release_of(bytes), kUrl, {});
        // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and so
        // cannot be used in a function that returns one.
        EXPECT_TRUE(staged) << staged.error();
        return std::move(*staged);
    }

    static constexpr const char* kUrl = "https://updates.tesk.example/TeskSetup-0.2.14-x64.exe";
    testing::TempDir staging{"copy-staging"};
    testing::TempDir target{"copy-target"};
    std::string payload = std::string(100000, 'p') + "end";
};

TEST_F(StagedCopyTest, CopyIsVerifiedMarkedAndNeverReplacesAFile) {
    StagedRelease staged = stage(payload);
    const fs::path destination = target.path() / "TeskSetup-0.2.14-x64.exe";
    ASSERT_TRUE(finalize_staged_release(staged, destination));
    EXPECT_EQ(read_file(destination), payload);
    platform::UniqueFd fd(::open(destination.c_str(), O_RDONLY | O_CLOEXEC));
    const std::string origin = platform::download_origin(fd.get());
    EXPECT_EQ(origin, kUrl);
    // One entry means that the copy left no temporary file beside the finished one.
    EXPECT_EQ(entries_in(target.path()), 1u);

    // The staged release can be finalized more than once: the first copy did not use it up, so the
    // refusal here comes from the existing destination alone.
    auto again = finalize_staged_release(staged, destination);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "TeskSetup-0.2.14-x64.exe already exists; nothing was replaced.");
    EXPECT_EQ(entries_in(target.path()), 1u) << "the temporary copy is gone";
    EXPECT_EQ(finalize_staged_release(staged, target.path() / "missing" / "x.exe").error(),
              platform::os_error_text(ENOENT));
}

TEST_F(StagedCopyTest, FailuresLeaveNothingAtTheDestination) {
    StagedRelease staged = stage(payload);
    const fs::path destination = target.path() / "out.exe";
    EXPECT_EQ(finalize_staged_release(staged, destination, NoProvenance()).error(),
              "Cannot preserve download provenance: Operation not supported");
    EXPECT_EQ(entries_in(target.path()), 0u);

    // The staged file changed on disk: same length with another byte, then a longer file.
    {
        // The inner block closes the descriptor before the next copy starts. Writing one byte at
        // offset 10 turns a p into X and keeps the length at 100003, so the size still agrees and
        // the digest has to catch the change.
        platform::UniqueFd writer(::open(staged.path().c_str(), O_WRONLY | O_CLOEXEC));
        ASSERT_EQ(::pwrite(writer.get(), "X", 1, 10), 1);
    }
    EXPECT_EQ(finalize_staged_release(staged, destination).error(), "Release artifact size or digest mismatch");
    {
        platform::UniqueFd writer(::open(staged.path().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
        ASSERT_EQ(::write(writer.get(), "more", 4), 4);
    }
    // The file now has 100007 bytes instead of 100003. Its digest is wrong too, but the size is
    // what gets reported.
    EXPECT_EQ(finalize_staged_release(staged, destination).error(), "Staged artifact size mismatch");
    EXPECT_EQ(entries_in(target.path()), 0u);
    EXPECT_TRUE(fs::exists(staged.path())) << "the staged file stays staged";
}

TEST_F(StagedCopyTest, StagingFromAReader) {
    StringBody body(payload);
    auto release = release_of(payload);
    std::vector<domain::UpdateProgress> events;
    auto staged = stage_release_artifact(staging.path(), body, release, kUrl,
                                         [&](domain::UpdateProgress e) { events.push_back(e); });
    ASSERT_TRUE(staged) << staged.error();
    EXPECT_EQ(events.back().kind, domain::UpdateProgress::kVerifying);

    FailingBody failing;
    auto broken = stage_release_artifact(staging.path(), failing, release, kUrl, {});
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error(), "Update download or staging write failed: Connection reset by peer");
    // `staged` is still in scope and keeps its file, so one entry is expected; a second would be
    // the leftover of the failed attempt.
    EXPECT_EQ(entries_in(staging.path()), 1u) << "only the first staging file remains";
}

TEST_F(StagedCopyTest, PublisherPinNeedsWindows) {
    StagedRelease staged = stage(payload);
    // Without a publisher pin the check passes on this platform; with one it returns an error
    // instead of skipping the check.
    EXPECT_TRUE(check_staged_publisher(staged, release_verifier::SignatureOnly{}));
    EXPECT_EQ(check_staged_publisher(staged, release_verifier::PublisherPin{}).error(),
              "Installer publisher checks need Windows Authenticode");
}

TEST_F(StagedCopyTest, LockedInstallerRunsTheVerifiedBytesEvenAfterTheFileIsSwapped) {
    const std::string installer = read_file(TESK_FAKE_INSTALLER_PATH);
    ASSERT_FALSE(installer.empty());
    StagedRelease staged = stage(installer);
    auto folder = platform::open_directory(target.path());
    ASSERT_TRUE(folder);
    ASSERT_TRUE(finalize_staged_release_into(staged, folder->get(), "TeskSetup-0.2.14-x64.exe"));
    auto locked = open_verified_installer(staged.release(), folder->get(), "TeskSetup-0.2.14-x64.exe",
                                          release_verifier::SignatureOnly{});
    ASSERT_TRUE(locked) << locked.error();

    // Someone puts another program under the installer's name after the verification.
    const fs::path record = target.path() / "record.txt";
    const fs::path swapped = target.path() / "swapped";
    // Writes to the same record file as the fake installer, so the record shows which program ran.
    // The temporary stream is closed at the end of the statement, so the script is complete before
    // it is renamed.
    std::ofstream(swapped) << "#!/bin/sh\necho swapped > '" << record.string() << "'\n";
    // The swapped script must be executable. If it could not run, its absence from the record
    // would prove nothing.
    fs::permissions(swapped, fs::perms::owner_all);
    // The rename changes only which file the name leads to. On POSIX systems a file that is
    // already open keeps its contents, so the name and the opened installer now stand for
    // different programs.
    fs::rename(swapped, target.path() / "TeskSetup-0.2.14-x64.exe");

    ::setenv("TESK_FAKE_INSTALLER_RECORD", record.c_str(), 1);
    ::setenv("TESK_FAKE_INSTALLER", "ready", 1);
    auto handed_over = win32_restart::launch_installer_and_wait(folder->get(), "TeskSetup-0.2.14-x64.exe", "0.2.14",
                                                                std::move(*locked), win32_restart::current_process_id(),
                                                                "0.2.13", {5000, 20});
    ::unsetenv("TESK_FAKE_INSTALLER_RECORD");
    ::unsetenv("TESK_FAKE_INSTALLER");
    // The environment variables are cleared before this check, because a failed ASSERT leaves the
    // test at once and they would stay set for later tests in the same process.
    ASSERT_TRUE(handed_over) << handed_over.error();
    // Compares only the first four bytes, so whatever the fake installer records after "ran" does
    // not matter here.
    EXPECT_EQ(read_file(record).substr(0, 4), "ran\n") << "the verified fake installer ran, not the swapped file";
}

TEST_F(StagedCopyTest, OpeningTheInstallerChecksItAgain) {
    StagedRelease staged = stage(payload);
    auto folder = platform::open_directory(target.path());
    EXPECT_EQ(open_verified_installer(staged.release(), folder->get(), "absent.exe", release_verifier::SignatureOnly{})
                  .error(),
              "Cannot lock installer: " + platform::os_error_text(ENOENT));
    // This file did not come from a finalized copy. It is opened without trouble and refused
    // because its 15 bytes are not those of the release.
    std::ofstream(target.path() / "other.exe") << "not the release";
    EXPECT_EQ(open_verified_installer(staged.release(), folder->get(), "other.exe", release_verifier::SignatureOnly{})
                  .error(),
              "Release artifact size or digest mismatch");
}

}  // namespace
}  // namespace tesk::infrastructure::release_client
