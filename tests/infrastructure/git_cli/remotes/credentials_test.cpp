// A remote that asks for credentials must make git fail at once rather than wait for a person.
// The "remote" is an HTTP server on the loopback interface that answers every request with 401.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "infrastructure/git_cli/operations/git_operation.hpp"
#include "infrastructure/git_cli/operations/repository_fixture.hpp"
#include "support/git_repo.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

using namespace std::chrono_literals;

// Runs on a thread of its own while git runs in the test's thread. The socket is already listening
// when the constructor returns, so port() is valid and a connection waits in the queue even if
// serve() has not reached its first poll. The stop flag and the request counter are atomic because
// both threads use them.
class UnauthorizedServer {
public:
    UnauthorizedServer() {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_socket < 0) throw std::runtime_error("socket failed");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port, which getsockname reads back below.
        address.sin_port = 0;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_socket, 8) != 0) {
            ::close(m_socket);
            // The destructor does not run for an object whose constructor throws, so the socket
            // had to be closed first.
            throw std::runtime_error("bind or listen failed");
        }
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Started last, since serve() uses the socket at once.
        m_thread = std::thread([this] { serve(); });
    }
    ~UnauthorizedServer() {
        // The order matters: the thread must have ended before its socket is closed, or it could
        // poll a descriptor that now belongs to something else.
        m_stop = true;
        m_thread.join();
        ::close(m_socket);
    }
    // The thread holds this object's address, so a copy could not take it over.
    UnauthorizedServer(const UnauthorizedServer&) = delete;
    UnauthorizedServer& operator=(const UnauthorizedServer&) = delete;

    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] int requests() const { return m_requests.load(); }

private:
    // Bounded: at most 64 connections and at most two minutes, whatever the client does.
    void serve() {
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        // The header has no increment: only accepted connections count towards the 64, not idle
        // polls.
        for (int served = 0; served < 64 && !m_stop && std::chrono::steady_clock::now() < deadline;) {
            pollfd waiting{m_socket, POLLIN, 0};
            // The short timeout brings an idle loop back to the stop flag about every 50 ms.
            if (::poll(&waiting, 1, 50) <= 0) continue;
            const int client = ::accept(m_socket, nullptr, nullptr);
            if (client < 0) continue;
            ++served;
            answer(client);
            ::close(client);
        }
    }
    void answer(int client) {
        std::string request;
        char buffer[1024];
        // The header may arrive in pieces, so reading goes on until its closing blank line or the
        // size limit. A client that stays silent for two seconds or hangs up is dropped uncounted.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            pollfd readable{client, POLLIN, 0};
            if (::poll(&readable, 1, 2000) <= 0) return;
            const auto n = ::read(client, buffer, sizeof buffer);
            if (n <= 0) return;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        // Counted before the reply is sent, so the total already includes any request git has seen
        // answered.
        ++m_requests;
        const std::string reply =
            "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"test\"\r\nContent-Length: 0\r\n"
            "Connection: close\r\n\r\n";
        (void)::write(client, reply.data(), reply.size());
    }

    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

TEST(RemoteCredentials, ARemoteAskingForCredentialsFailsInsteadOfWaiting) {
    // Requests to the loopback address must never go through a proxy.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        ::unsetenv(name);
    }
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);

    UnauthorizedServer server;
    testing::GitRepo repo;
    repo.commit("first", {{"a.txt", "a\n"}});
    repo.git({"remote", "add", "web", "http://127.0.0.1:" + std::to_string(server.port()) + "/repo.git"});

    // That this call returns is part of the test: a git that prompted for a password would hang
    // here.
    auto result = run_git_operation(test::read_snapshot(repo.root()), domain::OperationKind::Fetch, "web", "");

    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Fetch failed. Check the remote, branch and non-interactive credentials.");
    // Tells a refusal by the server from a connection that was never made, which would also fail
    // the fetch.
    EXPECT_GE(server.requests(), 1) << "git reached the server and was asked for credentials";
}

}  // namespace
}  // namespace tesk::infrastructure::git_cli
