/*
 * A test calls open(), which waits for the first history page, and then acts through select(),
 * open_file(), press() or click(), each of which settles before returning. To control the order of
 * results, it holds a key on the reader, starts the read directly on the view, and uses
 * pump_until() in place of settle(), since a held job would keep settle() waiting. Releasing the
 * key lets the read go on to Git.
 */
#pragma once
// The main view in a headless window over a real temporary repository, with a reader whose
// commit-details and patch reads can be held back per commit or per file, so that tests decide
// the order in which background results arrive.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "infrastructure/git_cli/git_cli.hpp"
#include "presentation/app/actions.hpp"
#include "presentation/app/tesk.hpp"
#include "support/fake_updater.hpp"
#include "support/git_repo.hpp"
#include "ui/headless/headless_platform.hpp"

namespace tesk::presentation::app::test {

namespace fs = std::filesystem;

class HoldingReader final : public infrastructure::git_cli::RepositoryReader {
public:
    // Reads of this commit's details, or of this file's patch, wait until released.
    void hold(const std::string& key) {
        std::lock_guard lock(m_mutex);
        m_held.insert(key);
    }
    // Waiters for different keys share one condition variable, so all are woken and each checks
    // its own key; waking just one could pick a reader whose key is still held.
    void release(const std::string& key) {
        std::lock_guard lock(m_mutex);
        m_held.erase(key);
        m_changed.notify_all();
    }
    void release_all() {
        std::lock_guard lock(m_mutex);
        m_held.clear();
        m_changed.notify_all();
    }

    Result<domain::RepositorySnapshot> read_repository(const fs::path& directory) const override {
        return m_git.read_repository(directory);
    }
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
    Result<domain::CommitDetails> read_commit_details(const fs::path& r, const domain::Commit& c) const override {
        // Waits before reading, so a held job has not touched Git yet when it is released.
        wait_for(c.id);
        return m_git.read_commit_details(r, c);
    }
    Result<std::vector<domain::DiffLine>> read_file_patch(const fs::path& r, const domain::Commit& c,
                                                          const domain::ChangedFile& f) const override {
        // Keyed by path alone: holding a path delays its patch in whichever commit it is read
        // from.
        wait_for(f.path);
        return m_git.read_file_patch(r, c, f);
    }

private:
    void wait_for(const std::string& key) const {
        std::unique_lock lock(m_mutex);
        // A key that was never held passes at once. The wait gives up the mutex, so hold() and
        // release() can run meanwhile.
        m_changed.wait(lock, [&] { return !m_held.contains(key); });
    }
    infrastructure::git_cli::GitCli m_git;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::set<std::string> m_held;
};

class CommitViewTest : public ::testing::Test {
protected:
    CommitViewTest() : m_platform(std::make_shared<ui::headless::HeadlessPlatform>()), m_app(m_platform) {
        register_actions(m_app.action_registry());
        m_app.bind_keys(key_bindings());
    }
    // Runs before the members are destroyed, so a job still waiting on a key is let go before the
    // app shuts down.
    ~CommitViewTest() override { m_reader->release_all(); }

    // Opens the view on the repository and waits for its first page.
    Tesk& open(const fs::path& repository, std::optional<SessionSlot> session = std::nullopt) {
        TeskArgs args;
        args.repository_arg = repository;
        args.reader = m_reader;
        args.runner = std::make_shared<infrastructure::git_cli::GitCli>();
        args.updater = std::make_shared<testing::FakeUpdater>();
        args.session = std::move(session);
        ui::WindowOptions options;
        options.title = "Tesk";
        auto opened = m_app.open_window<Tesk>(options, [&](ui::Window& window, ui::App& app) {
            m_window = &window;
            return Tesk::create(std::move(args), window, app);
        });
        // The builder has run by now and set m_window, which window() relies on.
        EXPECT_TRUE(opened.has_value());
        m_view = *opened->root.upgrade();
        settle();
        EXPECT_TRUE(view().snapshot.has_value());
        return view();
    }

    Tesk& view() { return m_view.get(); }
    ui::Window& window() { return *m_window; }
    ui::headless::HeadlessWindow& input() { return *m_platform->last_window(); }
    void settle() { m_app.run_until_parked(); }

    // Runs foreground work (not waiting for held jobs) until `done` holds; fails after 20 s.
    void pump_until(const std::function<bool()>& done) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            m_app.run_pending();
            // Draws as it goes, so that a condition on the window's contents, such as
            // shows_text(), can see new results.
            if (window().needs_redraw()) window().draw();
            if (std::chrono::steady_clock::now() > give_up) {
                ADD_FAILURE() << "the awaited result never arrived";
                return;
            }
            std::this_thread::yield();
        }
    }

    void select(const std::string& id) {
        view().select_commit(m_app, id);
        settle();
    }
    // The details must have loaded, or std::get throws. The reference points into the view's own
    // list and is good only until those details are replaced.
    const domain::ChangedFile& file_named(const std::string& path) {
        const auto& files = std::get<domain::CommitDetails>(view().commit_details).files;
        const auto found = std::ranges::find_if(files, [&](const domain::ChangedFile& f) { return f.path == path; });
        // Thrown because a function that returns a reference has nothing to return here.
        if (found == files.end()) throw std::runtime_error("no changed file " + path);
        return *found;
    }
    // Selects the commit and opens its changed file with this path.
    void open_file(const std::string& id, const std::string& path) {
        // The settled selection provides the details that file_named() searches next.
        select(id);
        view().open_file_diff(m_app, file_named(path));
        settle();
    }
    void press(std::string_view keys) {
        input().key_down(keys);
        settle();
    }
    void click(const ui::ElementId& id) {
        const auto bounds = window().bounds_of(id);
        // Ends only this helper, not the calling test, which goes on with the failure recorded.
        ASSERT_TRUE(bounds.has_value()) << id.to_string();
        input().click(bounds->center());
        settle();
    }
    bool shows_text(std::string_view text) { return window().bounds_of_text(text).has_value(); }

    // Made with the fixture, so a test can hold keys before it calls open().
    std::shared_ptr<HoldingReader> m_reader = std::make_shared<HoldingReader>();
    std::shared_ptr<ui::headless::HeadlessPlatform> m_platform;
    ui::App m_app;
    ui::Window* m_window = nullptr;
    ui::Entity<Tesk> m_view;
};

}  // namespace tesk::presentation::app::test
