/*
 * Exercises the session file against a real directory: each fixture test owns a temporary
 * application-data folder, puts a state or raw bytes at the session path, then loads it back or
 * looks at what is on disk. Whole SessionState values are compared after a round trip, while the
 * small helpers read bytes and folder entries without going through SessionFile. Errors arrive as
 * a Result whose text is checked. Two tests change the umask or the locale, which belong to the
 * whole process and would carry over into later tests.
 */
#include "infrastructure/session_store/session_store.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <fstream>
#include <functional>
#include <locale>
#include <sstream>
#include <vector>

#include "support/decimal_comma_locale.hpp"
#include "support/temp_dir.hpp"

namespace tesk::infrastructure::session_store {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the byte count exact, which the size-limit checks need. A file that cannot be
// opened yields an empty string, not a failure.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Replaces what is there and creates missing parent folders. The unnamed stream closes at the end
// of its statement, so the bytes are on disk before the caller's next line loads them.
void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Looks at direct entries only. The directory iterator throws for a missing folder, so call this
// after a save or write has created it.
bool has_temporary_file(const fs::path& folder) {
    return std::ranges::any_of(fs::directory_iterator(folder), [](const fs::directory_entry& entry) {
        return entry.path().filename().string().starts_with(".tmp");
    });
}

// The local application-data folder of one test, with the session file's usual place inside it.
class SessionStoreTest : public ::testing::Test {
protected:
    // Must stay declared before m_path, whose initialiser calls m_app_data.path(); members are
    // initialised in declaration order.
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
    // Loading must not create the folder as a side effect; that is left to the first save.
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
    // The new bytes pass through a temporary file in the same folder, and a finished save must
    // have moved it away.
    EXPECT_FALSE(has_temporary_file(m_path.parent_path()));
    const auto loaded = file.load_session();
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(*loaded, state);
}

TEST_F(SessionStoreTest, ReadsExactlyTheSizeLimitAndRejectsOneByteMore) {
    const std::string object = "{\"theme\":\"Nord Dark\"}";
    // Trailing spaces are legal after a JSON value, so they stretch the file without changing its
    // meaning. The object is 21 bytes, so adding limit - 21 spaces gives exactly
    // kSessionSizeLimit.
    write_file(m_path, object + std::string(kSessionSizeLimit - object.size(), ' '));
    const auto at_limit = SessionFile(m_path).load_session();
    ASSERT_TRUE(at_limit) << at_limit.error();
    EXPECT_EQ(at_limit->theme, "Nord Dark");

    // One space more, with the JSON still valid, so the length alone can cause the refusal.
    write_file(m_path, object + std::string(kSessionSizeLimit + 1 - object.size(), ' '));
    const auto over = SessionFile(m_path).load_session();
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), "Session file exceeds size limit");
}

TEST_F(SessionStoreTest, UnreadableContentIsTheReadersError) {
    // In turn: an object cut off after its key, blanks with no value, two values in one file, and
    // a byte order mark before a valid object.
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
    // The filter's since date lies after its until date. The query is fine by itself but goes too:
    // the filter is dropped as a whole, while repository and theme survive.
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
    // With invented sizes, a limit of 1000 and a base of 200 give n = 802: the file loses the 4
    // bytes of null and gains 804, which makes 1000. The letter v needs no JSON escape, so each
    // one costs one byte.
    state.highest_version = std::string(kSessionSizeLimit - base.size() + 4 - 2, 'v');
    ASSERT_TRUE(file.save_session(state));
    EXPECT_EQ(read_file(m_path).size(), kSessionSizeLimit);

    state.highest_version->push_back('v');
    const auto refused = file.save_session(state);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Session file exceeds size limit");
    // The refused save must leave the previous file in place, still at exactly the limit.
    EXPECT_EQ(read_file(m_path).size(), kSessionSizeLimit);
}

