/*
 * Builds Git repositories with fixed commit dates and opens the real view on them in a headless
 * window. The window reads through whichever reader it was given, so a test can pass a gate that
 * counts, holds or fails reads of older pages while other reads go straight to Git. Test thread
 * and reading job meet in that gate through flags under one mutex. A held read has no timeout, so
 * pages must be released before a test settles the window.
 */
#include "history_fixture.hpp"

#include <fmt/format.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "platform/process/process.hpp"
#include "presentation/app/actions.hpp"
#include "support/fake_updater.hpp"
#include "support/fast_import_stream.hpp"
#include "support/temp_dir.hpp"

namespace tesk::presentation::history::test {

namespace fs = std::filesystem;

void import_linear_commits(const testing::GitRepo& repo, int count, std::int64_t first_epoch, const std::string& branch) {
    const std::string ref = "refs/heads/" + branch;
    const bool has_tip = repo.try_git({"rev-parse", "--verify", "-q", ref}).status == 0;
    std::string stream;
    for (int i = 1; i <= count; ++i) {
        const std::string message = fmt::format("Change {}\n", i);
        const std::string content = fmt::format("line {}\n", i);
        stream += fmt::format("commit {}\nmark :{}\n", ref, i);
        // The first commit is dated ten minutes after `first_epoch`, not at it: from
        // 1'700'000'000, commit 1 gets 1'700'000'600.
        stream += fmt::format("author Test Author <author@example.com> {} +0000\n", first_epoch + 600LL * i);
        stream += fmt::format("committer Test Author <author@example.com> {} +0000\n", first_epoch + 600LL * i);
        stream += fmt::format("data {}\n{}", message.size(), message);
        // Later commits in the stream follow the branch's previous one, but fast-import does not
        // pick up a tip that was there before it started, so the first commit must name it. The ^0
        // is needed because a branch may not be given as its own starting point.
        if (i == 1 && has_tip) stream += fmt::format("from {}^0\n", ref);
        // Seven names rotate, so commits 1 and 8 both write file1.txt; the number in the content
        // keeps each of them a real change.
        stream += fmt::format("M 100644 inline file{}.txt\ndata {}\n{}\n", i % 7, content.size(), content);
    }
    testing::import_fast_import_stream(repo.root(), stream);
    // fast-import writes objects and refs only; the forced checkout brings the index and working
    // tree to the new tip.
    repo.git({"checkout", "-q", "-f", branch});
}

void PageGateReader::hold_pages() {
    std::lock_guard lock(m_mutex);
    m_hold = true;
}

void PageGateReader::release_pages() {
    std::lock_guard lock(m_mutex);
    m_hold = false;
    m_changed.notify_all();
}

// The failure stays set for all later page reads. It is looked at after the hold ends, so it also
// reaches a read that is already held.
void PageGateReader::fail_pages(std::string message) {
    std::lock_guard lock(m_mutex);
    m_failure = std::move(message);
}

bool PageGateReader::wait_until_held() {
    std::unique_lock lock(m_mutex);
    // False after 30 seconds without a held read, so a missing request fails the test instead of
    // hanging it.
    return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_holding; });
}

Result<domain::RepositorySnapshot> PageGateReader::read_repository(const fs::path& directory) const {
    return m_git.read_repository(directory);
}
Result<domain::HistoryPage> PageGateReader::read_first_page(const domain::RepositorySnapshot& s,
                                                            std::uint64_t limit) const {
    return m_git.read_first_page(s, limit);
}
Result<domain::HistoryPage> PageGateReader::read_history_page(const domain::RepositorySnapshot& s, std::uint64_t skip,
                                                              std::uint64_t limit,
                                                              const domain::HistoryFilter& f) const {
    // Counted before the gate, so a read that is still held is already in `page_reads()`.
    ++m_page_reads;
    {
        std::unique_lock lock(m_mutex);
        // When nothing is held, the wait below returns without giving up the mutex, so
        // `wait_until_held()` can see this flag only while a read is really blocked.
        m_holding = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return !m_hold; });
        m_holding = false;
        if (m_failure) return fail(*m_failure);
    }
    // Git runs after the release and outside the lock: the page reflects the repository as it is
    // then, not as it was when the read was requested.
    return m_git.read_history_page(s, skip, limit, f);
}
Result<domain::HistoryPage> PageGateReader::read_filtered_first_page(const domain::RepositorySnapshot& s,
                                                                     std::uint64_t limit,
                                                                     const domain::HistoryFilter& f) const {
    return m_git.read_filtered_first_page(s, limit, f);
}
Result<domain::CommitDetails> PageGateReader::read_commit_details(const fs::path& r, const domain::Commit& c) const {
    return m_git.read_commit_details(r, c);
}
Result<std::vector<domain::DiffLine>> PageGateReader::read_file_patch(const fs::path& r, const domain::Commit& c,
                                                                      const domain::ChangedFile& f) const {
    return m_git.read_file_patch(r, c, f);
}

