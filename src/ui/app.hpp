#pragma once
// The application: the event loop on the main thread, windows, the entity store, actions and the
// keymap, executors and timers, and the platform services. Used on the UI thread only, except
// where a comment says otherwise.

#include <chrono>
#include <atomic>
#include <cstddef>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ui/action.hpp"
#include "ui/backend.hpp"
#include "ui/channel.hpp"
#include "ui/entity.hpp"
#include "ui/executor.hpp"
#include "ui/keymap.hpp"
#include "ui/subscription.hpp"
#include "ui/window.hpp"

namespace tesk::ui {

template <class V>
struct WindowHandle {
    WindowId id = 0;
    WeakEntity<V> root;
};

class App final : public PlatformLoopHandler {
public:
    explicit App(std::shared_ptr<Platform> platform, std::size_t background_threads = 4);
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Runs the event loop; `on_launch` runs first, on this thread. Returns after quit.
    void run(std::function<void(App&)> on_launch);
    // Runs the quit hooks, closes every window without asking its close hook, stops the loop.
    void quit();
    bool is_quitting() const { return m_quitting; }
    Subscription on_quit(std::function<void(App&)> hook);
    void set_quit_when_last_window_closes(bool on) { m_quit_on_last_window = on; }
    void activate(bool ignore_other_apps);

    // Windows. `build_root(window, app)` returns the root view's entity.
    template <class V, class F>
    std::expected<WindowHandle<V>, ErrorChain> open_window(const WindowOptions& options, F&& build_root) {
        auto window = open_window_impl(options);
        if (!window) return std::unexpected(window.error());
        Entity<V> root = std::forward<F>(build_root)(**window, *this);
        (*window)->set_root(AnyView::of(root));
        return WindowHandle<V>{(*window)->id(), root.downgrade()};
    }
    Window* window(WindowId id) const;
    std::vector<Window*> windows() const;
    template <class V>
    std::vector<WindowHandle<V>> windows_with_root() const {
        std::vector<WindowHandle<V>> found;
        for (Window* w : windows())
            if (auto root = w->root_as<V>()) found.push_back({w->id(), root->downgrade()});
        return found;
    }
    std::vector<Display> displays() const;
    std::optional<Display> primary_display() const;

    // Entities. `build(WeakEntity<T> self)` returns the value.
    template <class T, class F>
    Entity<T> new_entity(F&& build) {
        return Entity<T>::create(m_entities, std::forward<F>(build));
    }
    std::size_t live_entities() const { return m_entities->live_count(); }
    void notify(EntityId id);

    // Actions and keys
    Keymap& keymap() { return m_keymap; }
    void bind_keys(std::vector<KeyBinding> bindings) { m_keymap.add(std::move(bindings)); }
    ActionRegistry& action_registry() { return m_registry; }
    template <class A, class F>
    Subscription on_action(F&& f) {
        return add_global_action(std::string(A::kName), [g = std::forward<F>(f)](const Action& a, App& app) {
            g(static_cast<const A&>(a), app);
        });
    }
    // Runs the global listeners of the action; false when there is none.
    bool dispatch_global_action(const Action& action);

