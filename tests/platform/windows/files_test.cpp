/*
 * Checks the file helpers against Windows' own rules for sharing, renaming and streams, using real
 * files in temporary folders. Many tests open a folder first and pass its handle with a plain name
 * to the helpers that create, rename or remove. Inner blocks decide how long a handle or lock
 * lives: an operation is refused inside the block and succeeds after it, which shows that the open
 * handle was the cause. A second process is started where a lock must hold beyond the current one.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/files/atomic_write.hpp"
#include "platform/files/bounded_read.hpp"
#include "platform/files/exclusive_create.hpp"
#include "platform/files/file_lock.hpp"
#include "platform/files/leftovers.hpp"
#include "platform/files/provenance.hpp"
#include "stand_in.hpp"
#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace tesk::platform {
namespace {

using tesk::testing::read_file;

// Measures the distance to a default iterator, which is the end. Subfolders count as one entry and
// are not entered, and a folder that cannot be opened throws.
std::size_t entries_in(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(WindowsFiles, AtomicWriteReplacesTheTargetAndLeavesNoTemporaryFile) {
    tesk::testing::TempDir dir("atomic");
    const auto target = dir.path() / "séssion.json";
    ASSERT_TRUE(write_file_atomically(target, "first"));
    EXPECT_EQ(read_file(target), "first");
    ASSERT_TRUE(write_file_atomically(target, "second"));
    EXPECT_EQ(read_file(target), "second");
    EXPECT_EQ(entries_in(dir.path()), 1u);
    // A reader that keeps others from deleting the file makes the replacement fail: the target
    // keeps its content and no temporary file is left.
    HANDLE reader = ::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    auto refused = write_file_atomically(target, "third");
    ::CloseHandle(reader);
    // Asserted only after the reader is closed: a failed ASSERT returns at once, and a handle left
    // open would keep the temporary folder from being removed.
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().empty());
    EXPECT_EQ(read_file(target), "second");
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

// A leftover goes only when nobody holds it open and it is old enough; other names stay.
TEST(WindowsFiles, LeftoverTemporariesGoOnlyWhenUnusedAndOld) {
    namespace fs = std::filesystem;
    tesk::testing::TempDir dir("leftovers");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // Only .tmpLeft01 meets all the conditions. Of the others, one is too young, one lacks the
    // prefix and one is held open.
    for (const char* name : {".tmpLeft01", ".tmpYoung1", "other.tmp", ".tmpHeld01"}) {
        std::ofstream(dir.path() / name) << "x";
    }
    // The streams above closed at the end of their statements, so no late write moves these times
    // forward again. One hour is well past the limit of ten minutes used below.
    for (const char* name : {".tmpLeft01", "other.tmp", ".tmpHeld01"}) fs::last_write_time(dir.path() / name, old);
    // Open as a running copy holds its temporary file (readers and deleters shared).
    HANDLE held = ::CreateFileW((dir.path() / ".tmpHeld01").c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    // The held file shares deletion, so a plain delete would be allowed. It has to be recognised
    // as in use before that, and the count of 1 covers only what was really removed.
    EXPECT_EQ(remove_leftover_temporaries(dir.path(), ".tmp", std::chrono::minutes(10)), 1u);
    EXPECT_FALSE(fs::exists(dir.path() / ".tmpLeft01"));
    EXPECT_TRUE(fs::exists(dir.path() / ".tmpYoung1"));
    EXPECT_TRUE(fs::exists(dir.path() / "other.tmp"));
    EXPECT_TRUE(fs::exists(dir.path() / ".tmpHeld01")) << "held open by a running copy";
    ::CloseHandle(held);
}

TEST(WindowsFiles, ALockHeldBySecondHandleOrProcessFailsAtOnce) {
    tesk::testing::TempDir dir("lock");
    const auto file = dir.path() / "usage.lock";
    {
        auto held = FileLock::try_lock(file);
        ASSERT_TRUE(held) << held.error();
        // The lock belongs to the handle and not to the process, so a second attempt from the same
        // process is refused as well.
        auto second = FileLock::try_lock(file);
        ASSERT_FALSE(second);
        EXPECT_FALSE(second.error().empty());
        auto other_process = run_process(testing::stand_in({"lock", domain::path_to_utf8(file)}));
        ASSERT_TRUE(other_process) << other_process.error();
        // The helper process ran properly, and its status tells the outcome: 3 when the lock is
        // taken, 0 once it is free.
        EXPECT_EQ(other_process->status, 3u);
    }
    // Released with its handle: another process takes it now.
    auto other_process = run_process(testing::stand_in({"lock", domain::path_to_utf8(file)}));
    ASSERT_TRUE(other_process) << other_process.error();
    EXPECT_EQ(other_process->status, 0u);
    // The lock file stays behind after use, and its existence alone does not count as a lock.
    EXPECT_TRUE(FileLock::try_lock(file));
}

TEST(WindowsFiles, ExclusiveCreationNeverOpensAnExistingFile) {
    tesk::testing::TempDir dir("exclusive");
    auto folder = open_directory(dir.path());
    ASSERT_TRUE(folder) << folder.error();
    auto created = create_exclusive(folder->get(), "new.bin");
    ASSERT_TRUE(created) << created.error();
    ASSERT_TRUE(write_all(created->get(), std::string_view("bytes")));
    EXPECT_FALSE(create_exclusive(folder->get(), "new.bin"));
    // A name is one component of the folder, never a path or a stream.
    for (const char* name : {"..\\escape", "sub/name", "new.bin:stream", "..", ""}) {
        EXPECT_FALSE(create_exclusive(folder->get(), name)) << name;
    }
    auto temporary = create_temporary_file(folder->get());
    ASSERT_TRUE(temporary) << temporary.error();
    EXPECT_TRUE(temporary->name.starts_with(".tmp"));
    // The prefix .tmp has four characters, which leaves six that vary.
    EXPECT_EQ(temporary->name.size(), 10u);
    // (Wine keeps no temporary attribute, so only the creation itself shows here.)
    auto scratch = create_temporary_file(folder->get(), TemporaryUse::kScratch);
    ASSERT_TRUE(scratch) << scratch.error();
    EXPECT_NE(scratch->name, temporary->name);

    // Writing left the position behind the fifth byte, so without going back the read would find
    // the end of the file.
    ASSERT_TRUE(rewind_file(created->get()));
    char buffer[16];
    auto got = read_some(created->get(), buffer);
    ASSERT_TRUE(got) << got.error();
    // The buffer is not terminated by a zero, so the string takes its length from the count that
    // was read.
    EXPECT_EQ(std::string(buffer, *got), "bytes");
    ASSERT_TRUE(flush_file(created->get()));
    // Compares the identity of the folders and not their spelling, since Windows can give one
    // folder several path forms, such as short names.
    EXPECT_TRUE(std::filesystem::equivalent(path_of(folder->get()).value(), dir.path()));
}

TEST(WindowsFiles, AHeldFolderCannotBeRenamedOrRemoved) {
    tesk::testing::TempDir dir("held");
    const auto inner = dir.path() / "updates";
    std::filesystem::create_directory(inner);
    {
        auto folder = open_directory(inner);
        ASSERT_TRUE(folder) << folder.error();
        EXPECT_FALSE(::MoveFileExW(inner.c_str(), (dir.path() / "moved").c_str(), 0));
    }
    // The same call now works, so it was the open folder handle that prevented the rename.
    EXPECT_TRUE(::MoveFileExW(inner.c_str(), (dir.path() / "moved").c_str(), 0));
}

TEST(WindowsFiles, RenamingNeverReplacesAndExistenceIsSeen) {
    tesk::testing::TempDir dir("rename");
    auto folder = open_directory(dir.path());
    ASSERT_TRUE(folder);
    { auto a = create_exclusive(folder->get(), "a"); ASSERT_TRUE(a); ASSERT_TRUE(write_all(a->get(), std::string_view("A"))); }
    { auto b = create_exclusive(folder->get(), "b"); ASSERT_TRUE(b); ASSERT_TRUE(write_all(b->get(), std::string_view("B"))); }
    // The refused rename must also leave "a" in place, since the next rename moves it to "c".
    EXPECT_FALSE(rename_no_replace(folder->get(), "a", folder->get(), "b"));
    EXPECT_EQ(read_file(dir.path() / "b"), "B");
    ASSERT_TRUE(rename_no_replace(folder->get(), "a", folder->get(), "c"));
    EXPECT_EQ(read_file(dir.path() / "c"), "A");
    // Taking the value keeps a failed query apart from the answer that the name is absent.
    EXPECT_EQ(exists_in(folder->get(), "a").value(), false);
    EXPECT_EQ(exists_in(folder->get(), "c").value(), true);
    ASSERT_TRUE(remove_in(folder->get(), "c"));
    EXPECT_FALSE(remove_in(folder->get(), "c"));
    // Unlike remove_in, this form gives no result to check, so it suits cleanup where the file may
    // already be gone.
    remove_quietly(folder->get(), "c");
}

TEST(WindowsFiles, AReadOnlyOpenKeepsWritersAndDeletersOut) {
    tesk::testing::TempDir dir("locked");
    { std::ofstream(dir.path() / "TeskSetup-1.0.0-x64.exe", std::ios::binary) << "installer"; }
    auto folder = open_directory(dir.path());
    ASSERT_TRUE(folder);
    const auto path = dir.path() / "TeskSetup-1.0.0-x64.exe";
    {
        auto locked = open_read_only(folder->get(), "TeskSetup-1.0.0-x64.exe");
        ASSERT_TRUE(locked) << locked.error();
        EXPECT_FALSE(::DeleteFileW(path.c_str()));
        // The writer itself shares reading and writing, so the refusal comes from what the first
        // handle shares and not from the writer's own limits.
        HANDLE writer = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
        if (writer != INVALID_HANDLE_VALUE) ::CloseHandle(writer);
        // Other readers are welcome.
        HANDLE reader = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        // This reader does not share writing, so it can open only because the held handle has no
        // write access.
        EXPECT_NE(reader, INVALID_HANDLE_VALUE);
        if (reader != INVALID_HANDLE_VALUE) ::CloseHandle(reader);
        EXPECT_TRUE(make_owner_executable(locked->get()));
    }
    EXPECT_TRUE(::DeleteFileW(path.c_str()));
    // Opening a deleted file fails and does not create it again.
    EXPECT_FALSE(open_read_only(folder->get(), "TeskSetup-1.0.0-x64.exe"));
}

TEST(WindowsFiles, TheDownloadMarkIsTheZoneIdentifierStream) {
    tesk::testing::TempDir dir("zone");
    auto folder = open_directory(dir.path());
    ASSERT_TRUE(folder);
    auto file = create_exclusive(folder->get(), "TeskSetup-2.0.0-x64.exe");
    ASSERT_TRUE(file);
    // A file without a mark gives an empty origin.
    EXPECT_EQ(download_origin(file->get()), "");
    const std::string url = "https://updates.tesk.example/TeskSetup-2.0.0-x64.exe";
    auto marked = mark_download_origin(file->get(), url);
    ASSERT_TRUE(marked) << marked.error();
    EXPECT_EQ(download_origin(file->get()), url);
    // Once the handle is closed, the mark is read by path, which shows that it is stored with the
    // file and not kept in the handle.
    file->reset();
    auto stream = dir.path();
    // A named stream is reached by the file name, a colon and the stream name, so an ordinary read
    // works on it.
    stream /= L"TeskSetup-2.0.0-x64.exe:Zone.Identifier";
    // ZoneId 3 is the Internet zone, and the lines end with a carriage return and a line feed.
    EXPECT_EQ(read_file(stream), "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=" + url + "\r\n");
}

TEST(WindowsFiles, BoundedReadsTellMissingAndOtherKindsApart) {
    tesk::testing::TempDir dir("bounded");
    { std::ofstream(dir.path() / "file") << "0123456789"; }
    auto whole = read_file_bounded(dir.path() / "file", 100);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->kind, BoundedRead::Kind::kRead);
    EXPECT_EQ(whole->bytes, "0123456789");
    // Reaching the limit is not an error: of the ten bytes the first four are returned.
    EXPECT_EQ(read_file_bounded(dir.path() / "file", 4)->bytes, "0123");
    EXPECT_EQ(read_file_bounded(dir.path() / "missing", 4)->kind, BoundedRead::Kind::kMissing);
    // Windows has separate error codes for a missing file and a missing parent folder, and both
    // must come out as kMissing.
    EXPECT_EQ(read_file_bounded(dir.path() / "missing" / "deeper", 4)->kind, BoundedRead::Kind::kMissing);
    EXPECT_EQ(read_file_bounded(dir.path(), 4)->kind, BoundedRead::Kind::kNotRegular);
    std::FILE* stream = open_for_reading(dir.path() / "file");
    ASSERT_NE(stream, nullptr);
    // The stream belongs to the caller, and while it stays open it could hinder the removal of the
    // temporary folder.
    std::fclose(stream);
}

}  // namespace
}  // namespace tesk::platform
