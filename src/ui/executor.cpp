/*
 * Runs jobs on worker threads, and carries closures and timers for the UI thread. A worker sleeps
 * on m_wake until spawn queues a job, runs it with the mutex released, and signals m_idle when
 * nothing is queued or running. Posted closures wait in ForegroundQueue until run_pending swaps
 * them out under its lock and calls them outside it. TimerQueue takes no lock, so its calls must
 * stay on one thread; run_due looks timers up again by id because a callback may add or cancel
 * others.
 */
#include "ui/executor.hpp"

#include <algorithm>

namespace tesk::ui {

BackgroundExecutor::BackgroundExecutor(std::size_t threads) {
    if (threads == 0) threads = 1;
    for (std::size_t i = 0; i < threads; ++i) m_threads.emplace_back([this] { worker(); });
}

BackgroundExecutor::~BackgroundExecutor() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        dropped.swap(m_queue);
    }
    // Released off the lock: what a job holds may spawn (refused now) as it goes.
    dropped.clear();
    m_wake.notify_all();
    for (auto& t : m_threads) t.join();
}

void BackgroundExecutor::spawn(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stop) return;
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_one();
}

std::size_t BackgroundExecutor::in_flight() const {
    std::lock_guard lock(m_mutex);
    return m_queue.size() + m_running;
}

void BackgroundExecutor::wait_idle() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [&] { return m_queue.empty() && m_running == 0; });
}

void BackgroundExecutor::worker() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [&] { return m_stop || !m_queue.empty(); });
        // Stop wins over a non-empty queue, so shutdown does not wait for queued jobs.
        if (m_stop) return;
        auto job = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_running;
        lock.unlock();
        job();
        job = nullptr;  // captured state is released off the lock, before the job counts as done
        lock.lock();
        --m_running;
        if (m_queue.empty() && m_running == 0) m_idle.notify_all();
    }
}

void ForegroundQueue::post(std::function<void()> task) {
    std::function<void()> waker;
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        // Copied under the lock and called after it, so a waker that posts again does not
        // deadlock.
        waker = m_waker;
    }
    if (waker) waker();
}

std::size_t ForegroundQueue::run_pending() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(m_mutex);
        // A task posted by a running task lands in the emptied m_tasks and waits for the next
        // call, so self-reposting tasks cannot hold the loop here.
        batch.swap(m_tasks);
    }
    for (auto& t : batch) t();
    return batch.size();
}

bool ForegroundQueue::empty() const {
    std::lock_guard lock(m_mutex);
    return m_tasks.empty();
}

void ForegroundQueue::set_waker(std::function<void()> waker) {
    std::lock_guard lock(m_mutex);
    m_waker = std::move(waker);
}

void ForegroundQueue::clear() {
    // Declared before the lock and so destroyed after it is released: a capture's destructor may
    // post.
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(m_mutex);
    dropped.swap(m_tasks);
}

TimerId TimerQueue::add(MonotonicTime due, std::optional<Duration> period, std::function<void()> fire) {
    // Ids start at 1, which leaves 0 for Timer to mean no timer.
    TimerId id = ++m_last;
    m_timers.emplace(id, Entry{due, period, std::make_shared<std::function<void()>>(std::move(fire))});
    return id;
}

// A callback can own other timers' handles, which cancel as it is destroyed: entries leave the
// map before their callbacks go.
void TimerQueue::cancel(TimerId id) {
    auto node = m_timers.extract(id);
}

void TimerQueue::clear() {
    std::map<TimerId, Entry> dropped;
    dropped.swap(m_timers);
    while (!dropped.empty()) auto node = dropped.extract(dropped.begin());
}

std::size_t TimerQueue::run_due(MonotonicTime now) {
    std::vector<std::pair<MonotonicTime, TimerId>> due;
    for (const auto& [id, e] : m_timers)
        if (e.due <= now) due.emplace_back(e.due, id);
    // Earliest due time first; equal times fire in the order they were added, as ids grow.
    std::sort(due.begin(), due.end());
    std::size_t fired = 0;
    for (const auto& [when, id] : due) {
        auto it = m_timers.find(id);
        if (it == m_timers.end()) continue;  // cancelled by an earlier timer
        // Sharing the callback keeps it alive if it cancels its own timer while running.
        auto fire = it->second.fire;
        if (it->second.period) {
            // A late repeating timer fires once and keeps its rhythm from now on.
            auto next = it->second.due + *it->second.period;
            // Due 100, period 10: at 103 the next is 110; at 135, 110 is past, so 145.
            it->second.due = next > now ? next : now + *it->second.period;
        } else {
            m_timers.erase(it);
        }
        (*fire)();
        ++fired;
    }
    return fired;
}

std::optional<MonotonicTime> TimerQueue::next_due() const {
    std::optional<MonotonicTime> best;
    for (const auto& [id, e] : m_timers)
        if (!best || e.due < *best) best = e.due;
    return best;
}

}  // namespace tesk::ui
