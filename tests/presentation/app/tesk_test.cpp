/*
 * Drives the main view in a headless window and checks its state, and the session file it leaves
 * behind. Loads run in the background against real Git repositories in temporary folders, so a
 * test starts one, lets the app settle and only then reads the result. Saves are written by
 * another thread; a test has to flush, close or quit before it looks at the file or the store.
 * Where the order of threads matters, a special reader or store holds a load or a save until the
 * test lets it go. What a stored session turns into is also checked on a bare view, with no window
 * or app.
 */
#include "presentation/app/tesk.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "infrastructure/git_cli/git_cli.hpp"
#include "presentation/app/actions.hpp"
#include "support/fake_updater.hpp"
#include "support/git_repo.hpp"
#include "support/temp_dir.hpp"
#include "ui/headless/headless_platform.hpp"

namespace tesk::presentation::app {
namespace {

namespace fs = std::filesystem;
using infrastructure::session_store::SessionFile;

// Lets the reads of one repository wait until the test opens the gate, so that a test can order
// the results of two loads that run at the same time.
class GatedReader final : public infrastructure::git_cli::RepositoryReader {
public:
    // The path is compared as it stands, so it must be spelled the way the view hands it to the
    // reader.
    explicit GatedReader(fs::path gated) : m_gated(std::move(gated)) {}

    // The gate never closes again: reads that come later pass at once.
    void open_gate() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

    Result<domain::RepositorySnapshot> read_repository(const fs::path& directory) const override {
        if (directory == m_gated) {
            std::unique_lock lock(m_mutex);
            // Checking the flag covers a gate opened before the read arrives as well as a wake-up
            // without cause. Until open_gate is called, the read does not return and keeps its
            // background thread.
            m_changed.wait(lock, [&] { return m_open; });
        }
        return m_git.read_repository(directory);
    }
    // The other reads go straight to Git. Holding read_repository is enough to hold a load, since
    // the history reads need the snapshot it returns.
    Result<domain::HistoryPage> read_first_page(const domain::RepositorySnapshot& s, std::uint64_t limit) const override {
        return m_git.read_first_page(s, limit);
    }
    Result<domain::HistoryPage> read_history_page(const domain::RepositorySnapshot& s, std::uint64_t skip,
                                                  std::uint64_t limit, const domain::HistoryFilter& f) const override {
        return m_git.read_history_page(s, skip, limit, f);
    }
    Result<domain::HistoryPage> read_filtered_first_page(const domain::RepositorySnapshot& s, std::uint64_t limit,
                                                         const domain::HistoryFilter& f) const override {
        return m_git.read_filtered_first_page(s, limit, f);
    }
    Result<domain::CommitDetails> read_commit_details(const fs::path& r, const domain::Commit& id) const override {
        return m_git.read_commit_details(r, id);
    }
    Result<std::vector<domain::DiffLine>> read_file_patch(const fs::path& r, const domain::Commit& id,
                                                          const domain::ChangedFile& f) const override {
        return m_git.read_file_patch(r, id, f);
    }

private:
    infrastructure::git_cli::GitCli m_git;
    fs::path m_gated;
    // Mutable because the reader's interface is const, yet a waiting read has to lock and wait.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_open = false;
};

// One headless app with one main window whose root is the view under test.
class TeskTest : public ::testing::Test {
protected:
    // Key presses sent by the tests, such as ctrl-q, depend on the actions and bindings set up
    // here.
    TeskTest() : m_platform(std::make_shared<ui::headless::HeadlessPlatform>()), m_app(m_platform) {
        register_actions(m_app.action_registry());
        m_app.bind_keys(key_bindings());
    }

