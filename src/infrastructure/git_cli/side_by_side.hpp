#pragma once
// Git runs that do not depend on each other, started together: most of a read's time is each
// process starting up, and several can start at once.

#include <functional>
#include <span>

namespace tesk::infrastructure::git_cli {

using GitTask = std::function<void()>;

// Runs every task, each on a thread of its own except the first, which runs on the calling
// thread, and returns when all have ended. The calling thread's command observer sees the runs of
// every task (one at a time). When no thread can be started, the rest run on the calling thread.
void run_side_by_side(std::span<const GitTask> tasks);

}  // namespace tesk::infrastructure::git_cli
