/*
 * Checks how the view loads older commits in pages of 1000 when its list is scrolled to the end.
 * Each test makes a history longer than one page, opens it through the gated reader and compares
 * the reader's count with what the view holds. The first load does not pass the gate, so counts
 * start at zero and a hold or failure affects older pages only. Tests that hold a page release it
 * before they settle, since the held job could not finish otherwise.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "history_fixture.hpp"
#include "presentation/app/view_state.hpp"
#include "support/git_repo.hpp"

namespace tesk::presentation::history {
namespace {

using test::MainWindow;
using test::PageGateReader;

TEST(HistoryPagingTest, ScrollingToTheEndTwiceLoadsTwoPagesOneRequestEach) {
    testing::GitRepo repo;
    // Leaves 200 commits unread after three pages, so `has_more` must still be true at the end.
    test::import_linear_commits(repo, 3200);
    auto reader = std::make_shared<PageGateReader>();
    MainWindow main(reader);
    main.open(repo.root());
    ASSERT_EQ(main.loaded(), 1000u);
    // Older pages go on at the far end, so the newest commit must stay in front throughout.
    const std::string first_id = (*main.view().history_page)->commits.front().id;
    EXPECT_EQ(reader->page_reads(), 0);

    main.scroll_to_end();
    main.settle();
    EXPECT_EQ(main.loaded(), 2000u);
    EXPECT_EQ(main.view().history_limit, 2000u);
    EXPECT_EQ(main.view().graph.size(), 2000u);
    EXPECT_EQ(reader->page_reads(), 1);
    // The rows near the old end are far from the new end: no further request.
    main.view().notify();
    main.settle();
    EXPECT_EQ(reader->page_reads(), 1);

    main.scroll_to_end();
    main.settle();
    EXPECT_EQ(main.loaded(), 3000u);
    EXPECT_EQ(main.view().history_limit, 3000u);
    EXPECT_EQ(reader->page_reads(), 2);
    EXPECT_TRUE((*main.view().history_page)->has_more);
    EXPECT_EQ((*main.view().history_page)->commits.front().id, first_id);
    EXPECT_FALSE(main.view().older_page_loading);

    // A refresh now asks for everything that was loaded.
    main.view().refresh_repository(main.app());
    main.settle();
    EXPECT_EQ(main.loaded(), 3000u);
}

TEST(HistoryPagingTest, BlockedStatesAskForNoPage) {
    struct Case {
        const char* name;
        void (*block)(app::Tesk&);
        void (*unblock)(app::Tesk&);
    };
    // Each pair sets and clears one state by hand, without the operation that normally causes it.
    const Case cases[] = {
        {"busy", [](app::Tesk& v) { v.busy = true; }, [](app::Tesk& v) { v.busy = false; }},
        {"error_banner", [](app::Tesk& v) { v.error_banner = "Something failed"; },
         [](app::Tesk& v) { v.error_banner.reset(); }},
        {"side_by_side_open", [](app::Tesk& v) { v.split_diff = app::SplitDiffState{}; },
         [](app::Tesk& v) { v.split_diff.reset(); }},
    };
    testing::GitRepo repo;
    test::import_linear_commits(repo, 1100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new reader and window per case start the count at zero and the list at its first page;
        // the repository is only read, so the cases share it.
        auto reader = std::make_shared<PageGateReader>();
        MainWindow main(reader);
        main.open(repo.root());
        c.block(main.view());
        main.scroll_to_end();
        main.settle();
        EXPECT_EQ(reader->page_reads(), 0);
        EXPECT_EQ(main.loaded(), 1000u);
        // Once out of the way, scrolling again asks for it.
        c.unblock(main.view());
        main.scroll_to_end();
        main.settle();
        EXPECT_EQ(reader->page_reads(), 1);
        // The second page is a short one: 1000 and the remaining 100.
        EXPECT_EQ(main.loaded(), 1100u);
    }
}

TEST(HistoryPagingTest, APageThatEndsAfterAReloadIsDropped) {
    testing::GitRepo repo;
    test::import_linear_commits(repo, 1500);
    auto reader = std::make_shared<PageGateReader>();
    MainWindow main(reader);
    main.open(repo.root());
    reader->hold_pages();
    main.scroll_to_end();
    ASSERT_TRUE(reader->wait_until_held());
    EXPECT_TRUE(main.view().older_page_loading);
    // A second trigger while the page loads does nothing.
    main.view().load_older_commits(main.app(), 1000);
    // The held read is counted already, so 1 means that the second call added none.
    EXPECT_EQ(reader->page_reads(), 1);

    main.view().refresh_repository(main.app());
    // `settle()` would wait for the held page too. Pumping lets the reload finish first, which is
    // the order this test is about; the reload itself is not held.
    ASSERT_TRUE(main.pump_until([&] { return !main.view().busy; }));
    // Keeps the pointer, so the check after the release is for the very same list, not one with
    // equal commits.
    const auto reloaded = *main.view().history_page;
    // Back at the top, so that the reloaded list asks for no page of its own.
    main.view().history_list_state.set_offset({0, 0});
    reader->release_pages();
    main.settle();
    EXPECT_FALSE(main.view().older_page_loading);
    EXPECT_EQ(*main.view().history_page, reloaded);
    // 1500 here would mean that the late page was appended to the reloaded list.
    EXPECT_EQ(main.loaded(), 1000u);
    EXPECT_EQ(main.view().history_limit, 1000u);
}

TEST(HistoryPagingTest, AFailedPageShowsTheBannerAndStopsPaging) {
    testing::GitRepo repo;
    test::import_linear_commits(repo, 1500);
    auto reader = std::make_shared<PageGateReader>();
    // Set before the window opens, yet the first 1000 commits still load, because only
    // `read_history_page` looks at it.
    reader->fail_pages("git is gone");
    MainWindow main(reader);
    main.open(repo.root());
    main.scroll_to_end();
    main.settle();
    EXPECT_EQ(main.view().error_banner, "Could not load older commits: git is gone. Press F5 to retry.");
    EXPECT_EQ(main.loaded(), 1000u);
    EXPECT_FALSE(main.view().older_page_loading);
    main.scroll_to_end();
    main.settle();
    // Still the one failed read: the banner blocks paging, so scrolling does not retry over and
    // over.
    EXPECT_EQ(reader->page_reads(), 1);
}

TEST(HistoryPagingTest, ARepositoryThatMovesDuringThePageIsReloaded) {
    testing::GitRepo repo;
    test::import_linear_commits(repo, 1500);
    auto reader = std::make_shared<PageGateReader>();
    MainWindow main(reader);
    main.open(repo.root());
    reader->hold_pages();
    main.scroll_to_end();
    ASSERT_TRUE(reader->wait_until_held());
    // Made while the read is held. The gate calls Git only after the release, so the page is read
    // from a repository whose tip differs from the one the list was built on.
    const std::string moved = repo.commit("Made while the page loads", {{"late.txt", "x"}});
    // The reload would otherwise find the list at its end and ask for another page, which would
    // spoil the count of 1000.
    main.view().history_list_state.set_offset({0, 0});
    reader->release_pages();
    main.settle();
    EXPECT_EQ(main.loaded(), 1000u);
    // The new commit in front shows a reload from the tip; appending the page would have kept the
    // old front.
    EXPECT_EQ((*main.view().history_page)->commits.front().id, moved);
    EXPECT_EQ(main.view().history_limit, 1000u);
    // A moved repository is not a failure: the view recovers without telling the user.
    EXPECT_FALSE(main.view().error_banner.has_value());
}

}  // namespace
}  // namespace tesk::presentation::history