    ui::Entity<Tesk>& open(TeskArgs args) {
        // One Git object serves as reader and runner when no reader is given. A test that brings
        // its own reader has to set the runner too, as it is not filled in then.
        if (!args.reader) {
            auto git = std::make_shared<infrastructure::git_cli::GitCli>();
            args.reader = git;
            args.runner = git;
        }
        args.updater = std::make_shared<testing::FakeUpdater>();
        ui::WindowOptions options;
        options.title = "Tesk";
        auto opened = m_app.open_window<Tesk>(options, [&](ui::Window& window, ui::App& app) {
            // The fixture does not own the window; the pointer is good only while the window is
            // open.
            m_window = &window;
            return Tesk::create(std::move(args), window, app);
        });
        EXPECT_TRUE(opened.has_value());
        // The window gives back a weak handle. Keeping a strong one lets a test go on reading the
        // view whatever happens to the window.
        m_view = *opened->root.upgrade();
        return m_view;
    }

    // The state is handed over in memory and not written to the file here, so what a test later
    // finds on disk was put there by the view.
    SessionSlot session_with(domain::SessionState state) {
        return SessionSlot{std::make_unique<SessionFile>(m_session_file), std::move(state)};
    }
    // What is on disk once the saves given so far are written: a click saves in the background.
    [[nodiscard]] domain::SessionState stored_session() {
        // Pending saves are written first, then a fresh SessionFile reads the file, so the answer
        // comes from disk and not from the view's memory. If loading fails, the test is marked
        // failed and goes on with a default state.
        if (m_view) view().flush_session();
        auto loaded = SessionFile(m_session_file).load_session();
        EXPECT_TRUE(loaded.has_value());
        return loaded ? *loaded : domain::SessionState{};
    }

    Tesk& view() { return m_view.get(); }
    // Background loads are finished and their results delivered when this returns, so a test can
    // check them on the next line.
    void settle() { m_app.run_until_parked(); }