TEST_F(SessionStoreTest, NextSaveReplacesAnUnreadableFile) {
    write_file(m_path, "not json");
    const SessionFile file(m_path);
    // The failed load must not stop the same SessionFile from saving afterwards.
    ASSERT_FALSE(file.load_session());
    ASSERT_TRUE(file.save_session(domain::SessionState{}));
    const auto loaded = file.load_session();
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(*loaded, domain::SessionState{});
}

// Makes the last step of a save fail on demand: the new bytes are prepared as usual, but putting
// them in place is refused. The error text given here must reach the caller of save_session
// unchanged.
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
    // The theme differs from the old one, so even a partly applied save would change the bytes
    // compared below.
    new_state.theme = "Dracula Solid";
    const auto saved = SessionFile(m_path, steps).save_session(new_state);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "Access is denied");
    EXPECT_EQ(read_file(m_path), before);
    EXPECT_FALSE(has_temporary_file(m_path.parent_path()));
}

TEST(SessionFileTest, PathWithoutFolderCannotBeSaved) {
    // A bare file name has an empty parent path. The save reports that instead of falling back to
    // the current directory.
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

// Something at the session path that is no regular file must not stall the start (a FIFO would
// wait for a writer for ever); it is a load error, and nothing is read from it.
TEST_F(SessionStoreTest, WhatIsNoRegularFileIsALoadErrorWithoutBlocking) {
    fs::create_directories(m_path.parent_path());
    // Each maker puts a different kind of entry at m_path. ASSERT macros need a function returning
    // void, and inside a lambda they leave just the lambda.
    const std::function<void()> makers[] = {
        [&] { ASSERT_EQ(::mkfifo(m_path.c_str(), 0600), 0) << std::strerror(errno); },
        [&] { fs::create_directory(m_path); },
        [&] { fs::create_symlink("/dev/null", m_path); },
        [&] {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_GE(fd, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // The strict comparison leaves room for a terminator. The address starts zeroed, so
            // memcpy can copy the path without its null byte. Binding creates the socket's entry
            // in the folder, and closing the descriptor does not remove it.
            ASSERT_LT(m_path.native().size(), sizeof address.sun_path);
            std::memcpy(address.sun_path, m_path.c_str(), m_path.native().size());
            ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
                << std::strerror(errno);
            ::close(fd);
        },
    };
    for (const auto& make : makers) {
        // Clears the previous entry so that the next maker finds the name free; a link is removed
        // itself, not its target.
        fs::remove_all(m_path);
        make();
        // Does not follow links, so the trace tells the link to /dev/null from a device.
        SCOPED_TRACE(static_cast<int>(fs::symlink_status(m_path).type()));
        const auto loaded = SessionFile(m_path).load_session();
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error(), "Session file is not a regular file");
    }
    // A link to a regular file is read through.
    fs::remove_all(m_path);
    write_file(m_path.parent_path() / "real.json", R"({"theme":"Nord Dark"})");
    // A relative target is resolved from the folder of the link, so this names the real.json
    // beside it.
    fs::create_symlink("real.json", m_path);
    const auto linked = SessionFile(m_path).load_session();
    ASSERT_TRUE(linked) << linked.error();
    EXPECT_EQ(linked->theme, std::optional<std::string>("Nord Dark"));
}

// A session file that only its owner may read stays so after the next save.
TEST_F(SessionStoreTest, SavingKeepsTheModeOfTheFileItReplaces) {
    const SessionFile file(m_path);
    ASSERT_TRUE(file.save_session(domain::SessionState{}));
    fs::permissions(m_path, fs::perms(0600));
    domain::SessionState state;
    state.repository = fs::path("/private/repo");
    ASSERT_TRUE(file.save_session(state));
    EXPECT_EQ(fs::status(m_path).permissions(), fs::perms(0600));
    const auto loaded = file.load_session();
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->repository, state.repository);
}

