/*
 * Drives the start routine run_app inside a ui::App on the headless platform and checks what a run
 * leaves behind: windows, session file, error lines, outcome and the quit. The fixture gives a
 * test its own application-data folder and serves that path through an environment lookup, so
 * neither the real environment nor a real session takes part. A test usually writes session.json,
 * calls run() with command-line arguments and then inspects the window and the shared results.
 * Work that ends in the background shows only after run_until_parked. Two tests go through
 * prepare_start, which can begin the repository read before there is an application.
 */
#include "main/start.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <map>
#include <sstream>

#include "platform/events/named_event.hpp"
#include "support/git_repo.hpp"
#include "support/temp_dir.hpp"
#include "ui/headless/headless_platform.hpp"

namespace tesk::main {
namespace {

namespace fs = std::filesystem;

// One run of the start routine on the headless backend, with its own application-data folder.
class RunAppTest : public ::testing::Test {
protected:
    RunAppTest() : m_platform(std::make_shared<ui::headless::HeadlessPlatform>()), m_app(m_platform) {
        // An output stream does not create folders, so without this write_session would write
        // nothing and the tests with a stored session would run without one.
        fs::create_directories(m_session_file.parent_path());
        m_env["LOCALAPPDATA"] = m_app_data.path().string();
    }

    platform::EnvLookup env() {
        // Looks names up in m_env at call time, so a later change to the map is seen, and a name
        // that is not in the map counts as unset. The lookup holds a pointer to the fixture and
        // must not outlive it.
        return [this](std::string_view name) -> std::optional<std::string> {
            const auto found = m_env.find(std::string(name));
            if (found == m_env.end()) return std::nullopt;
            return found->second;
        };
    }

