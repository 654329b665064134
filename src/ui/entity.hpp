#pragma once
// Entities: views and models owned by the app's entity store, reached through handles. A strong
// handle keeps the entity alive; a weak handle does not, and an update through it reports whether
// the entity was still there. Handles are used on the UI thread only; a weak handle may be copied
// into a background job and carried back, but upgraded only on the UI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tesk::ui {

using EntityId = std::uint64_t;

class EntityStore {
public:
    EntityId next_id() { return ++m_last_id; }
    // Called by `notify`: the app schedules a redraw of the windows that show the entity.
    void set_notify_handler(std::function<void(EntityId)> handler) { m_notify = std::move(handler); }
    void notify(EntityId id) const {
        if (m_notify) m_notify(id);
    }
    std::size_t live_count() const { return m_live; }
    void created() { ++m_live; }
    void released() { --m_live; }

private:
    EntityId m_last_id = 0;
    std::size_t m_live = 0;
    std::function<void(EntityId)> m_notify;
};

namespace detail {
template <class T>
struct EntitySlot {
    EntityId id = 0;
    std::weak_ptr<EntityStore> store;
    std::optional<T> value;
    ~EntitySlot() {
        if (auto s = store.lock()) s->released();
    }
};
}  // namespace detail

template <class T>
class WeakEntity;

template <class T>
class Entity {
public:
    Entity() = default;
    EntityId id() const { return m_slot ? m_slot->id : 0; }
    explicit operator bool() const { return m_slot && m_slot->value.has_value(); }
    T& get() const { return *m_slot->value; }
    T* operator->() const { return &*m_slot->value; }
    WeakEntity<T> downgrade() const;
    // Marks the entity changed: every window that shows it is redrawn.
    void notify() const {
        if (auto s = m_slot ? m_slot->store.lock() : nullptr) s->notify(m_slot->id);
    }
    template <class F>
    decltype(auto) update(F&& f) const {
        return std::forward<F>(f)(*m_slot->value);
    }
    friend bool operator==(const Entity& a, const Entity& b) { return a.m_slot == b.m_slot; }

    // Creates an entity in the store; `build` receives the entity's own weak handle (for
    // listeners and jobs) and returns the value.
    template <class F>
    static Entity create(const std::shared_ptr<EntityStore>& store, F&& build) {
        Entity e;
        e.m_slot = std::make_shared<detail::EntitySlot<T>>();
        e.m_slot->id = store->next_id();
        e.m_slot->store = store;
        store->created();
        e.m_slot->value.emplace(std::forward<F>(build)(e.downgrade()));
        return e;
    }

private:
    friend class WeakEntity<T>;
    std::shared_ptr<detail::EntitySlot<T>> m_slot;
};

template <class T>
class WeakEntity {
public:
    WeakEntity() = default;
    EntityId id() const { return m_id; }
    std::optional<Entity<T>> upgrade() const {
        auto slot = m_slot.lock();
        if (!slot || !slot->value) return std::nullopt;
        Entity<T> e;
        e.m_slot = std::move(slot);
        return e;
    }
    bool is_gone() const { return !upgrade().has_value(); }
    // Runs f on the entity; false when the entity is gone ("gone" is not an error to report).
    template <class F>
    bool update(F&& f) const {
        auto e = upgrade();
        if (!e) return false;
        std::forward<F>(f)(e->get());
        return true;
    }
    void notify() const {
        if (auto e = upgrade()) e->notify();
    }

private:
    friend class Entity<T>;
    std::weak_ptr<detail::EntitySlot<T>> m_slot;
    EntityId m_id = 0;
};

template <class T>
WeakEntity<T> Entity<T>::downgrade() const {
    WeakEntity<T> w;
    w.m_slot = m_slot;
    w.m_id = id();
    return w;
}

}  // namespace tesk::ui