MainWindow::MainWindow(std::shared_ptr<const infrastructure::git_cli::RepositoryReader> reader)
    : m_platform(std::make_shared<ui::headless::HeadlessPlatform>()), m_app(m_platform), m_reader(std::move(reader)) {
    app::register_actions(m_app.action_registry());
    m_app.bind_keys(app::key_bindings());
    if (!m_reader) m_reader = std::make_shared<infrastructure::git_cli::GitCli>();
}

app::Tesk& MainWindow::open(std::optional<fs::path> repository) {
    app::TeskArgs args;
    args.repository_arg = std::move(repository);
    args.reader = m_reader;
    // A separate back-end, so what goes through the runner bypasses a gate passed as the reader.
    args.runner = std::make_shared<infrastructure::git_cli::GitCli>();
    args.updater = std::make_shared<testing::FakeUpdater>();
    auto opened = m_app.open_window<app::Tesk>(ui::WindowOptions{}, [&](ui::Window& window, ui::App& a) {
        m_window = &window;
        return app::Tesk::create(std::move(args), window, a);
    });
    if (!opened) throw std::runtime_error(opened.error().to_string());
    m_view = *opened->root.upgrade();
    settle();
    return view();
}

void MainWindow::pump() {
    m_app.run_pending();
    if (m_window->needs_redraw()) m_window->draw();
}

void MainWindow::pump_once_and_nap() {
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void MainWindow::scroll_to_end() {
    ui::ScrollHandle handle = view().history_list_state;
    // Offsets are negative downwards: with 500 px of hidden content the end is at -500.
    handle.set_offset({0, -handle.max_offset().height});
    view().notify();
    // Drawing here is what lets the view notice the end and request a page; tests may call
    // `wait_until_held()` straight afterwards.
    m_window->draw();
}

std::size_t MainWindow::loaded() const {
    const auto& page = m_view.get().history_page;
    // Zero both when no page is set and when the page pointer is null.
    return page && *page ? (*page)->commits.size() : 0;
}

}  // namespace tesk::presentation::history::test

namespace tesk::presentation::history::test {

testing::GitRepo many_lanes_repository() {
    testing::GitRepo repo;
    const testing::Author authors[] = {{"Ана Тестова", "ana@example.com"},
                                       {"Bob Builder", "bob@example.com"},
                                       {"Chen Wei", "chen@example.com"}};
    constexpr int kBranches = 12;
    repo.commit("Initial layout of the project", {{"README", "start\n"}}, authors[0]);
    std::vector<std::string> merge = {"merge", "-q", "--no-ff", "-m", "Merge twelve topics into main"};
    for (int b = 1; b <= kBranches; ++b) {
        const std::string branch = fmt::format("topic-{:02}", b);
        repo.git({"branch", branch});
        merge.push_back(branch);
    }
    // The rounds are the outer loop so that the topics' commits interleave: every topic has its
    // first step before any has its second, which keeps their lanes open side by side.
    for (int round = 1; round <= 2; ++round) {
        for (int b = 1; b <= kBranches; ++b) {
            repo.git({"checkout", "-q", fmt::format("topic-{:02}", b)});
            repo.commit(fmt::format("Topic {} step {}: adjust the module", b, round),
                        {{fmt::format("topic{:02}.txt", b), fmt::format("{}\n", round)}},
                        authors[static_cast<std::size_t>(b + round) % 3]);
        }
    }
    // One octopus merge opens a lane for each topic; each lane ends where its topic's commits do.
    repo.git({"checkout", "-q", "main"});
    // Each topic touches its own file, so the octopus merge has no conflicts to resolve. `main` is
    // still at the base commit, an ancestor of every topic, and --no-ff keeps it as a parent. The
    // explicit dates keep the merge off the wall clock.
    repo.git_with_env(merge, repo.next_dates());
    repo.git({"tag", "v1.0"});
    repo.commit("Main line work after the merge", {{"main.txt", "1\n"}}, authors[1]);
    repo.git({"checkout", "-q", "-b", "feature"});
    repo.commit("Feature step 1", {{"feature.txt", "1\n"}}, authors[2]);
    repo.commit("Feature step 2 with a subject long enough to be cut at the edge of the column",
                {{"feature.txt", "2\n"}}, authors[0]);
    repo.git({"checkout", "-q", "main"});
    // `main` has not moved since `feature` left it, so without --no-ff this would fast-forward and
    // leave no merge commit.
    repo.git_with_env({"merge", "-q", "--no-ff", "-m", "Merge feature into main", "feature"}, repo.next_dates());
    repo.git({"tag", "-a", "-m", "Release 1.1", "v1.1", "main"});
    repo.git({"tag", "nightly", "main"});
    repo.git({"tag", "reviewed", "main"});
    return repo;
}

}  // namespace tesk::presentation::history::test
