/*
 * Listens on a loopback port chosen by the kernel while a background thread accepts clients and
 * holds their sockets open. The mutex guards the client list, which that thread shares with the
 * callers.
 */
#include "support/silent_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tesk::testing {

SilentServer::SilentServer() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is left at zero for bind, so getsockname must read back the real one. On failure no
    // thread starts.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] {
        for (;;) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) return;
            const std::lock_guard lock(m_mutex);
            m_clients.push_back(client);
        }
    });
}

SilentServer::~SilentServer() {
    if (m_listener >= 0) {
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
    }
    // The shutdown above wakes the blocked accept4. Joining before the clients are closed ensures
    // none is added afterwards.
    if (m_thread.joinable()) m_thread.join();
    const std::lock_guard lock(m_mutex);
    for (const int client : m_clients) ::close(client);
}

std::size_t SilentServer::accepted() {
    const std::lock_guard lock(m_mutex);
    return m_clients.size();
}

void SilentServer::hang_up() {
    const std::lock_guard lock(m_mutex);
    // Shutdown keeps the descriptors open, so the count stays and the destructor closes each one
    // once.
    for (const int client : m_clients) ::shutdown(client, SHUT_RDWR);
}

}  // namespace tesk::testing
