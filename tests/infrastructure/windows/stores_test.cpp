/*
 * Runs the session and usage stores against real Windows files. Paths with characters from several
 * scripts must survive saving and loading, unsuitable session files must be refused with a clear
 * message, and a usage change must fail while the lock is held elsewhere.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "infrastructure/session_store/session_store.hpp"
#include "infrastructure/usage_store/usage_store.hpp"
#include "platform/files/file_lock.hpp"
#include "support/temp_dir.hpp"

namespace tesk::infrastructure {
namespace {

namespace fs = std::filesystem;

TEST(WindowsSessionStore, PathsOutsideTheCodePageSurviveARoundTrip) {
    testing::TempDir dir("session Zoë");
    // The store's own location also contains a Cyrillic letter, so opening the file is tested as
    // well as its content.
    const auto path = session_store::session_file_path(dir.path() / L"AppData \u0422");
    fs::create_directories(path.parent_path());
    session_store::SessionFile file(path);
    domain::SessionState state;
    // Wide literals keep the path clear of the narrow code page on its way into the session, so a
    // loss could only arise in the store.
    state.repository = fs::path(L"C:\\Users\\Zo\u00EB\\\u0442\u0435\u043C\u0430 \u65E5\u672C");
    state.recent_projects = {*state.repository, fs::path(L"D:\\work\\repo")};
    auto saved = file.save_session(state);
    ASSERT_TRUE(saved) << saved.error();
    auto loaded = file.load_session();
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->repository, state.repository);
    EXPECT_EQ(loaded->recent_projects, state.recent_projects);
    // Stored as UTF-8 text.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    const std::string text = read.str();
    // A wrong encoding used for both writing and reading would still pass the comparisons above,
    // so the raw bytes are checked. U+00EB is C3 AB in UTF-8, but the single byte EB in code page
    // 1252.
    EXPECT_NE(text.find("Zo\xC3\xAB"), std::string::npos) << text;
}

TEST(WindowsSessionStore, OversizedFilesAndFoldersAreRefused) {
    testing::TempDir dir("session-kinds");
    const auto path = dir.path() / "session.json";
    session_store::SessionFile file(path);
    EXPECT_TRUE(file.load_session()) << "a missing file is the default session";
    { std::ofstream(path, std::ios::binary) << std::string(session_store::kSessionSizeLimit + 1, ' '); }
    // One byte over the limit is the smallest size that must fail. The message shows that the size
    // is the reason, not the blank content.
    auto too_large = file.load_session();
    ASSERT_FALSE(too_large);
    EXPECT_EQ(too_large.error(), "Session file exceeds size limit");
    // The file has to go first, since a directory cannot be created under a name already in use.
    fs::remove(path);
    fs::create_directory(path);
    auto folder = file.load_session();
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error(), "Session file is not a regular file");
}

TEST(WindowsUsageStore, ChangesWaitForNobodyAndFailWhileAnotherHolderHasTheLock) {
    testing::TempDir dir("usage");
    const auto folder = dir.path() / "Tesk";
    usage_store::UsageStore store(folder, {}, "0.2.13");
    auto allowed = store.set_usage_consent(true);
    ASSERT_TRUE(allowed) << allowed.error();
    EXPECT_TRUE(allowed->is_enabled());
    EXPECT_TRUE(fs::exists(folder / "usage.json"));
    EXPECT_TRUE(fs::exists(folder / "usage.lock"));
    {
        // A second handle in the same process is enough to get in the store's way here, so no
        // other process is needed. The inner scope decides how long the lock is held.
        auto held = platform::FileLock::try_lock(folder / "usage.lock");
        ASSERT_TRUE(held) << held.error();
        EXPECT_FALSE(store.set_usage_consent(false));
        // Reading needs no lock.
        EXPECT_EQ(store.read_usage_preference().value(), *allowed);
    }
    // The same call that failed inside the scope now succeeds, because leaving it released the
    // lock.
    auto declined = store.set_usage_consent(false);
    ASSERT_TRUE(declined) << declined.error();
    EXPECT_FALSE(declined->is_enabled());
}

}  // namespace
}  // namespace tesk::infrastructure
