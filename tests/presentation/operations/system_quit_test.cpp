// A quit request of the system while a fetch waits on a remote that never answers: the close guard
// lets it through, and the end of the run asks that git to stop instead of waiting for it.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/process/process.hpp"
#include "presentation/operations/operation_view_fixture.hpp"
#include "support/silent_server.hpp"

namespace tesk::presentation::app::test {
namespace {

using namespace std::chrono_literals;

class SystemQuitTest : public OperationViewTest {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Runs in a child process: ending the runs stops every later start in the process. Exit 0 when
// the window closed for the quit request and the wait for the running git ended.
void quit_during_a_hung_fetch(SystemQuitTest& test) {
    // Without the stop the wait below never ends; this bounds it.
    std::thread([] {
        std::this_thread::sleep_for(60s);
        std::_Exit(3);
    }).detach();
    testing::SilentServer server;
    testing::GitRepo repo;
    repo.commit("first", {{"a.txt", "a\n"}});
    repo.git({"remote", "add", "origin", fmt::format("http://127.0.0.1:{}/repo.git", server.port())});
    test.open(repo);
    test.open_remote("origin");
    if (!test.view().context_menu) std::_Exit(4);
    test.view().on_auto_fetch_choice(test.app(), 5);
    test.platform().manual_clock().advance(6min);
    test.view().check_auto_fetch(test.app());
    if (!test.view().operation_running) std::_Exit(5);
    while (server.accepted() == 0) std::this_thread::sleep_for(10ms);

    test.window().request_system_quit();
    // The window closes and the application quits on the next turns; the fetch keeps running, so
    // this does not wait for background work to settle.
    for (int turn = 0; turn < 10 && !test.app().is_quitting(); ++turn) test.app().run_pending();
    if (!test.app().is_quitting()) std::_Exit(6);
    platform::end_running_processes(500);
    std::_Exit(0);
}

TEST_F(SystemQuitTest, AQuitRequestOfTheSystemEndsAFetchThatNeverGetsAnAnswer) {
    EXPECT_EXIT(quit_during_a_hung_fetch(*this), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tesk::presentation::app::test
