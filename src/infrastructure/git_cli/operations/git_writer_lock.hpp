#pragma once
// One repository-changing Git operation at a time within the process. A holder that ends by an
// exception poisons the lock: the repository may be half-changed, so later writers are refused
// instead of building on an unknown state.

#include <atomic>
#include <cstddef>
#include <mutex>

#include "domain/result.hpp"

namespace tesk::infrastructure::git_cli {

class GitWriterLock {
public:
    // Held while it lives; released when it ends. Ending by stack unwinding poisons the lock.
    class Guard {
    public:
        Guard(Guard&& other) noexcept;
        Guard& operator=(Guard&&) = delete;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard();

    private:
        friend class GitWriterLock;
        explicit Guard(GitWriterLock& lock);
        GitWriterLock* m_lock;
        int m_exceptions;
    };

    GitWriterLock() = default;
    GitWriterLock(const GitWriterLock&) = delete;
    GitWriterLock& operator=(const GitWriterLock&) = delete;

    // Waits for the lock; a poisoned lock is released again at once with "Git writer unavailable".
    Result<Guard> acquire();

    [[nodiscard]] bool poisoned() const { return m_poisoned.load(); }
    // Threads currently waiting in acquire (for observing contention).
    [[nodiscard]] std::size_t waiting() const { return m_waiting.load(); }

private:
    std::mutex m_mutex;
    std::atomic<bool> m_poisoned{false};
    std::atomic<std::size_t> m_waiting{0};
};

// The process-wide lock every writing operation takes; created on first use, never destroyed.
GitWriterLock& git_writer_lock();

}  // namespace tesk::infrastructure::git_cli
