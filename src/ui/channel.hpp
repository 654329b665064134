#pragma once
// A bounded channel from background jobs to the UI thread. try_send never blocks: it reports Full
// when the buffer holds `capacity` items. The channel closes when the last sender is destroyed;
// the receiver sees the remaining items, then closed. App::drain delivers items on the UI thread.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace tesk::ui {

enum class SendResult : std::uint8_t { Sent = 0, Full = 1, Closed = 2 };

namespace detail {
template <class T>
struct ChannelState {
    std::mutex mutex;
    std::deque<T> items;
    std::size_t capacity = 1;
    std::size_t senders = 0;
    bool receiver_alive = true;
    std::function<void()> waker;  // called outside the lock after a send or the close

    std::function<void()> waker_copy() {
        std::lock_guard lock(mutex);
        return waker;
    }
};
}  // namespace detail

template <class T>
class Sender {
public:
    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : m_state(std::move(state)) {
        std::lock_guard lock(m_state->mutex);
        ++m_state->senders;
    }
    Sender(const Sender& other) : Sender(other.m_state) {}
    Sender(Sender&& other) noexcept = default;
    Sender& operator=(const Sender& other) {
        if (this != &other) *this = Sender(other);
        return *this;
    }
    Sender& operator=(Sender&& other) noexcept {
        if (this != &other) {
            release();
            m_state = std::move(other.m_state);
        }
        return *this;
    }
    ~Sender() { release(); }

    SendResult try_send(T item) {
        {
            std::lock_guard lock(m_state->mutex);
            if (!m_state->receiver_alive) return SendResult::Closed;
            if (m_state->items.size() >= m_state->capacity) return SendResult::Full;
            m_state->items.push_back(std::move(item));
        }
        if (auto wake = m_state->waker_copy()) wake();
        return SendResult::Sent;
    }

private:
    void release() {
        if (!m_state) return;
        bool last;
        {
            std::lock_guard lock(m_state->mutex);
            last = --m_state->senders == 0;
        }
        if (last) {
            if (auto wake = m_state->waker_copy()) wake();
        }
        m_state.reset();
    }
    std::shared_ptr<detail::ChannelState<T>> m_state;
};

template <class T>
class Receiver {
public:
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : m_state(std::move(state)) {}
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&&) noexcept = default;
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() {
        if (!m_state) return;
        std::lock_guard lock(m_state->mutex);
        m_state->receiver_alive = false;
        m_state->items.clear();
        m_state->waker = nullptr;
    }

    std::optional<T> try_receive() {
        std::lock_guard lock(m_state->mutex);
        if (m_state->items.empty()) return std::nullopt;
        T item = std::move(m_state->items.front());
        m_state->items.pop_front();
        return item;
    }
    // No sender is left and every item was taken.
    bool is_closed() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->senders == 0 && m_state->items.empty();
    }
    // Called (from any thread) after each send and when the last sender goes.
    void set_waker(std::function<void()> waker) {
        std::lock_guard lock(m_state->mutex);
        m_state->waker = std::move(waker);
    }

private:
    std::shared_ptr<detail::ChannelState<T>> m_state;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> bounded_channel(std::size_t capacity) {
    auto state = std::make_shared<detail::ChannelState<T>>();
    state->capacity = capacity == 0 ? 1 : capacity;
    return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace tesk::ui
