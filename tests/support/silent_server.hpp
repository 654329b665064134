#pragma once
// A server on 127.0.0.1 that accepts every connection and never sends a byte: a remote that never
// answers. Closing it (hang_up, or the end of the object) lets a client that still waits fail at
// last, so that a test never hangs for good.

#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace tesk::testing {

class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    // 0 when no port could be had.
    [[nodiscard]] int port() const { return m_port; }
    // Connections accepted so far.
    [[nodiscard]] std::size_t accepted();
    // Closes every connection: a client still waiting fails now.
    void hang_up();

private:
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<int> m_clients;
};

}  // namespace tesk::testing
