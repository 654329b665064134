// Parts of a read that run on threads of their own still count as the calling thread's runs: the
// observer sees them, the finish-at-quit mark covers them, and a part is never left running.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "infrastructure/git_cli/concurrent_run.hpp"
#include "platform/process/process.hpp"
#include "support/fake_git.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

TEST(ConcurrentRun, TheCallersObserverSeesThePartsRuns) {
    testing::FakeGitOnPath fake("exit 0");
    std::vector<std::string> seen;
    // Only the first argument is kept, which is enough to tell the parts' runs apart.
    const GitCommandObserver record = [&](const std::filesystem::path&, const std::vector<std::string>& args) {
        seen.push_back(args.front());
    };
    // Set before either part is made, so both parts start with the observer in place.
    observe_git_commands(&record);
    {
        ConcurrentRun a([] { return git_command("/d", {"a"}).has_value(); });
        ConcurrentRun b([] { return git_command("/d", {"b"}).has_value(); });
        EXPECT_TRUE(a.get());
        EXPECT_TRUE(b.get());
    }
    EXPECT_EQ(observed_git_commands(), &record) << "the caller's observer stays";
    observe_git_commands(nullptr);
    // Made after the observer is cleared, so its "c" must not appear in seen.
    ConcurrentRun unobserved([] { return git_command("/d", {"c"}).has_value(); });
    EXPECT_TRUE(unobserved.get());
    // The two parts may run in either order, so the names are sorted before the comparison.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
}

TEST(ConcurrentRun, ThePartsRunsFinishAtQuitWhenTheCallersDo) {
    // The unmarked case comes first, so the true result below can only come from the mark.
    ConcurrentRun plain([] { return platform::processes_finish_at_quit(); });
    EXPECT_FALSE(plain.get());
    const platform::ProcessesFinishAtQuit write;
    ConcurrentRun marked([] { return platform::processes_finish_at_quit(); });
    EXPECT_TRUE(marked.get());
}

TEST(ConcurrentRun, APartThatIsNotWaitedForEndsBeforeItsRunIsGone) {
    // Written on the part's thread and read on this one, hence atomic. It is declared outside the
    // inner scope so that it outlives the part.
    std::atomic<bool> done = false;
    {
        // Nothing calls get here. The sleep keeps the part busy while the scope closes, so done is
        // true afterwards only if destroying the run waits for it.
        ConcurrentRun slow([&done] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            done = true;
            return 0;
        });
    }
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace tesk::infrastructure::git_cli
