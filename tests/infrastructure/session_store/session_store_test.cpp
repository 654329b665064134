#include "infrastructure/session_store/session_store.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "support/temp_dir.hpp"

namespace tesk::infrastructure::session_store {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

bool has_temporary_file(const fs::path& folder) {
    return std::ranges::any_of(fs::directory_iterator(folder), [](const fs::directory_entry& entry) {
        return entry.path().filename().string().starts_with(".tmp");
    });
}

// The local application-data folder of one test, with the session file's usual place inside it.
class SessionStoreTest : public ::testing::Test {
protected:
    testing::TempDir m_app_data{"appdata"};
    fs::path m_path = session_file_path(m_app_data.path());
};

TEST_F(SessionStoreTest, LivesInTheTeskFolder) {
    EXPECT_EQ(m_path, m_app_data.path() / "Tesk" / "session.json");
}

TEST_F(SessionStoreTest, MissingFileOrFolderIsTheDefaultState) {
    const auto loaded = SessionFile(m_path).load_session();
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(*loaded, domain::SessionState{});
    EXPECT_FALSE(fs::exists(m_path.parent_path()));
}

TEST_F(SessionStoreTest, FirstSaveCreatesTheFolderAndRoundTrips) {
    domain::SessionState state;
    state.repository = fs::path("/work/repo");
    state.recent_projects = {"/work/repo", "/work/other"};
    state.filter.author = "Ann";
    state.theme = "Nord Dark";
    state.sidebar_visible = false;
    state.window = domain::WindowPlacement{10.0f, 20.0f, 1200.0f, 800.0f, domain::WindowMode::Maximized};
    const SessionFile file(m_path);
    ASSERT_TRUE(file.save_session(state));
    EXPECT_FALSE(has_temporary_file(m_path.parent_path()));
    const auto loaded = file.load_session();
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(*loaded, state);
}

TEST_F(SessionStoreTest, ReadsExactlyTheSizeLimitAndRejectsOneByteMore) {
    const std::string object = "{\"theme\":\"Nord Dark\"}";
    write_file(m_path, object + std::string(kSessionSizeLimit - object.size(), ' '));
    const auto at_limit = SessionFile(m_path).load_session();
    ASSERT_TRUE(at_limit) << at_limit.error();
    EXPECT_EQ(at_limit->theme, "Nord Dark");

    write_file(m_path, object + std::string(kSessionSizeLimit + 1 - object.size(), ' '));
    const auto over = SessionFile(m_path).load_session();
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), "Session file exceeds size limit");
}

TEST_F(SessionStoreTest, UnreadableContentIsTheReadersError) {
    for (const std::string bytes : {"{\"theme\":", "   ", "{} {}", "\xEF\xBB\xBF{}"}) {
        write_file(m_path, bytes);
        const auto loaded = SessionFile(m_path).load_session();
        EXPECT_FALSE(loaded) << bytes;
        if (!loaded) {
            EXPECT_FALSE(loaded.error().empty());
        }
    }
}

TEST_F(SessionStoreTest, InvalidStoredFilterIsResetAndTheRestKept) {
    write_file(m_path,
               R"({"repository":"/r","filter":{"query":"fix","since":"2024-02-01","until":"2024-01-01"},"theme":"GitHub Light"})");
    const auto loaded = SessionFile(m_path).load_session();
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->filter, domain::HistoryFilter{});
    EXPECT_EQ(loaded->repository, fs::path("/r"));
    EXPECT_EQ(loaded->theme, "GitHub Light");
}

TEST_F(SessionStoreTest, SavedStateOfExactlyTheLimitIsWrittenAndOneMoreIsRefused) {
    const SessionFile file(m_path);
    ASSERT_TRUE(file.save_session(domain::SessionState{}));
    const std::string base = read_file(m_path);

    // highest_version goes from null (4 bytes) to a quoted string of n bytes (n + 2).
    domain::SessionState state;
    state.highest_version = std::string(kSessionSizeLimit - base.size() + 4 - 2, 'v');
    ASSERT_TRUE(file.save_session(state));
    EXPECT_EQ(read_file(m_path).size(), kSessionSizeLimit);

    state.highest_version->push_back('v');
    const auto refused = file.save_session(state);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Session file exceeds size limit");
    EXPECT_EQ(read_file(m_path).size(), kSessionSizeLimit);
}

TEST_F(SessionStoreTest, NextSaveReplacesAnUnreadableFile) {
    write_file(m_path, "not json");
    const SessionFile file(m_path);
    ASSERT_FALSE(file.load_session());
    ASSERT_TRUE(file.save_session(domain::SessionState{}));
    const auto loaded = file.load_session();
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(*loaded, domain::SessionState{});
}

class RefusingRename : public platform::FileSteps {
public:
    Result<void> rename_replacing(const fs::path&, const fs::path&) const override { return fail("Access is denied"); }
};

TEST_F(SessionStoreTest, FailedRenameLeavesTheOldFileAndNoTemporary) {
    domain::SessionState old_state;
    old_state.theme = "One Light";
    ASSERT_TRUE(SessionFile(m_path).save_session(old_state));
    const std::string before = read_file(m_path);

    const RefusingRename steps;
    domain::SessionState new_state;
    new_state.theme = "Dracula Solid";
    const auto saved = SessionFile(m_path, steps).save_session(new_state);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "Access is denied");
    EXPECT_EQ(read_file(m_path), before);
    EXPECT_FALSE(has_temporary_file(m_path.parent_path()));
}

TEST(SessionFileTest, PathWithoutFolderCannotBeSaved) {
    const auto saved = SessionFile("session.json").save_session(domain::SessionState{});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "Missing session directory");
}

TEST_F(SessionStoreTest, FolderInTheWayIsAnOsError) {
    // A plain file where the Tesk folder should be.
    write_file(m_app_data.path() / "Tesk", "");
    const auto saved = SessionFile(m_path).save_session(domain::SessionState{});
    ASSERT_FALSE(saved);
    EXPECT_FALSE(saved.error().empty());
}

}  // namespace
}  // namespace tesk::infrastructure::session_store
