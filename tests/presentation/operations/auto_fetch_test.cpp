/*
 * Tests the periodic fetch that can be switched on for a remote from its menu. Three repositories
 * take part: a bare remote, the clone open in the view, and a short-lived clone that pushes
 * commits the view doesn't know of. Time comes from a manual clock, so a test makes a choice,
 * advances the clock, calls the check and settles the fetch it may start, then compares the
 * remote-tracking reference or the state left in the view.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "presentation/operations/operation_view_fixture.hpp"

namespace tesk::presentation::app::test {
namespace {

using namespace std::chrono_literals;
using K = domain::OperationKind;
using testing::GitRepo;
using testing::RepoOptions;

// A bare repository as "origin", my clone tracking origin/main, and another developer's clone.
class AutoFetchTest : public OperationViewTest {
protected:
    AutoFetchTest()
        : remote(RepoOptions{.bare = true}), mine(GitRepo::clone(remote.root().string())) {
        mine.commit("base", {{"a.txt", "a\n"}});
        mine.git({"push", "-q", "-u", "origin", "main"});
    }

    // Clones afresh on each call, so the commit builds on the remote's current main and the push
    // is a fast-forward. The open clone learns of it only by fetching.
    std::string push_theirs(const std::string& message) {
        GitRepo theirs = GitRepo::clone(remote.root().string());
        const auto id = theirs.commit(message, {{"theirs.txt", message + "\n"}});
        theirs.git({"push", "-q", "origin", "HEAD:refs/heads/main"});
        return id;
    }
    std::string tracking() const { return mine.git({"rev-parse", "refs/remotes/origin/main"}); }

    // The choice applies to the remote of the open menu, so the menu has to come first; 0 minutes
    // means off.
    void choose(std::uint64_t minutes) {
        open_remote("origin");
        ASSERT_TRUE(view().context_menu.has_value());
        view().on_auto_fetch_choice(app(), minutes);
    }
    void advance(ui::Duration d) { platform().manual_clock().advance(d); }
    // One poll cycle's auto-fetch step, and the fetch it may start.
    void poll() {
        view().check_auto_fetch(app());
        settle();
    }

    // Must stay above mine: members are initialised in this order, and mine is cloned from remote.
    GitRepo remote;
    GitRepo mine;
};

TEST_F(AutoFetchTest, FetchesWhenDueAndCountsTheNextIntervalFromThatFetch) {
    open(mine);
    choose(5);
    EXPECT_FALSE(view().context_menu.has_value());
    EXPECT_EQ(view().status, (StatusLine{false, "Auto-fetch for this session: origin · 5m"}));
    ASSERT_TRUE(view().auto_fetch.has_value());
    EXPECT_EQ(view().auto_fetch->minutes, 5u);
    EXPECT_EQ(view().auto_fetch->remote, "origin");

    const auto first = push_theirs("one");
    advance(4min + 59s);
    poll();
    EXPECT_NE(tracking(), first) << "not due yet";

    advance(1min + 30s);  // the first cycle after the due time
    // Checks without settling, so that the state during the fetch can be seen: it runs as an
    // operation but leaves busy unset.
    view().check_auto_fetch(app());
    EXPECT_TRUE(view().operation_running);
    EXPECT_FALSE(view().busy);
    EXPECT_EQ(view().status, (StatusLine{false, "Fetching origin…"}));
    settle();
    EXPECT_FALSE(view().operation_running);
    EXPECT_FALSE(view().status.text.has_value());
    EXPECT_EQ(tracking(), first);
    ASSERT_TRUE(view().auto_fetch.has_value());
    EXPECT_EQ(view().auto_fetch->due, platform().manual_clock().monotonic_now() + 5min);

    // The poll sees the new remote-tracking reference and reloads; the next fetch is 5 minutes on.
    reload();
    const auto second = push_theirs("two");
    // Counted from the choice, the fetch ran at 6:29, so the next is due at 11:29. This step
    // reaches 10:29, when a fixed five-minute grid would already have fetched at 10:00.
    advance(4min);
    poll();
    EXPECT_EQ(tracking(), first);
    advance(1min);
    poll();
    EXPECT_EQ(tracking(), second);
}

TEST_F(AutoFetchTest, WaitsWhileTheViewIsBusyOrAMenuIsOpen) {
    open(mine);
    choose(5);
    advance(6min);
    view().busy = true;
    view().check_auto_fetch(app());
    EXPECT_FALSE(view().operation_running);
    view().busy = false;
    open_remote("origin");
    view().check_auto_fetch(app());
    EXPECT_FALSE(view().operation_running);
    // Closes the menu, so that the installing update is the only thing left to hold the fetch
    // back.
    view().on_cancel_operation();
    view().update_state.kind = UpdateState::Kind::Installing;
    view().check_auto_fetch(app());
    EXPECT_FALSE(view().operation_running);
    view().update_state.kind = UpdateState::Kind::Idle;
    // Waiting doesn't use up the due fetch: it starts at the first check with nothing in the way.
    view().check_auto_fetch(app());
    EXPECT_TRUE(view().operation_running);
    settle();
}

TEST_F(AutoFetchTest, OffChoiceSwitchesItOff) {
    open(mine);
    choose(15);
    choose(0);
    EXPECT_FALSE(view().auto_fetch.has_value());
    EXPECT_EQ(view().status, (StatusLine{false, "Auto-fetch for this session: Auto-fetch off"}));
}

TEST_F(AutoFetchTest, ChangedRemoteUrlSwitchesItOffWithAnError) {
    open(mine);
    choose(5);
    GitRepo elsewhere(RepoOptions{.bare = true});
    mine.git({"remote", "set-url", "origin", elsewhere.root().string()});
    reload();
    // The clock has not been advanced since the choice, so the changed URL is noticed before a
    // fetch is due.
    view().check_auto_fetch(app());
    EXPECT_FALSE(view().auto_fetch.has_value());
    EXPECT_EQ(view().status, (StatusLine{true, "Remote changed. Auto-fetch disabled."}));
    EXPECT_FALSE(view().operation_running);
}

TEST_F(AutoFetchTest, FailedFetchSwitchesItOffUnlessALoadStartedMeanwhile) {
    open(mine);
    choose(5);
    // The remote's folder goes away; its URL, and so the fingerprint, stay.
    std::filesystem::rename(remote.root(), remote.root().string() + "-gone");
    advance(5min);
    poll();
    EXPECT_FALSE(view().auto_fetch.has_value());
    EXPECT_EQ(view().status,
              (StatusLine{true, "Auto-fetch stopped: Fetch failed. Check the remote, branch and non-interactive credentials."}));
    EXPECT_FALSE(view().operation_running);

    // A failure after a load started since only clears the status.
    choose(5);
    advance(5min);
    view().check_auto_fetch(app());
    // Stands for a load that starts while the fetch runs; the failure then belongs to an older
    // generation and leaves auto-fetch on.
    view().load_generation += 1;
    settle();
    EXPECT_TRUE(view().auto_fetch.has_value());
    EXPECT_FALSE(view().status.text.has_value());
    std::filesystem::rename(remote.root().string() + "-gone", remote.root());
}

TEST_F(AutoFetchTest, ChoiceNeedsTheRemoteInTheMenusSnapshot) {
    open(mine);
    open_branch("main");  // a menu whose target is no remote
    view().on_auto_fetch_choice(app(), 5);
    EXPECT_FALSE(view().auto_fetch.has_value());
    EXPECT_FALSE(view().context_menu.has_value());
    EXPECT_FALSE(view().status.text.has_value());
}

}  // namespace
}  // namespace tesk::presentation::app::test
