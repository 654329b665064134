/*
 * Serialises writers with a mutex that a movable guard unlocks, and shuts out later writers once a
 * guard has ended during an exception.
 */
#include "infrastructure/git_cli/operations/git_writer_lock.hpp"

#include <exception>

namespace tesk::infrastructure::git_cli {

GitWriterLock::Guard::Guard(GitWriterLock& lock) : m_lock(&lock), m_exceptions(std::uncaught_exceptions()) {}

GitWriterLock::Guard::Guard(Guard&& other) noexcept : m_lock(other.m_lock), m_exceptions(other.m_exceptions) {
    other.m_lock = nullptr;
}

GitWriterLock::Guard::~Guard() {
    if (m_lock == nullptr) return;
    // Compared with the count at construction, so a guard made during another unwinding does not
    // poison by itself. The flag is set before the unlock so that the next waiter sees it.
    if (std::uncaught_exceptions() > m_exceptions) m_lock->m_poisoned.store(true);
    m_lock->m_mutex.unlock();
}

Result<GitWriterLock::Guard> GitWriterLock::acquire() {
    if (m_poisoned.load()) return fail("Git writer unavailable");
    ++m_waiting;
    m_mutex.lock();
    --m_waiting;
    // Checked again because the previous holder may have poisoned the lock while this thread
    // waited.
    if (m_poisoned.load()) {
        m_mutex.unlock();
        return fail("Git writer unavailable");
    }
    return Guard(*this);
}

GitWriterLock& git_writer_lock() {
    // Deliberately leaked so that a job still running at exit never meets a destroyed mutex.
    static auto* lock = new GitWriterLock();
    return *lock;
}

}  // namespace tesk::infrastructure::git_cli
