/*
 * Checks how start_session turns launch options and the environment into a session slot, or into
 * none. The fixture's start() parses the arguments, looks variables up in a map instead of the
 * real environment and collects error lines in a stream. A test prepares session.json in a
 * temporary folder, starts, and then compares the slot, the stream and the bytes on disk. No
 * application or window is involved.
 */
#include "main/start_session.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>

#include "support/temp_dir.hpp"

namespace tesk::main {
namespace {

namespace fs = std::filesystem;

class StartSessionTest : public ::testing::Test {
protected:
    StartSessionTest() {
        fs::create_directories(m_file.parent_path());
        m_env["LOCALAPPDATA"] = m_app_data.path().string();
    }

    void write_session(const std::string& bytes) const { std::ofstream(m_file, std::ios::binary) << bytes; }
    [[nodiscard]] std::string session_text() const {
        std::ifstream in(m_file, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }

    std::optional<presentation::app::SessionSlot> start(const std::vector<std::string>& args) {
        // Only the presence of the variable is passed on, not its value, so an empty one disables
        // the session too.
        const auto options = parse_launch_options(args, m_env.contains("TESK_DISABLE_SESSION"));
        const auto lookup = [this](std::string_view name) -> std::optional<std::string> {
            const auto found = m_env.find(std::string(name));
            if (found == m_env.end()) return std::nullopt;
            return found->second;
        };
        return start_session(options, lookup, m_errors);
    }

    // Must stay ahead of m_file, whose path is built from it.
    testing::TempDir m_app_data{"appdata"};
    fs::path m_file = m_app_data.path() / "Tesk" / "session.json";
    std::map<std::string, std::string> m_env;
    std::ostringstream m_errors;
};

TEST_F(StartSessionTest, LoadsTheStoredState) {
    write_session(R"({"theme":"Tokyo Night","sidebar_visible":false})");
    const auto slot = start({});
    ASSERT_TRUE(slot.has_value());
    ASSERT_NE(slot->store, nullptr);
    EXPECT_EQ(slot->state.theme, "Tokyo Night");
    EXPECT_FALSE(slot->state.sidebar_visible);
    EXPECT_EQ(m_errors.str(), "");
}

// A save cut short by a kill leaves its temporary file beside the session; the next start with a
// session removes it once it is old enough to be no save in progress, and nothing else.
TEST_F(StartSessionTest, RemovesTheTemporaryFilesOfAKilledSave) {
    write_session(R"({"theme":"Tokyo Night"})");
    const fs::path folder = m_file.parent_path();
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // One file for each reason to keep or remove: an old one with the temporary prefix, a fresh
    // one with it, and an old one without it. Only the first may go.
    for (const char* name : {".tmpKILLED", ".tmpRecent", "notes.txt"}) std::ofstream(folder / name) << "{";
    // New files carry the current time, so age has to be set by hand; .tmpRecent keeps its own and
    // passes for a save in progress.
    fs::last_write_time(folder / ".tmpKILLED", old);
    fs::last_write_time(folder / "notes.txt", old);
    ASSERT_TRUE(start({}).has_value());
    EXPECT_FALSE(fs::exists(folder / ".tmpKILLED"));
    EXPECT_TRUE(fs::exists(folder / ".tmpRecent"));
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
    // The clean-up shares the folder with the session itself, which must come through unchanged.
    EXPECT_EQ(session_text(), R"({"theme":"Tokyo Night"})");
}

TEST_F(StartSessionTest, UnreadableFileIsReportedAndReplacedByTheNextSave) {
    // JSON that breaks off after a key, as a partly written file would.
    write_session("{\"theme\":");
    const auto slot = start({"/some/repository"});
    ASSERT_TRUE(slot.has_value());
    // Nothing from the broken file is kept: the state equals a default one, and the run still gets
    // a slot so that it can save later.
    EXPECT_EQ(slot->state, domain::SessionState{});
    const std::string line = m_errors.str();
    EXPECT_TRUE(line.starts_with("Could not load Tesk session: ")) << line;
    EXPECT_TRUE(line.ends_with("\n"));
    EXPECT_EQ(std::ranges::count(line, '\n'), 1);

    ASSERT_TRUE(slot->store->save_session(slot->state));
    // A default state has no highest version, so the new file begins with null there, which also
    // shows that the broken text is gone.
    EXPECT_TRUE(session_text().starts_with("{\"highest_version\":null,"));
}

TEST_F(StartSessionTest, RunsWithoutASessionTouchNoFile) {
    const std::string stored = R"({"theme":"Tokyo Night"})";
    write_session(stored);
    const std::vector<std::vector<std::string>> runs = {
        {"--empty"}, {"--startup-check"}, {"--no-session"}, {"--no-session", "/repo"}};
    for (const auto& args : runs) {
        EXPECT_FALSE(start(args).has_value()) << args[0];
    }
    // Set to an empty string on purpose: the variable counts as soon as it exists. No argument
    // asks for a run without a session here.
    m_env["TESK_DISABLE_SESSION"] = "";
    EXPECT_FALSE(start({}).has_value());
    EXPECT_EQ(session_text(), stored);
    EXPECT_EQ(m_errors.str(), "");
}

TEST_F(StartSessionTest, NoApplicationDataFolderMeansNoSession) {
    m_env.clear();
    EXPECT_FALSE(start({}).has_value());
    // A relative folder would depend on the working directory; it is treated like a missing one.
    m_env["LOCALAPPDATA"] = "relative/path";
    EXPECT_FALSE(start({}).has_value());
}

}  // namespace
}  // namespace tesk::main
