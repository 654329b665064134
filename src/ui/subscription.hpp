/*
 * Holds one cancel callback that runs at most once, on reset, on destruction or when assigned
 * over; moving hands it on.
 */
#pragma once
// A registration that ends when the handle is destroyed (unless detached).

#include <functional>
#include <utility>

namespace tesk::ui {

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    Subscription(Subscription&& o) noexcept : m_cancel(std::exchange(o.m_cancel, nullptr)) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            reset();
            m_cancel = std::exchange(o.m_cancel, nullptr);
        }
        return *this;
    }
    ~Subscription() { reset(); }
    void reset() {
        // m_cancel is emptied before the call, so a callback that comes back into reset() finds
        // nothing to run.
        if (auto c = std::exchange(m_cancel, nullptr)) c();
    }
    void detach() { m_cancel = nullptr; }

private:
    std::function<void()> m_cancel;
};

}  // namespace tesk::ui
