#include "platform/events/named_event.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <thread>

namespace tesk::platform {
namespace {

// "set", "unset" or the error, for comparing results as text.
std::string state_of(const Result<bool>& waited) { return !waited ? waited.error() : *waited ? "set" : "unset"; }

std::string unique_name(const char* what) { return std::string("Local\\TeskTest") + what + "-" + std::to_string(::getpid()); }

TEST(NamedEvent, CreateSetWaitAndVanish) {
    const std::string name = unique_name("A");
    EXPECT_FALSE(set_named_event(name)) << "opening never creates: nothing to set yet";
    {
        auto created = NamedEvent::create(name);
        ASSERT_TRUE(created) << created.error();
        ASSERT_TRUE(created->has_value());
        auto again = NamedEvent::create(name);
        ASSERT_TRUE(again);
        EXPECT_FALSE(again->has_value()) << "an existing event is reported, not shared";

        auto& event = **created;
        EXPECT_EQ(state_of(event.wait(0)), "unset");
        std::thread setter([&] { EXPECT_TRUE(set_named_event(name)); });
        auto waited = event.wait(5000);
        setter.join();
        ASSERT_TRUE(waited) << waited.error();
        EXPECT_TRUE(*waited);
        EXPECT_EQ(state_of(event.wait(0)), "set") << "it stays set";
    }
    // The name vanished with its creator.
    EXPECT_FALSE(set_named_event(name));
    auto recreated = NamedEvent::create(name);
    ASSERT_TRUE(recreated && recreated->has_value());
}

TEST(NamedEvent, EventsOfOtherNamesStayApart) {
    auto created = NamedEvent::create(unique_name("B"));
    ASSERT_TRUE(created && created->has_value());
    auto other = NamedEvent::create(unique_name("C"));
    ASSERT_TRUE(other && other->has_value());
    ASSERT_TRUE(set_named_event(unique_name("C")));
    EXPECT_EQ(state_of((*created)->wait(50)), "unset");
    EXPECT_EQ(state_of((*other)->wait(1000)), "set");
}

TEST(NamedEvent, APeerOfAnotherUserCannotSetIt) {
    if (::getuid() != 0) GTEST_SKIP() << "needs to start a process under another user id";
    const std::string name = unique_name("D");
    auto created = NamedEvent::create(name);
    ASSERT_TRUE(created && created->has_value());
    const pid_t child = ::fork();
    if (child == 0) {
        // Another user: the setter refuses an event that is not its own user's, and a raw
        // connection that sends the byte anyway is refused by the event.
        if (::setuid(65534) != 0) ::_exit(2);
        if (set_named_event(name)) ::_exit(3);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) ::_exit(4);
        const char byte = 1;
        ::_exit(::send(fd, &byte, 1, 0) == 1 ? 0 : 5);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(state_of((*created)->wait(200)), "unset");
}

}  // namespace
}  // namespace tesk::platform
