/*
 * Hands session states to a worker thread through one mutex-guarded slot. `save` fills the slot
 * and wakes `run`, which empties it and writes with the lock released, so `save` never waits for a
 * write. `flush` waits until the slot is empty and no write is under way.
 */
#include "presentation/app/session_writer.hpp"

#include <fmt/format.h>

#include <iostream>

namespace tesk::presentation::app {

// The thread is the last member declared, so the mutex, conditions and flags exist before `run`
// touches them.
SessionWriter::SessionWriter(const infrastructure::session_store::SessionStore& store)
    : m_store(store), m_thread([this] { run(); }) {}

SessionWriter::~SessionWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void SessionWriter::save(domain::SessionState state) {
    {
        std::lock_guard lock(m_mutex);
        m_pending = std::move(state);
    }
    m_wake.notify_all();
}

void SessionWriter::flush() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [&] { return !m_pending && !m_writing; });
}

void SessionWriter::run() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [&] { return m_pending || m_stopping; });
        // A save queued before the stop is still written: the last one must reach the disk.
        if (!m_pending) return;
        domain::SessionState state = std::move(*m_pending);
        m_pending.reset();
        // Set under the same lock that emptied the slot; otherwise `flush` could return before
        // this write.
        m_writing = true;
        lock.unlock();
        if (auto saved = m_store.save_session(state); !saved) {
            std::cerr << fmt::format("Could not save Tesk session: {}\n", saved.error()) << std::flush;
        }
        lock.lock();
        m_writing = false;
        m_idle.notify_all();
    }
}

}  // namespace tesk::presentation::app
