#pragma once
// Named events between processes of the same user: one process creates the event and waits for
// it; another opens it by name and sets it. Once set it stays set (manual reset). The name vanishes
// with the process that created it.
//
// On Windows it is a named manual-reset event object. On Linux it is a Unix socket in the abstract
// namespace: creating is binding the name (a name in use means the event exists already), setting
// is connecting and sending one byte; both sides accept only a peer that runs under their own user
// id.

#include <optional>
#include <string>

#include "domain/result.hpp"
#ifdef _WIN32
#include "platform/windows/unique_handle.hpp"
#else
#include "platform/files/unique_fd.hpp"
#endif

namespace tesk::platform {

class NamedEvent {
public:
    // A new, unset event. nullopt when an event of that name exists already; the error is the
    // system's text.
    static Result<std::optional<NamedEvent>> create(const std::string& name);

    // Waits up to `timeout_ms` for the event to be set; true when it is (now or before).
    Result<bool> wait(int timeout_ms);

    const std::string& name() const { return m_name; }

private:
#ifdef _WIN32
    NamedEvent(std::string name, windows::UniqueHandle event) : m_name(std::move(name)), m_event(std::move(event)) {}
    std::string m_name;
    windows::UniqueHandle m_event;
#else
    NamedEvent(std::string name, UniqueFd socket) : m_name(std::move(name)), m_socket(std::move(socket)) {}
    std::string m_name;
    UniqueFd m_socket;
#endif
    bool m_set = false;
};

// Opens the event of that name (never creates it) and sets it. The error is the system's text; an
// event that does not exist gives the text for a refused connection.
Result<void> set_named_event(const std::string& name);

}  // namespace tesk::platform