    // Scheduling
    BackgroundExecutor& background() { return *m_background; }
    // Runs f on the UI thread on a later turn of the loop (callable from any thread).
    void post(std::function<void(App&)> f);
    // Runs job on the background executor and done(result, app) on the UI thread.
    template <class J, class D>
    void spawn_background(J job, D done) {
        using R = std::invoke_result_t<J&>;
        auto queue = m_foreground;
        App* self = this;
        m_background->spawn([job = std::move(job), done = std::move(done), queue, self]() mutable {
            auto result = std::make_shared<R>(job());
            queue->post([done = std::move(done), result, self]() mutable { done(std::move(*result), *self); });
        });
    }
    // The pattern for view jobs: apply(view, result, app) runs on the UI thread only while the
    // view exists; a released view drops the result silently.
    template <class V, class J, class A>
    void spawn_for(WeakEntity<V> view, J job, A apply) {
        spawn_background(std::move(job), [view, apply = std::move(apply)](auto result, App& app) mutable {
            view.update([&](V& v) { apply(v, std::move(result), app); });
        });
    }
    Timer start_timer(Duration after, std::function<void(App&)> fire);
    Timer start_repeating(Duration every, std::function<void(App&)> fire);
    // Delivers the channel's items on the UI thread as they arrive, then on_closed once.
    template <class T, class I, class C>
    void drain(Receiver<T> receiver, I on_item, C on_closed) {
        auto rx = std::make_shared<Receiver<T>>(std::move(receiver));
        auto scheduled = std::make_shared<std::atomic<bool>>(false);
        auto id = ++m_last_hook;
        // The app owns the drain until the channel closes; the waker only refers to it.
        auto step = std::make_shared<std::function<void(App&)>>();
        *step = [rx, scheduled, id, on_item = std::move(on_item), on_closed = std::move(on_closed)](App& app) mutable {
            scheduled->store(false);
            while (auto item = rx->try_receive()) on_item(std::move(*item), app);
            if (rx->is_closed()) {
                rx->set_waker(nullptr);
                auto keep = app.m_drains[id];  // alive until this call returns
                app.m_drains.erase(id);
                on_closed(app);
            }
        };
        m_drains[id] = step;
        auto queue = m_foreground;
        App* self = this;
        std::weak_ptr<std::function<void(App&)>> weak_step = step;
        rx->set_waker([queue, scheduled, weak_step, self] {
            if (scheduled->exchange(true)) return;
            queue->post([weak_step, self] {
                if (auto s = weak_step.lock()) (*s)(*self);
            });
        });
        post([weak_step](App& app) {
            if (auto s = weak_step.lock()) (*s)(app);
        });
    }

    // Services
    Clipboard& clipboard();
    Result<void> open_url(std::string_view url);
    void prompt_for_folder(const FolderPromptOptions& options, std::function<void(PromptResult, App&)> done);
    void prompt_for_save(const SavePromptOptions& options, std::function<void(PromptResult, App&)> done);
    Clock& clock();
    TextSystem& text_system();
    TextLayouter& text_layouter() { return *m_text; }
    Platform& platform() { return *m_platform; }

    // Runs posted tasks, due timers and finished background jobs, and draws windows that asked
    // for a frame, until nothing is left to do (tests and headless use).
    void run_until_parked();

    // PlatformLoopHandler
    void on_launch() override;
    void run_pending() override;
    std::optional<MonotonicTime> next_deadline() override;

    // Used by windows.
    void window_closed(WindowId id);

private:
    std::expected<Window*, ErrorChain> open_window_impl(const WindowOptions& options);
    Subscription add_global_action(std::string name, std::function<void(const Action&, App&)> f);

    std::shared_ptr<Platform> m_platform;
    std::shared_ptr<EntityStore> m_entities;
    std::shared_ptr<ForegroundQueue> m_foreground;
    std::shared_ptr<TimerQueue> m_timers;
    std::unique_ptr<BackgroundExecutor> m_background;
    std::unique_ptr<TextLayouter> m_text;
    Keymap m_keymap;
    ActionRegistry m_registry;
    std::map<WindowId, std::unique_ptr<Window>> m_windows;
    WindowId m_last_window = 0;
    std::function<void(App&)> m_launch;
    bool m_quitting = false;
    bool m_quit_on_last_window = true;
    std::uint64_t m_last_hook = 0;
    std::map<std::uint64_t, std::function<void(App&)>> m_quit_hooks;
    std::map<std::uint64_t, std::shared_ptr<std::function<void(App&)>>> m_drains;
    std::multimap<std::string, std::pair<std::uint64_t, std::function<void(const Action&, App&)>>, std::less<>>
        m_global_actions;
};

}  // namespace tesk::ui