    void run(const std::vector<std::string>& arguments, std::shared_ptr<PreparedStart> prepared = nullptr) {
        LaunchOptions options = parse_launch_options(arguments, false);
        // The options are moved into run_app below, so the shared flag is copied out first; the
        // tests read it after the run.
        m_started = options.started;
        StartContext context;
        context.env = env();
        context.prepared = std::move(prepared);
        context.errors = &m_errors;
        // The context dies with this call. The shared outcome stays readable for the test.
        m_outcome = context.outcome;
        // The lambda refers to locals of this method, so it has to be called before m_app.run
        // returns. On the headless platform that return does not mean a quit: the tests go on to
        // press keys and park the same application.
        m_app.run([&](ui::App& app) { run_app(std::move(options), app, context); });
    }

    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before a run reads it.
    void write_session(const std::string& bytes) const { std::ofstream(m_session_file, std::ios::binary) << bytes; }
    [[nodiscard]] std::string session_text() const {
        std::ifstream in(m_session_file, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }
    // The root view of the one main window, or none.
    std::optional<ui::Entity<presentation::app::Tesk>> main_view() {
        // The count is checked with EXPECT because ASSERT cannot be used in a function that
        // returns a value; the empty result lets the caller stop instead. The window holds a weak
        // handle to its root, so upgrade is needed to reach the view.
        auto views = m_app.windows_with_root<presentation::app::Tesk>();
        EXPECT_EQ(views.size(), 1u);
        if (views.size() != 1u) return std::nullopt;
        return views[0].root.upgrade();
    }
    ui::headless::HeadlessWindow& window() {
        EXPECT_NE(m_platform->last_window(), nullptr);
        return *m_platform->last_window();
    }

    // Declaration order matters here: the session path is built from this folder, so the folder
    // has to come first.
    testing::TempDir m_app_data{"appdata"};
    fs::path m_session_file = m_app_data.path() / "Tesk" / "session.json";
    std::map<std::string, std::string> m_env;
    std::ostringstream m_errors;
    // Declared before m_app, which is constructed from it.
    std::shared_ptr<ui::headless::HeadlessPlatform> m_platform;
    ui::App m_app;
    std::shared_ptr<bool> m_started;
    std::shared_ptr<StartOutcome> m_outcome;
};

TEST_F(RunAppTest, EmptyRunTouchesNoSessionAndQuitsOnCtrlQAtOnce) {
    const std::string stored = R"({"theme":"Tokyo Night","window":null})";
    write_session(stored);
    run({"--empty"});
    ASSERT_EQ(m_platform->windows().size(), 1u);
    EXPECT_EQ(window().title(), "Tesk");
    EXPECT_FALSE(m_app.is_quitting());
    auto views = m_app.windows_with_root<presentation::app::Tesk>();
    ASSERT_EQ(views.size(), 1u);
    // Even a running operation does not hold up the quit of a bare run.
    views[0].root.update([](presentation::app::Tesk& v) { v.operation_running = true; });
    window().key_down("ctrl-q");
    EXPECT_TRUE(m_app.is_quitting());
    // Compared byte for byte, so even saving the same state again in another form would fail the
    // test.
    EXPECT_EQ(session_text(), stored);
    EXPECT_EQ(m_errors.str(), "");
    EXPECT_FALSE(m_outcome->window_failed);
}

TEST_F(RunAppTest, StartupCheckRecordsTheFirstFrameAndQuits) {
    run({"--startup-check"});
    ASSERT_NE(m_started, nullptr);
    // The flag is set by this run and stays false in the test below, where no window opens. That
    // difference tells a passed check from a failed one.
    EXPECT_TRUE(*m_started);
    EXPECT_TRUE(m_app.is_quitting());
    EXPECT_FALSE(fs::exists(m_session_file));
}

TEST_F(RunAppTest, WindowThatCannotOpenIsReportedAndFailsTheRun) {
    for (const char* mode : {"--startup-check", "/some/repository"}) {
        // Both modes end in a quit, so each pass needs a fresh platform and application rather
        // than those of the fixture.
        auto platform = std::make_shared<ui::headless::HeadlessPlatform>();
        ui::App app(platform);
        platform->fail_next_window(ui::ErrorChain{"No display", {"cannot connect", "refused"}});
        const std::vector<std::string> arguments = {mode};
        // The second argument stands for TESK_DISABLE_SESSION being set, which keeps the run with
        // a repository path away from any session.
        LaunchOptions options = parse_launch_options(arguments, true);
        const auto started = options.started;
        StartContext context;
        std::ostringstream errors;
        context.errors = &errors;
        const auto outcome = context.outcome;
        app.run([&](ui::App& a) { run_app(std::move(options), a, context); });
        // The chain is flattened into one line: the message first, then its causes in order,
        // joined by colons.
        EXPECT_EQ(errors.str(), "Failed to open Tesk window: No display: cannot connect: refused\n") << mode;
        EXPECT_TRUE(outcome->window_failed) << mode;
        EXPECT_FALSE(*started) << mode;
        EXPECT_TRUE(app.is_quitting()) << mode;
    }
}

TEST_F(RunAppTest, UnreadableSessionGivesOneLineAndTheCentredDefault) {
    write_session("{");
    run({"--no-session", "--empty"});  // the file is not even looked at
    EXPECT_EQ(m_errors.str(), "");

    // A second application on the same platform, with its own error stream, so the output of the
    // first run cannot be mistaken for that of this one.
    ui::App app(m_platform);
    LaunchOptions options = parse_launch_options({}, false);
    StartContext context;
    context.env = [this](std::string_view name) -> std::optional<std::string> {
        if (name == "LOCALAPPDATA") return m_app_data.path().string();
        return std::nullopt;
    };
    std::ostringstream errors;
    context.errors = &errors;
    app.run([&](ui::App& a) { run_app(std::move(options), a, context); });
    const std::string line = errors.str();
    EXPECT_TRUE(line.starts_with("Could not load Tesk session: ")) << line;
    // The parser's message must not bring line breaks of its own.
    EXPECT_EQ(std::ranges::count(line, '\n'), 1);
    // The default display is 1920 x 1080 with a 40 px task bar.
    const ui::WindowBounds bounds = window().window_bounds();
    // The task bar leaves 1920 x 1040. Centring a 1200 x 800 window there gives x = (1920 - 1200)
    // / 2 = 360 and y = (1040 - 800) / 2 = 120, the origin compared below.
    EXPECT_EQ(bounds.mode, ui::WindowMode::Windowed);
    // The headless window keeps its own fixed size, so only the placement is compared.
    EXPECT_EQ(bounds.restore.origin, (ui::Point{360, 120}));
}

TEST_F(RunAppTest, SavedMaximizedPlacementOpensMaximizedOverItsRestoreRectangle) {
    // The stored rectangle is the one to return to, not the maximized one, so 100, 50 must come
    // back as the restore origin while the mode is maximized.
    write_session(R"({"window":{"x":100.0,"y":50.0,"width":1000.0,"height":600.0,"mode":"maximized"}})");
    run({});
    EXPECT_EQ(m_errors.str(), "");
    const ui::WindowBounds bounds = window().window_bounds();
    EXPECT_EQ(bounds.mode, ui::WindowMode::Maximized);
    EXPECT_EQ(bounds.restore.origin, (ui::Point{100, 50}));
}

TEST_F(RunAppTest, NormalRunOpensTheRepositoryAndTheQuitSavesTheSession) {
    testing::GitRepo repo;
    repo.commit("first", {{"a.txt", "a"}});
    run({repo.root().string()});
    // The history is read in the background; the snapshot is there only once the loop has nothing
    // left to do.
    m_app.run_until_parked();
    const auto view = main_view();
    ASSERT_TRUE(view.has_value());
    ASSERT_TRUE((*view)->snapshot.has_value()) << (*view)->error_banner.value_or("");
    m_app.run_until_parked();
    EXPECT_EQ(window().title(), "Tesk — " + repo.root().filename().string());
    window().key_down("ctrl-q");
    EXPECT_TRUE(m_app.is_quitting());
    // Read straight after the key press with no further parking, so the save has to happen within
    // the quit itself.
    EXPECT_NE(session_text().find(repo.root().string()), std::string::npos);
}

TEST_F(RunAppTest, TheRepositoryReadStartsBeforeAnyWindowAndTheMainViewTakesItOver) {
    testing::GitRepo repo;
    const std::string first = repo.commit("first", {{"a.txt", "a"}});
    const std::vector<std::string> arguments{repo.root().string()};
    auto prepared = std::make_shared<PreparedStart>(
        prepare_start(parse_launch_options(arguments, false), env(), m_errors));
    ASSERT_TRUE(prepared->load.has_value());
    EXPECT_EQ(prepared->load->path, repo.root());
    // The read ends with no application, window or loop running.
    ASSERT_EQ(prepared->load->result.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    // A commit made after that read: a view that read the repository again would show it.
    repo.commit("second", {{"b.txt", "b"}});
    // The same arguments as for the prepared start, so the path the view wants is the one already
    // read.
    run(arguments, prepared);
    m_app.run_until_parked();
    const auto view = main_view();
    ASSERT_TRUE(view.has_value());
    ASSERT_TRUE((*view)->snapshot.has_value()) << (*view)->error_banner.value_or("");
    EXPECT_FALSE((*view)->busy);
    // The read taken over counts as the first load of the view; a second one would raise the
    // number.
    EXPECT_EQ((*view)->load_generation, 1u);
    ASSERT_TRUE((*view)->history_page);
    ASSERT_EQ((*(*view)->history_page)->commits.size(), 1u);
    EXPECT_EQ((*(*view)->history_page)->commits[0].id, first);
}

TEST_F(RunAppTest, ARunWithoutARepositoryToOpenStartsNoRead) {
    // No session file exists yet, so the run with no arguments has no repository to restore
    // either.
    for (const auto& arguments : std::vector<std::vector<std::string>>{{}, {"--empty"}, {"--startup-check"}}) {
        const PreparedStart prepared = prepare_start(parse_launch_options(arguments, false), env(), m_errors);
        EXPECT_FALSE(prepared.load.has_value()) << (arguments.empty() ? "" : arguments[0]);
        EXPECT_TRUE(prepared.git);
    }
    // A repository restored from the session opens with its filter.
    write_session(R"({"repository":"/nowhere/repo","filter":{"query":"fix"}})");
    const PreparedStart restored = prepare_start(parse_launch_options({}, false), env(), m_errors);
    ASSERT_TRUE(restored.load.has_value());
    // The folder does not exist, yet a load is still begun for it, and preparing writes nothing to
    // the error stream.
    EXPECT_EQ(restored.load->path, fs::path("/nowhere/repo"));
    EXPECT_EQ(restored.load->filter.query, "fix");
    EXPECT_EQ(m_errors.str(), "");
}

TEST_F(RunAppTest, StartAfterAnUpdateSetsTheFirstFrameEventOfTheOldProcess) {
    // This test plays the installer: it provides the event of the "old" process id.
    const std::string pid = std::to_string(::getpid());
    // Created before the run, so the event is already there when the new process looks for it. The
    // test's own process id keeps the name apart from that of a test running in parallel.
    auto event = platform::NamedEvent::create("Local\\TeskFirstFrame-" + pid);
    ASSERT_TRUE(event && *event);
    run({"--after-update=" + pid});
    m_app.run_until_parked();
    // A timeout of zero only polls: the event must have been set by the time the loop was parked.
    auto signalled = (*event)->wait(0);
    ASSERT_TRUE(signalled) << signalled.error();
    EXPECT_TRUE(*signalled);
}

}  // namespace
}  // namespace tesk::main