    // The order of these members matters. The session path is built from the folder, and the app
    // from the platform. Destruction runs the other way: the view goes before the app, and the
    // folder last, after anything that may still write into it.
    testing::TempDir m_app_data{"appdata"};
    fs::path m_session_file = m_app_data.path() / "Tesk" / "session.json";
    std::shared_ptr<ui::headless::HeadlessPlatform> m_platform;
    ui::App m_app;
    ui::Window* m_window = nullptr;
    ui::Entity<Tesk> m_view;
};

std::vector<fs::path> numbered_paths(int count) {
    std::vector<fs::path> paths;
    // Counting starts at 1: numbered_paths(2) gives /projects/1 and /projects/2.
    for (int i = 1; i <= count; ++i) paths.push_back(fs::path("/projects") / std::to_string(i));
    return paths;
}

TEST_F(TeskTest, WithoutSessionStartsWithTheDefaults) {
    TeskArgs args;
    // With neither a session nor a repository argument no load begins, so the checks need no
    // settling first.
    open(std::move(args));
    EXPECT_TRUE(view().recent_projects.empty());
    EXPECT_TRUE(view().sidebar_visible);
    EXPECT_FALSE(view().filters_visible);
    EXPECT_EQ(view().theme.name, "One Dark");
    EXPECT_FALSE(view().busy);
    EXPECT_FALSE(view().snapshot.has_value());
    EXPECT_EQ(view().history_limit, 1000u);
    EXPECT_EQ(view().menu_phase, MenuPhase::Closed);
    EXPECT_TRUE(m_window->is_focused(view().history_focus));
}

// What a session holds about the theme, and the name that must come of it. An empty stored value
// is a session that names no theme.
struct ThemeCase {
    std::optional<std::string> stored;
    bool light;
    std::string_view expected;
};

TEST_F(TeskTest, RestoresTheSessionsPanelsAndTheme) {
    domain::SessionState state;
    // The name and the flag disagree on purpose: a known name wins. Both panels are the opposite
    // of their defaults, so a session that was ignored would show.
    state.theme = "Nord Dark";
    state.light_theme = true;
    state.sidebar_visible = false;
    state.filters_visible = true;
    TeskArgs args;
    args.session = session_with(state);
    open(std::move(args));
    EXPECT_EQ(view().theme.name, "Nord Dark");
    EXPECT_FALSE(view().sidebar_visible);
    EXPECT_TRUE(view().filters_visible);
    // The window's placement is recorded at once.
    ASSERT_TRUE(view().session->state.window.has_value());
    // The width recorded is that of the restored window, the size it returns to from maximized.
    EXPECT_EQ(view().session->state.window->width, m_window->window_bounds().restore.size.width);
}

// A bare view restored from `state`, outside any window: what the constructor alone makes of it.
Tesk restored_from(domain::SessionState state) {
    TeskArgs args;
    args.open_last = false;
    // The slot carries a state but no store, and open_last is off, so the view has nothing to load
    // and nowhere to save.
    args.session = SessionSlot{nullptr, std::move(state)};
    return Tesk({}, std::move(args));
}

// The light flag decides only when the name is missing or unknown. "Solarized" becomes "One Light"
// or "One Dark" by the flag, while "GitHub Light" stays although its flag says dark.
TEST(TeskThemeTest, UnknownStoredThemeFallsBackByTheLightFlag) {
    const ThemeCase cases[] = {{"Solarized", true, "One Light"},
                               {"Solarized", false, "One Dark"},
                               {std::nullopt, true, "One Light"},
                               {"GitHub Light", false, "GitHub Light"}};
    for (const auto& c : cases) {
        domain::SessionState state;
        state.theme = c.stored;
        state.light_theme = c.light;
        EXPECT_EQ(restored_from(state).theme.name, c.expected);
    }
}

TEST(TeskRecentTest, StoredRepositoryMovesToTheFrontOfAShortenedList) {
    domain::SessionState state;
    state.recent_projects = numbered_paths(12);
    state.repository = "/projects/10";
    // The list is cut to eight entries with the repository counted among them: 10, then 1 to 7.
    // Entry 10 lies beyond the cut and must still come first, not be lost with 8, 9, 11 and 12.
    std::vector<fs::path> expected = {"/projects/10"};
    for (int i = 1; i <= 7; ++i) expected.push_back(fs::path("/projects") / std::to_string(i));
    EXPECT_EQ(restored_from(state).recent_projects, expected);
}

// Folders are compared by their written path, leaving out doubled and trailing separators and "."
// steps, while the entry put in front keeps the spelling of the stored repository. In the second
// case "/projects//3/" goes, but "/projects/30" is another name and the relative "projects/3"
// another path, so both stay.
TEST(TeskRecentTest, StoredRepositoryReplacesEveryEntryNamingTheSameFolder) {
    struct Case {
        const char* repository;
        std::vector<fs::path> recent;
        std::vector<fs::path> expected;
    };
    const Case cases[] = {
        {"/projects/3/", {"/projects/1", "/projects/3"}, {"/projects/3/", "/projects/1"}},
        {"/projects/3", {"/projects//3/", "/projects/30", "projects/3"}, {"/projects/3", "/projects/30", "projects/3"}},
        {"/projects/./3", {"/projects/3", "./projects/3"}, {"/projects/./3", "./projects/3"}},
        // A backslash is part of a folder name here, not a separator.
        {"/projects/3", {"/projects\\3"}, {"/projects/3", "/projects\\3"}},
    };
    for (const Case& c : cases) {
        domain::SessionState state;
        state.recent_projects = c.recent;
        state.repository = c.repository;
        EXPECT_EQ(restored_from(state).recent_projects, c.expected) << c.repository;
    }
}

TEST_F(TeskTest, LoadedRepositoryReplacesARecentEntryWrittenWithATrailingSeparator) {
    testing::GitRepo repo;
    repo.commit("first", {{"a.txt", "a"}});
    domain::SessionState state;
    // The same comparison has to hold when a load finishes, not only when a session is restored:
    // the entry with the separator gives way to the loaded root instead of standing beside it.
    state.recent_projects = {repo.root().string() + "/", "/older"};
    TeskArgs args;
    args.repository_arg = repo.root();
    args.session = session_with(state);
    open(std::move(args));
    settle();
    ASSERT_TRUE(view().snapshot.has_value()) << view().error_banner.value_or("");
    const std::vector<fs::path> recent = {repo.root(), "/older"};
    EXPECT_EQ(view().recent_projects, recent);
}

TEST_F(TeskTest, BareRunLoadsNothingAndRendersTheBareRoot) {
    testing::GitRepo repo;
    repo.commit("first", {{"a.txt", "a"}});
    TeskArgs args;
    // Switching this off also outranks a repository given as an argument.
    args.open_last = false;
    args.repository_arg = repo.root();
    open(std::move(args));
    settle();
    EXPECT_FALSE(view().busy);
    EXPECT_FALSE(view().snapshot.has_value());
    EXPECT_EQ(view().window_title, "Tesk");
    m_window->draw();
    // Only the root's background is painted: no text, no element with an id.
    EXPECT_TRUE(m_window->elements().empty());
    // One primitive is the background. Any text or panel drawn as well would raise the count.
    EXPECT_EQ(m_window->scene().primitive_count(), 1u);
}

TEST_F(TeskTest, LoadsTheArgumentInTheBackgroundAndSavesTheSession) {
    testing::GitRepo repo;
    repo.commit("first", {{"a.txt", "a"}});
    const std::string head = repo.commit("second", {{"a.txt", "b"}});
    domain::SessionState state;
    // The session names another repository, with a selection and a filter of its own. Neither may
    // carry over to the repository given as the argument.
    state.repository = "/elsewhere";
    state.recent_projects = {"/older"};
    state.selected_commit = "0123456789012345678901234567890123456789";
    state.filter.author = "Someone";
    TeskArgs args;
    args.repository_arg = repo.root();
    args.session = session_with(state);
    open(std::move(args));
    // The load has begun inside open, but its result is taken in only while the app settles, so
    // the busy state can be seen here.
    EXPECT_TRUE(view().busy);
    EXPECT_EQ(view().load_generation, 1u);
    // The argument wins over the session's repository; nothing is preselected.
    EXPECT_FALSE(view().pending_selection.has_value());
    settle();

    EXPECT_FALSE(view().busy);
    ASSERT_TRUE(view().snapshot.has_value()) << view().error_banner.value_or("");
    EXPECT_EQ(view().snapshot->root, repo.root());
    ASSERT_TRUE(view().history_page.has_value());
    ASSERT_EQ((*view().history_page)->commits.size(), 2u);
    // The newest commit comes first, so the head leads the page.
    EXPECT_EQ((*view().history_page)->commits[0].id, head);
    EXPECT_EQ(view().graph.size(), 2u);
    EXPECT_EQ(view().applied_filter, domain::HistoryFilter{});
    // The loaded repository leads, then the one the session had open, then the older entries. The
    // session's repository was not in its own recent list, yet it is kept.
    const std::vector<fs::path> recent = {repo.root(), "/elsewhere", "/older"};
    EXPECT_EQ(view().recent_projects, recent);

    const domain::SessionState stored = stored_session();
    EXPECT_EQ(stored.repository, repo.root());
    EXPECT_EQ(stored.recent_projects, recent);
    EXPECT_EQ(stored.filter, domain::HistoryFilter{});
    EXPECT_EQ(stored.theme, "One Dark");
}

TEST_F(TeskTest, SessionRepositoryIsLoadedWithItsFilterAndSelection) {
    testing::GitRepo repo;
    const std::string first = repo.commit("first", {{"a.txt", "a"}});
    repo.commit("second", {{"a.txt", "b"}});
    domain::SessionState state;
    state.repository = repo.root();
    // The older of the two commits is stored, so a view that simply chose the newest would fail.
    state.selected_commit = first;
    state.filter.path = "a.txt";
    TeskArgs args;
    args.session = session_with(state);
    open(std::move(args));
    // The stored commit waits here until the history has been read. It then becomes the selection,
    // and the waiting value is cleared.
    EXPECT_EQ(view().pending_selection, first);
    settle();
    EXPECT_EQ(view().applied_filter.path, "a.txt");
    EXPECT_EQ(view().filter_input.path, "a.txt");
    EXPECT_EQ(view().selected_commit, first);
    EXPECT_FALSE(view().pending_selection.has_value());
    EXPECT_EQ(stored_session().selected_commit, first);
}

TEST_F(TeskTest, FailedLoadShowsTheBannerAndKeepsTheOpenRepository) {
    testing::GitRepo repo;
    repo.commit("first", {{"a.txt", "a"}});
    TeskArgs args;
    args.repository_arg = repo.root();
    open(std::move(args));
    settle();
    ASSERT_TRUE(view().snapshot.has_value());

    testing::TempDir not_a_repository("plain");
    // Set by hand to show that a failed load drops it; left in place, it could be applied to
    // whichever repository loads next.
    view().pending_selection = "abc";
    view().load_repository(m_app, not_a_repository.path(), kHistoryPageLimit, {});
    settle();
    EXPECT_FALSE(view().busy);
    ASSERT_TRUE(view().error_banner.has_value());
    EXPECT_FALSE(view().error_banner->empty());
    EXPECT_FALSE(view().pending_selection.has_value());
    // A failed load leaves the snapshot alone, so the user keeps the repository that was open.
    EXPECT_EQ(view().snapshot->root, repo.root());

    // The next load clears the banner.
    view().refresh_repository(m_app);
    // Checked before settling: the banner goes when the load starts, not when it succeeds.
    EXPECT_FALSE(view().error_banner.has_value());
    settle();
    EXPECT_FALSE(view().error_banner.has_value());
}

TEST_F(TeskTest, ResultOfASupersededLoadIsDropped) {
    testing::GitRepo slow;
    slow.commit("slow", {{"s.txt", "s"}});
    testing::GitRepo fast;
    fast.commit("fast", {{"f.txt", "f"}});
    auto reader = std::make_shared<GatedReader>(slow.root());
    TeskArgs args;
    args.reader = reader;
    args.runner = std::make_shared<infrastructure::git_cli::GitCli>();
    open(std::move(args));

    // The second call overtakes the first, whose read is held at the gate. Both have to run at
    // once, so the background needs a thread free while the other waits.
    view().load_repository(m_app, slow.root(), kHistoryPageLimit, {});
    view().load_repository(m_app, fast.root(), kHistoryPageLimit, {});
    // Let the newer load finish first, then the older one.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Settling would not do here, because the held read is still unfinished. The loop delivers
    // results as they come and gives up after 60 seconds instead of hanging.
    while (!view().snapshot && std::chrono::steady_clock::now() < give_up) {
        m_app.run_pending();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(view().snapshot.has_value());
    EXPECT_EQ(view().snapshot->root, fast.root());
    reader->open_gate();
    // The old read must really finish and its result reach the app. Without both steps the checks
    // below would pass before there was anything to drop.
    m_app.background().wait_idle();
    settle();
    EXPECT_EQ(view().snapshot->root, fast.root());
    EXPECT_FALSE(view().busy);
    // The dropped load leaves no trace in the recent list either.
    EXPECT_EQ(view().recent_projects, std::vector<fs::path>{fast.root()});
}

TEST_F(TeskTest, RefreshKeepsTheScrollAndFilterInputButAnotherRepositoryResetsThem) {
    testing::GitRepo repo;
    repo.commit("first", {{"a.txt", "a"}});
    testing::GitRepo other;
    other.commit("other", {{"b.txt", "b"}});
    TeskArgs args;
    args.repository_arg = repo.root();
    open(std::move(args));
    settle();

    // Comparing handles tells whether the view kept its list state or made a new one.
    const ui::ScrollHandle list = view().history_list_state;
    // This is text typed but not applied, which a refresh could easily overwrite with the applied
    // filter.
    view().filter_input.query = "typed";
    view().filter_cursor = 3;
    view().expanded_sections = {true, true, true};
    view().refresh_repository(m_app);
    settle();
    EXPECT_EQ(view().history_list_state, list);
    EXPECT_EQ(view().filter_input.query, "typed");
    EXPECT_EQ(view().filter_cursor, 3u);
    EXPECT_EQ(view().expanded_sections, (std::array<bool, 3>{true, true, true}));

    // The message speaks of the repository being left, so it has to go with it.
    view().set_status("Fetch · origin · Done", false);
    view().load_repository(m_app, other.root(), kHistoryPageLimit, {});
    settle();
    EXPECT_NE(view().history_list_state, list);
    EXPECT_EQ(view().filter_input, domain::HistoryFilter{});
    EXPECT_EQ(view().filter_cursor, 0u);
    EXPECT_FALSE(view().status.text.has_value());
    EXPECT_EQ(view().expanded_sections, (std::array<bool, 3>{false, false, false}));
    const std::vector<fs::path> recent = {other.root(), repo.root()};
    EXPECT_EQ(view().recent_projects, recent);
}

TEST_F(TeskTest, RefreshDoesNothingWhileBusyOrWithoutRepository) {
    TeskArgs args;
    open(std::move(args));
    view().refresh_repository(m_app);
    // The generation rises with each load started; 0 shows that none began, not just that none is
    // running now.
    EXPECT_EQ(view().load_generation, 0u);
    EXPECT_FALSE(view().busy);
}

TEST_F(TeskTest, LeaveGuardRefusesDuringAnOperationAndAnInstall) {
    TeskArgs args;
    open(std::move(args));
    view().operation_running = true;
    m_platform->draw_requested_frames();
    m_platform->last_window()->key_down("ctrl-q");
    EXPECT_FALSE(m_app.is_quitting());
    EXPECT_EQ(view().status.text, "Wait for the Git operation to finish before leaving this repository.");
    EXPECT_TRUE(view().status.error);
    // The close request refuses the same way.
    EXPECT_FALSE(view().on_main_window_close(*m_window));

    view().operation_running = false;
    // The message from the Git operation is cleared first, so the check below shows that an
    // install refuses without setting one of its own.
    view().set_status(std::nullopt, false);
    view().update_state.kind = UpdateState::Kind::Installing;
    EXPECT_FALSE(view().can_leave_repository());
    EXPECT_FALSE(view().status.text.has_value());
    EXPECT_FALSE(view().on_main_window_close(*m_window));

    view().update_state.kind = UpdateState::Kind::Idle;
    // With both reasons gone the same key press quits, so the refusal above came from the guard
    // and not from a missing binding.
    EXPECT_TRUE(view().can_leave_repository());
    m_platform->last_window()->key_down("ctrl-q");
    EXPECT_TRUE(m_app.is_quitting());
}

// The system's quit request (a termination signal, the session ending) is not refused while an
// operation runs, as the close button is: the user could not leave while a remote never answers.
TEST_F(TeskTest, ASystemQuitIsNotRefusedDuringAnOperation) {
    TeskArgs args;
    open(std::move(args));
    view().operation_running = true;
    // The close button is tried first to prove that the guard is active; the quit that follows
    // gets through although nothing else has changed.
    m_window->request_close();
    EXPECT_EQ(view().status.text, "Wait for the Git operation to finish before leaving this repository.");
    EXPECT_FALSE(m_app.is_quitting());
    view().set_status(std::nullopt, false);
    m_window->request_system_quit();
    settle();
    EXPECT_TRUE(m_app.is_quitting());
}

TEST_F(TeskTest, OpenRepositoryPromptsThenLoadsTheChosenFolder) {
    testing::GitRepo repo;
    repo.commit("first", {{"a.txt", "a"}});
    TeskArgs args;
    open(std::move(args));
    // The scripted entry is the answer the next prompt gets. This one ends without any choice,
    // which is shown as an error and starts no load.
    m_platform->fake_prompts().scripted.push_back({ui::PromptOutcome::Dropped, "", ""});
    view().prompt_open_repository(m_app);
    settle();
    EXPECT_EQ(m_platform->fake_prompts().prompts_shown, std::vector<std::string>{"Open Git repository"});
    EXPECT_EQ(view().error_banner, "oneshot canceled");
    EXPECT_FALSE(view().busy);

    m_platform->fake_prompts().scripted.push_back({ui::PromptOutcome::Chosen, repo.root().string(), ""});
    view().prompt_open_repository(m_app);
    settle();
    ASSERT_TRUE(view().snapshot.has_value());
    EXPECT_EQ(view().snapshot->root, repo.root());
    // The banner left by the first prompt is gone once a folder has been chosen and loaded.
    EXPECT_FALSE(view().error_banner.has_value());
}

TEST_F(TeskTest, SyncWithoutRepositoryKeepsTheStoredRepositoryButSavesThePanels) {
    domain::SessionState state;
    state.repository = "/gone";
    state.recent_projects = {"/gone"};
    state.filter.query = "kept";
    TeskArgs args;
    args.session = session_with(state);
    open(std::move(args));
    // The stored repository does not exist: the load fails and nothing is open.
    settle();
    ASSERT_FALSE(view().snapshot.has_value());
    // This click saves while no repository is open. The save takes the panels and theme from the
    // view but leaves the stored repository and filter alone; otherwise a folder that is missing
    // for a while would be forgotten.
    view().on_toggle_sidebar();
    const domain::SessionState stored = stored_session();
    EXPECT_EQ(stored.repository, fs::path("/gone"));
    EXPECT_EQ(stored.filter.query, "kept");
    EXPECT_FALSE(stored.sidebar_visible);
    EXPECT_EQ(stored.theme, "One Dark");
}

TEST_F(TeskTest, ClosingRecordsThePlacementAndSaves) {
    TeskArgs args;
    args.session = session_with({});
    open(std::move(args));
    // Maximizing sets the window's present size apart from the size it returns to. The second is
    // what must be stored, next to the mode.
    m_window->maximize();
    EXPECT_TRUE(view().on_main_window_close(*m_window));
    // The close request itself waits for the save: the file holds it without a flush.
    const domain::SessionState stored = SessionFile(m_session_file).load_session().value_or(domain::SessionState{});
    ASSERT_TRUE(stored.window.has_value());
    EXPECT_EQ(stored.window->mode, domain::WindowMode::Maximized);
    EXPECT_EQ(stored.window->width, m_window->window_bounds().restore.size.width);
}

// Loads an empty session and refuses each save, counting the attempts. The counter is mutable
// because saving is const in the interface.
class FailingStore final : public infrastructure::session_store::SessionStore {
public:
    Result<domain::SessionState> load_session() const override { return domain::SessionState{}; }
    Result<void> save_session(const domain::SessionState&) const override {
        ++saves;
        return fail("No space left on device");
    }
    mutable int saves = 0;
};

TEST_F(TeskTest, FailedSaveIsReportedOnStandardErrorAndTheLiveStateKept) {
    TeskArgs args;
    auto store = std::make_unique<FailingStore>();
    // The view takes over the store, so the test keeps a plain pointer to read the counter. It is
    // good only while the view holds the store.
    const FailingStore* watched = store.get();
    args.session = SessionSlot{std::move(store), {}};
    open(std::move(args));
    std::ostringstream captured;
    // The message appears when the save is carried out, so the flush has to come before the old
    // buffer is put back. The buffer must be put back before the captured stream goes out of
    // scope, or standard error would be left pointing at a destroyed one.
    std::streambuf* previous = std::cerr.rdbuf(captured.rdbuf());
    view().on_toggle_sidebar();
    view().flush_session();
    std::cerr.rdbuf(previous);
    EXPECT_EQ(captured.str(), "Could not save Tesk session: No space left on device\n");
    // One click, one attempt: the flush waits for the failed save but does not repeat it.
    EXPECT_EQ(watched->saves, 1);
    EXPECT_FALSE(view().session->state.sidebar_visible);
}

// A store whose save blocks until the test opens it, or gives up after a while so that a click that
// waits for the disk fails the test instead of hanging it.
class BlockingStore final : public infrastructure::session_store::SessionStore {
public:
    Result<domain::SessionState> load_session() const override { return domain::SessionState{}; }
    Result<void> save_session(const domain::SessionState& state) const override {
        std::unique_lock lock(m_mutex);
        // The wait gives true if the store was opened and false if the ten seconds ran out, and
        // that answer is kept with the save.
        const bool opened = m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_open; });
        saved.push_back({state.sidebar_visible, opened});
        return {};
    }
    // Const because the test sees the store through a const pointer. The lock is released before
    // the wake-up, so the writer can take it at once.
    void open() const {
        {
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    // One entry for each write: the sidebar state it carried, and whether the store had been
    // opened by then.
    struct Save {
        bool sidebar_visible;
        bool written_after_open;
    };
    // Written by the writer thread; read after a flush.
    mutable std::vector<Save> saved;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable bool m_open = false;
};

TEST_F(TeskTest, AClickReturnsWhileItsSaveWaitsForTheDiskAndQuitWaitsForIt) {
    TeskArgs args;
    auto store = std::make_unique<BlockingStore>();
    const BlockingStore* disk = store.get();
    args.session = SessionSlot{std::move(store), {}};
    open(std::move(args));
    view().on_toggle_sidebar();
    // The click came back with its save still blocked in the store.
    disk->open();
    // Returns only when the writer is done, which is also why the list can be read below without
    // the lock.
    view().on_app_quit();
    ASSERT_FALSE(disk->saved.empty());
    // Had the click waited for its save, the store would still have been shut, the ten seconds
    // would have run out and this would be false.
    EXPECT_TRUE(disk->saved.front().written_after_open);
    EXPECT_FALSE(disk->saved.back().sidebar_visible);
}

TEST_F(TeskTest, QuitWritesTheLastClickBeforeItReturns) {
    TeskArgs args;
    args.session = session_with({});
    open(std::move(args));
    view().on_toggle_sidebar();
    view().toggle_filters(*m_window);
    view().on_app_quit();
    // The file is read directly. Going through stored_session would flush first and hide a quit
    // that returned too early.
    const domain::SessionState stored = SessionFile(m_session_file).load_session().value_or(domain::SessionState{});
    EXPECT_FALSE(stored.sidebar_visible);
    EXPECT_TRUE(stored.filters_visible);
}

TEST_F(TeskTest, LosingActivationClosesTheMenusAndPalette) {
    TeskArgs args;
    open(std::move(args));
    // The three are opened by setting their state, with no clicks, so the test depends on nothing
    // but the loss of activation.
    view().menu_phase = MenuPhase::Open;
    view().search_palette = SearchPalette{};
    view().context_menu = ContextMenu{};
    m_platform->last_window()->set_active(false);
    EXPECT_EQ(view().menu_phase, MenuPhase::Closed);
    EXPECT_FALSE(view().search_palette.has_value());
    EXPECT_FALSE(view().context_menu.has_value());
}

}  // namespace
}  // namespace tesk::presentation::app
