#pragma once
// Writes session saves on a thread of its own, so that a click never waits for the disk. Saves are
// written in the order they were given; a save still waiting when a newer one arrives is dropped
// (the newer one holds everything it would have written). `flush` and the destructor wait until
// the last save given is on disk.

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "domain/session/session_state.hpp"
#include "infrastructure/session_store/session_store.hpp"

namespace tesk::presentation::app {

class SessionWriter {
public:
    // The store must outlive the writer.
    explicit SessionWriter(const infrastructure::session_store::SessionStore& store);
    ~SessionWriter();
    SessionWriter(const SessionWriter&) = delete;
    SessionWriter& operator=(const SessionWriter&) = delete;

    // Queues the state for writing; returns at once. A failed write is reported on standard error.
    void save(domain::SessionState state);
    // Returns once every save given so far has been written (or has failed).
    void flush();

private:
    void run();

    const infrastructure::session_store::SessionStore& m_store;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<domain::SessionState> m_pending;
    bool m_writing = false;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace tesk::presentation::app
