/*
 * Carries a one-time signal over a stream socket: wait accepts connections until one delivers its
 * byte, then latches the result in m_set, so later waits return without touching the socket.
 * Creator and setter both build their address through address_of, which is how they meet.
 */
#include "platform/events/named_event.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/files/atomic_write.hpp"

namespace tesk::platform {
namespace {

// The abstract address: a leading NUL, then the name (no terminator; the length says where it ends).
Result<std::pair<sockaddr_un, socklen_t>> address_of(const std::string& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The leading NUL takes one byte of sun_path, so with Linux's 108 bytes a name may have at
    // most 107.
    if (name.empty() || name.size() + 1 > sizeof(address.sun_path)) return fail(os_error_text(ENAMETOOLONG));
    address.sun_path[0] = '\0';
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    // Every counted byte of an abstract address belongs to the name, zeros included; passing the
    // full struct size would name a different socket.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return std::pair{address, length};
}

// Works from either end: the kernel recorded the connecting process's credentials at connect and
// the listener's at listen.
bool peer_is_own_user(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == ::getuid();
}

// Reads the one byte a setter sends, waiting at most `timeout_ms`.
bool receive_set(int fd, int timeout_ms) {
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, timeout_ms) <= 0) return false;
    char byte = 0;
    return ::recv(fd, &byte, 1, 0) == 1;
}

}  // namespace

Result<std::optional<NamedEvent>> NamedEvent::create(const std::string& name) {
    auto address = address_of(name);
    if (!address) return std::unexpected(address.error());
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket) return fail(os_error_text(errno));
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address->first), address->second) != 0) {
        if (errno == EADDRINUSE) return std::optional<NamedEvent>();
        return fail(os_error_text(errno));
    }
    // From here a setter can connect and send before anyone waits; the connection stays queued
    // until wait accepts it.
    if (::listen(socket.get(), 8) != 0) return fail(os_error_text(errno));
    return std::optional<NamedEvent>(NamedEvent(name, std::move(socket)));
}

Result<bool> NamedEvent::wait(int timeout_ms) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!m_set) {
        // Recomputed each round, so interruptions and refused peers do not restart the timeout.
        // With nothing left, poll still checks the queue once.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd entry{m_socket.get(), POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left > 0 ? left : 0));
        if (ready < 0) {
            if (errno == EINTR) continue;
            return fail(os_error_text(errno));
        }
        if (ready == 0) return false;
        UniqueFd peer(::accept4(m_socket.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!peer) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED || errno == EINTR) continue;
            return fail(os_error_text(errno));
        }
        // Another user's process may connect to an abstract name; only our own can set the event.
        if (!peer_is_own_user(peer.get())) continue;
        // This limit is separate from the deadline, so a silent peer can hold the wait up to a
        // second longer; the event then stays unset.
        if (receive_set(peer.get(), 1000)) m_set = true;
    }
    return true;
}

Result<void> set_named_event(const std::string& name) {
    auto address = address_of(name);
    if (!address) return std::unexpected(address.error());
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket) return fail(os_error_text(errno));
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address->first), address->second) != 0) {
        return fail(os_error_text(errno));
    }
    // A name squatted by another user is not our event.
    if (!peer_is_own_user(socket.get())) return fail(os_error_text(EACCES));
    const char byte = 1;
    // Without MSG_NOSIGNAL, a peer that has already closed its end would raise SIGPIPE here
    // instead of giving an error.
    if (::send(socket.get(), &byte, 1, MSG_NOSIGNAL) != 1) return fail(os_error_text(errno));
    return {};
}

}  // namespace tesk::platform
