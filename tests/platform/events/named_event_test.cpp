/*
 * Exercises events that are found by name: a creator holds the event and waits on it, while a
 * setter knows nothing but the name. The name lives as long as its creator's object, so the order
 * of creating, setting and destroying decides each result.
 */
#include "platform/events/named_event.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

namespace tesk::platform {
namespace {

// "set", "unset" or the error, for comparing results as text.
std::string state_of(const Result<bool>& waited) { return !waited ? waited.error() : *waited ? "set" : "unset"; }

// The process id keeps test processes that run at the same time from meeting under one name.
std::string unique_name(const char* what) { return std::string("Local\\TeskTest") + what + "-" + std::to_string(::getpid()); }

TEST(NamedEvent, CreateSetWaitAndVanish) {
    const std::string name = unique_name("A");
    EXPECT_FALSE(set_named_event(name)) << "opening never creates: nothing to set yet";
    {
        auto created = NamedEvent::create(name);
        ASSERT_TRUE(created) << created.error();
        // Two layers are checked: the result fails on an error, while an empty optional inside a
        // good result means the name is already in use.
        ASSERT_TRUE(created->has_value());
        auto again = NamedEvent::create(name);
        ASSERT_TRUE(again);
        EXPECT_FALSE(again->has_value()) << "an existing event is reported, not shared";

        auto& event = **created;
        EXPECT_EQ(state_of(event.wait(0)), "unset");
        // Either order of the threads passes, because an event set before the wait begins is still
        // set when it does.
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
    // The short wait gives a wrongly shared signal time to arrive.
    EXPECT_EQ(state_of((*created)->wait(50)), "unset");
    EXPECT_EQ(state_of((*other)->wait(1000)), "set");
}

}  // namespace
}  // namespace tesk::platform
