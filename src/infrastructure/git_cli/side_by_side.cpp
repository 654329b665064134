#include "infrastructure/git_cli/side_by_side.hpp"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>
#include <vector>

#include "infrastructure/git_cli/git_runner.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

// One task of a call, run by whichever thread claims it first: a worker, or the caller itself once
// it has run its own first task.
struct Claim {
    const GitTask* task = nullptr;
    const GitCommandObserver* observer = nullptr;
    std::atomic<bool> claimed = false;
    std::atomic<bool> done = false;
};

// A few long-lived threads: each keeps its own allocator arena and nothing else between calls,
// where a thread per task would leave an arena behind for every new thread.
class Workers {
public:
    static constexpr std::size_t kThreads = 8;

    // Offers a claim to the workers; false when no worker can run.
    bool offer(const std::shared_ptr<Claim>& claim) {
        {
            const std::lock_guard lock(m_mutex);
            if (!start_locked()) return false;
            m_queue.push_back(claim);
        }
        m_wake.notify_one();
        return true;
    }

    // Wakes whoever waits for a claim to be done.
    void finished() {
        { const std::lock_guard lock(m_mutex); }
        m_done.notify_all();
    }

    void wait(const Claim& claim) {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&] { return claim.done.load(); });
    }

    static Workers& shared() {
        static Workers workers;
        return workers;
    }

private:
    bool start_locked() {
        if (!m_threads.empty()) return true;
        if (m_failed) return false;
        try {
            for (std::size_t i = 0; i < kThreads; ++i) {
                m_threads.emplace_back([this](std::stop_token stop) { work(stop); });
            }
        } catch (const std::system_error&) {
            // Those that started serve; with none, every task runs on its caller.
            if (m_threads.empty()) m_failed = true;
        }
        return !m_threads.empty();
    }

    void work(const std::stop_token& stop) {
        for (;;) {
            std::shared_ptr<Claim> claim;
            {
                std::unique_lock lock(m_mutex);
                if (!m_wake.wait(lock, stop, [&] { return !m_queue.empty(); })) return;
                claim = std::move(m_queue.front());
                m_queue.pop_front();
            }
            if (claim->claimed.exchange(true)) continue;
            observe_git_commands(claim->observer);
            (*claim->task)();
            observe_git_commands(nullptr);
            claim->done = true;
            finished();
        }
    }

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::condition_variable m_done;
    std::deque<std::shared_ptr<Claim>> m_queue;
    bool m_failed = false;
    std::vector<std::jthread> m_threads;  // last: stopped and joined before the rest goes
};

}  // namespace

void run_side_by_side(std::span<const GitTask> tasks) {
    if (tasks.empty()) return;
    // An observer made for one thread sees the runs of all of them, one call at a time.
    const GitCommandObserver* observer = git_command_observer();
    std::mutex observer_mutex;
    const GitCommandObserver serialised = [&](const std::filesystem::path& dir, const std::vector<std::string>& args) {
        const std::lock_guard lock(observer_mutex);
        (*observer)(dir, args);
    };
    const GitCommandObserver* shared = observer != nullptr ? &serialised : nullptr;

    Workers& workers = Workers::shared();
    std::vector<std::shared_ptr<Claim>> claims;
    claims.reserve(tasks.size() - 1);
    for (std::size_t i = 1; i < tasks.size(); ++i) {
        auto claim = std::make_shared<Claim>();
        claim->task = &tasks[i];
        claim->observer = shared;
        (void)workers.offer(claim);  // not offered: nobody claims it but this thread, below
        claims.push_back(std::move(claim));
    }

    observe_git_commands(shared);
    tasks[0]();
    // Tasks no worker has taken yet run here, so a call made from a worker never waits for a
    // worker to be free.
    for (const auto& claim : claims) {
        if (claim->claimed.exchange(true)) continue;
        (*claim->task)();
        claim->done = true;
    }
    observe_git_commands(observer);
    for (const auto& claim : claims) workers.wait(*claim);
}

}  // namespace tesk::infrastructure::git_cli
