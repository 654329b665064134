#pragma once
// One part of a read whose git runs do not depend on the others', started at once on a thread of
// its own; `get` waits for its result. The reader takes the results in its own order, so the
// first failing step still gives the error. The calling thread's git command observer sees the
// part's runs too, and when the calling thread's runs finish at quit, so do the part's. When no
// thread can be started, the part runs on the calling thread at `get`.

#include <chrono>
#include <future>
#include <optional>
#include <system_error>
#include <type_traits>
#include <utility>

#include "infrastructure/git_cli/git_runner.hpp"
#include "platform/process/process.hpp"

namespace tesk::infrastructure::git_cli {

template <class T>
class ConcurrentRun {
public:
    // `task` must stay valid until the run is waited for; it copies what it reads.
    template <class F>
        requires std::is_invocable_r_v<T, F&>
    explicit ConcurrentRun(F task) {
        auto body = [observer = observed_git_commands(), finish_at_quit = platform::processes_finish_at_quit(),
                     task = std::move(task)]() mutable -> T {
            std::optional<platform::ProcessesFinishAtQuit> mark;
            if (finish_at_quit) mark.emplace();
            const GitCommandObserver* outer = observed_git_commands();
            observe_git_commands(observer);
            T result = task();
            observe_git_commands(outer);
            return result;
        };
        try {
            m_result = std::async(std::launch::async, body);
        } catch (const std::system_error&) {
            m_result = std::async(std::launch::deferred, std::move(body));
        }
    }
    ConcurrentRun(const ConcurrentRun&) = delete;
    ConcurrentRun& operator=(const ConcurrentRun&) = delete;
    // A run that is not waited for (an earlier step failed) is still waited for here.
    ~ConcurrentRun() {
        if (m_result.valid() && m_result.wait_for(std::chrono::seconds(0)) != std::future_status::deferred) {
            m_result.wait();
        }
    }

    T get() { return m_result.get(); }

private:
    std::future<T> m_result;
};

template <class F>
ConcurrentRun(F) -> ConcurrentRun<std::invoke_result_t<F&>>;

}  // namespace tesk::infrastructure::git_cli
