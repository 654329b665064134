#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "history_fixture.hpp"
#include "infrastructure/history_service/history_service.hpp"
#include "support/git_repo.hpp"

namespace tesk::presentation::history {
namespace {

namespace fs = std::filesystem;
namespace history_service = infrastructure::history_service;
using test::MainWindow;

// One poll cycle: the 3 s wait, the job and its result.
void next_cycle(MainWindow& main) {
    main.platform().manual_clock().advance(std::chrono::seconds(3));
    main.settle();
}

TEST(RepositoryPollTest, ACommitMadeOutsideShowsUpWithTheSelectionKept) {
    testing::GitRepo repo;
    const std::string first = repo.commit("First", {{"a.txt", "1"}});
    MainWindow main;
    main.open(repo.root());
    main.view().select_commit(main.app(), first);
    main.settle();
    const std::string outside = repo.commit("Made in a terminal", {{"a.txt", "2"}});
    next_cycle(main);
    ASSERT_EQ(main.loaded(), 2u);
    EXPECT_EQ((*main.view().history_page)->commits.front().id, outside);
    EXPECT_EQ(main.view().selected_commit, first);
    EXPECT_TRUE(main.window().bounds_of(ui::ElementId(outside)).has_value());
}

TEST(RepositoryPollTest, AVanishedFolderShowsItsErrorOnceAndItsReturnClearsIt) {
    testing::GitRepo repo;
    repo.commit("First", {{"a.txt", "1"}});
    MainWindow main;
    main.open(repo.root());
    const fs::path away = repo.root().string() + "-away";
    fs::rename(repo.root(), away);
    next_cycle(main);
    ASSERT_TRUE(main.view().poll_error.has_value());
    const std::string error = *main.view().poll_error;
    EXPECT_FALSE(error.empty());
    // The same failure again draws nothing new.
    const auto frames = main.window().frame_count();
    next_cycle(main);
    EXPECT_EQ(main.view().poll_error, error);
    EXPECT_EQ(main.window().frame_count(), frames);
    EXPECT_TRUE(main.view().snapshot.has_value());

    fs::rename(away, repo.root());
    next_cycle(main);
    EXPECT_FALSE(main.view().poll_error.has_value());
}

TEST(RepositoryPollTest, AMinuteBoundaryRedrawsTheHistoryOnce) {
    testing::GitRepo repo;
    repo.commit("First", {{"a.txt", "1"}});
    MainWindow main;
    main.open(repo.root());
    // Line the clock up just before a minute boundary.
    const auto now = main.platform().clock().system_now();
    const auto into_minute = std::chrono::floor<std::chrono::seconds>(now).time_since_epoch() % std::chrono::minutes(1);
    main.platform().manual_clock().advance(std::chrono::seconds(58) - into_minute);
    next_cycle(main);  // the cycle that starts the loop's minute may redraw; the next one must not
    const auto frames = main.window().frame_count();
    next_cycle(main);
    next_cycle(main);
    EXPECT_EQ(main.window().frame_count(), frames);
    for (int i = 0; i < 20 && main.window().frame_count() == frames; ++i) next_cycle(main);
    EXPECT_EQ(main.window().frame_count(), frames + 1);
}

// Results built for another state of the view are dropped; the next cycle polls again.
TEST(RepositoryPollTest, StaleResultsAreDropped) {
    testing::GitRepo repo;
    repo.commit("First", {{"a.txt", "1"}});
    MainWindow main;
    main.open(repo.root());
    app::Tesk& view = main.view();
    const auto shown = *view.history_page;

    repo.commit("Second", {{"a.txt", "2"}});
    auto fresh = [&] {
        infrastructure::git_cli::GitCli git;
        auto loaded = history_service::open_history(git, repo.root(), 1000, {});
        EXPECT_TRUE(loaded.has_value());
        return poll::PollResult(history_service::RefreshResult(history_service::Loaded{std::move(*loaded)}));
    };
    // Made before a reload (another generation).
    view.apply_poll_result(fresh(), view.load_generation - 1, 1000, shown);
    EXPECT_EQ(*view.history_page, shown);
    // Made for a list that a page replaced since: applying it would shrink the history back.
    auto paged = std::make_shared<const domain::LoadedCommits>(*shown);
    view.history_page = paged;
    view.apply_poll_result(fresh(), view.load_generation, 1000, shown);
    EXPECT_EQ(*view.history_page, paged);
    // While busy.
    view.busy = true;
    view.apply_poll_result(fresh(), view.load_generation, 1000, paged);
    EXPECT_EQ(*view.history_page, paged);
    view.busy = false;
    // The request's own list: applied.
    view.apply_poll_result(fresh(), view.load_generation, 1000, paged);
    EXPECT_EQ(main.loaded(), 2u);
}

}  // namespace
}  // namespace tesk::presentation::history
