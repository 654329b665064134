#pragma once
// The background executor (a small thread pool), the foreground queue (closures run on the UI
// thread's loop) and the UI thread's timers.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tesk::ui {

using MonotonicTime = std::chrono::steady_clock::time_point;
using Duration = std::chrono::steady_clock::duration;

class BackgroundExecutor {
public:
    explicit BackgroundExecutor(std::size_t threads);
    ~BackgroundExecutor();  // finishes the running jobs, drops the queued ones, joins
    BackgroundExecutor(const BackgroundExecutor&) = delete;
    BackgroundExecutor& operator=(const BackgroundExecutor&) = delete;

    void spawn(std::function<void()> job);
    // Jobs queued or running.
    std::size_t in_flight() const;
    // Blocks until no job is queued or running (tests and shutdown).
    void wait_idle();

private:
    void worker();
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_queue;
    std::size_t m_running = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

// Closures for the UI thread, posted from any thread.
class ForegroundQueue {
public:
    void post(std::function<void()> task);
    // Runs what was queued when the call began; returns how many ran.
    std::size_t run_pending();
    bool empty() const;
    // Called after each post, from the posting thread: the backend wakes its loop.
    void set_waker(std::function<void()> waker);
    void clear();

private:
    mutable std::mutex m_mutex;
    std::deque<std::function<void()>> m_tasks;
    std::function<void()> m_waker;
};

using TimerId = std::uint64_t;

// Timers on the UI thread, driven by the loop with the monotonic clock's time.
class TimerQueue {
public:
    TimerId add(MonotonicTime due, std::optional<Duration> period, std::function<void()> fire);
    void cancel(TimerId id);
    bool active(TimerId id) const { return m_timers.contains(id); }
    // Fires every timer due at `now`, each at most once per call; returns how many fired.
    std::size_t run_due(MonotonicTime now);
    std::optional<MonotonicTime> next_due() const;
    std::size_t size() const { return m_timers.size(); }
    void clear();

private:
    struct Entry {
        MonotonicTime due;
        std::optional<Duration> period;
        std::shared_ptr<std::function<void()>> fire;
    };
    TimerId m_last = 0;
    std::map<TimerId, Entry> m_timers;
};

// A running timer; destroying the handle cancels it unless it was detached.
class Timer {
public:
    Timer() = default;
    Timer(std::weak_ptr<TimerQueue> queue, TimerId id) : m_queue(std::move(queue)), m_id(id) {}
    Timer(Timer&& o) noexcept : m_queue(std::move(o.m_queue)), m_id(o.m_id) { o.m_id = 0; }
    Timer& operator=(Timer&& o) noexcept {
        if (this != &o) {
            cancel();
            m_queue = std::move(o.m_queue);
            m_id = o.m_id;
            o.m_id = 0;
        }
        return *this;
    }
    ~Timer() { cancel(); }
    void cancel() {
        if (auto q = m_queue.lock(); q && m_id) q->cancel(m_id);
        m_id = 0;
    }
    // Keeps the timer running after the handle is gone.
    void detach() { m_id = 0; }
    bool active() const {
        auto q = m_queue.lock();
        return q && m_id && q->active(m_id);
    }

private:
    std::weak_ptr<TimerQueue> m_queue;
    TimerId m_id = 0;
};

}  // namespace tesk::ui
