#pragma once
// Shared pieces of the history view tests: long linear histories made quickly with fast-import,
// a reader whose page reads can be held or failed, and a headless main window on a repository.

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "infrastructure/git_cli/git_cli.hpp"
#include "presentation/app/tesk.hpp"
#include "support/git_repo.hpp"
#include "ui/headless/headless_platform.hpp"

namespace tesk::presentation::history::test {

// Appends `count` commits to `branch` (fixed dates ten minutes apart from `first_epoch`), one
// file changed each, and checks the branch out.
void import_linear_commits(const testing::GitRepo& repo, int count, std::int64_t first_epoch = 1'700'000'000,
                           const std::string& branch = "main");

// The real Git back-end, except that history page reads can be held until released, or fail.
class PageGateReader final : public infrastructure::git_cli::RepositoryReader {
public:
    void hold_pages();
    void release_pages();
    void fail_pages(std::string message);
    [[nodiscard]] int page_reads() const { return m_page_reads.load(); }
    // Waits until a page read has started and is being held.
    bool wait_until_held();

    Result<domain::RepositorySnapshot> read_repository(const std::filesystem::path& directory) const override;
    Result<domain::HistoryPage> read_first_page(const domain::RepositorySnapshot& s, std::uint64_t limit) const override;
    Result<domain::HistoryPage> read_history_page(const domain::RepositorySnapshot& s, std::uint64_t skip,
                                                  std::uint64_t limit, const domain::HistoryFilter& f) const override;
    Result<domain::HistoryPage> read_filtered_first_page(const domain::RepositorySnapshot& s, std::uint64_t limit,
                                                         const domain::HistoryFilter& f) const override;
    Result<domain::CommitDetails> read_commit_details(const std::filesystem::path& r,
                                                      const domain::Commit& c) const override;
    Result<std::vector<domain::DiffLine>> read_file_patch(const std::filesystem::path& r, const domain::Commit& c,
                                                          const domain::ChangedFile& f) const override;

private:
    infrastructure::git_cli::GitCli m_git;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_hold = false;
    mutable bool m_holding = false;
    std::optional<std::string> m_failure;
    mutable std::atomic<int> m_page_reads{0};
};

// A headless main window whose root is the real view.
class MainWindow {
public:
    explicit MainWindow(std::shared_ptr<const infrastructure::git_cli::RepositoryReader> reader = nullptr);

    // Opens the view on `repository` (or on nothing) and waits for the load.
    app::Tesk& open(std::optional<std::filesystem::path> repository);

    app::Tesk& view() { return m_view.get(); }
    ui::App& app() { return m_app; }
    ui::Window& window() { return *m_window; }
    ui::headless::HeadlessPlatform& platform() { return *m_platform; }
    ui::headless::HeadlessWindow& input() {
        return *static_cast<ui::headless::HeadlessWindow*>(m_window->platform_window());
    }
    void settle() { m_app.run_until_parked(); }
    // Runs the UI thread's pending work and draws, without waiting for background jobs.
    void pump();
    // Pumps until `done` holds (bounded); false when it never did.
    template <class F>
    bool pump_until(F done) {
        for (int i = 0; i < 2000 && !done(); ++i) pump_once_and_nap();
        return done();
    }
    // Scrolls the history list to its end and draws.
    void scroll_to_end();
    std::size_t loaded() const;

private:
    void pump_once_and_nap();

    std::shared_ptr<ui::headless::HeadlessPlatform> m_platform;
    ui::App m_app;
    std::shared_ptr<const infrastructure::git_cli::RepositoryReader> m_reader;
    ui::Window* m_window = nullptr;
    ui::Entity<app::Tesk> m_view;
};

}  // namespace tesk::presentation::history::test

namespace tesk::presentation::history::test {

// A repository whose history has merges and 13 lanes at its widest: a base commit, twelve topics
// of two commits each from it joined by one octopus merge, then a feature branch merged the plain
// way (30 commits, the newest at 2024-01-02T05:00:00Z). Branch tips and a few tags give the rows
// their chips.
testing::GitRepo many_lanes_repository();

}  // namespace tesk::presentation::history::test