// The saved session is a regular file that only its owner may read, whatever stood at its path:
// a link is replaced, not written through, and no earlier mode (or a device's 0666) carries over.
TEST_F(SessionStoreTest, SavedFileIsRegularAndOwnerOnlyWhateverWasThere) {
    const fs::path other = m_app_data.path() / "other.json";
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    // A save that wrote through the /dev/zero link would succeed yet leave no regular file behind,
    // and reading through it would never end.
    const std::vector<Case> cases = {
        {"nothing", [] {}},
        {"file of mode 0666", [&] { write_file(m_path, "{}"); fs::permissions(m_path, fs::perms(0666)); }},
        {"link to /dev/zero", [&] { fs::create_directories(m_path.parent_path()); fs::create_symlink("/dev/zero", m_path); }},
        {"link to a file of mode 0644", [&] {
             write_file(other, "{}");
             fs::permissions(other, fs::perms(0644));
             fs::create_directories(m_path.parent_path());
             fs::create_symlink(other, m_path);
         }},
    };
    // With an empty umask no permission bits are masked off, so the 0600 expected below has to
    // come from the save itself.
    const mode_t old_mask = ::umask(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the whole folder means the "nothing" case also covers creating it.
        fs::remove_all(m_path.parent_path());
        fs::remove(other);
        c.make();
        domain::SessionState state;
        state.theme = "Nord Dark";
        ASSERT_TRUE(SessionFile(m_path).save_session(state));
        // symlink_status reports a link as a link, so one that survived the save would show here;
        // fs::status would look through it.
        const auto status = fs::symlink_status(m_path);
        EXPECT_EQ(status.type(), fs::file_type::regular);
        EXPECT_EQ(status.permissions(), fs::perms(0600));
        EXPECT_EQ(SessionFile(m_path).load_session().value_or(domain::SessionState{}).theme, state.theme);
        // True just for the last case, since other.json is deleted at the start of each round.
        if (fs::exists(other)) {
            EXPECT_EQ(read_file(other), "{}") << "a link's target is left alone";
        }
    }
    ::umask(old_mask);
}

// Numbers in the file never follow a locale's decimal comma: the bytes written under a German
// locale are the bytes written under the C locale, and they read back the same.
TEST_F(SessionStoreTest, FileIsTheSameByteForByteUnderADecimalCommaLocale) {
    std::string why;
    const auto german = testing::decimal_comma_locale(&why);
    // Without such a locale installed there is nothing to compare, so the test is skipped with the
    // reason.
    if (!german) GTEST_SKIP() << why;
    domain::SessionState state;
    state.repository = fs::path("/work/repo");
    state.filter.since = "2024-01-01";
    // The values cover a sign, a fraction, a number large enough for a thousands separator, and an
    // exponent.
    state.window = domain::WindowPlacement{-1920.5f, 0.25f, 100000.0f, 1e-7f, domain::WindowMode::Windowed};
    const SessionFile file(m_path);

    ASSERT_TRUE(file.save_session(state));
    const std::string in_c = read_file(m_path);

    // Copied into a string because a later setlocale call may overwrite the buffer this one
    // returns.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, german->c_str()), nullptr);
    std::locale::global(std::locale(german->c_str()));
    // Shows that the locale really took effect; otherwise equal bytes would prove nothing.
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    const auto saved = file.save_session(state);
    const std::string in_german = read_file(m_path);
    const auto loaded = file.load_session();
    // Both locales are restored before the results are asserted, because a failing ASSERT returns
    // at once. The C++ call comes first: setting the classic locale also sets the C locale to "C",
    // which would undo a setlocale made before it.
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, before.c_str());

    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(in_german, in_c);
    // Equal files could still both be wrong, so the number format itself is pinned too.
    EXPECT_NE(in_c.find(R"("x":-1920.5,"y":0.25,"width":100000.0,"height":1e-7,)"), std::string::npos) << in_c;
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(*loaded, state);
}

}  // namespace
}  // namespace tesk::infrastructure::session_store
