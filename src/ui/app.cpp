/*
 * Ties the platform's event loop to windows, entities, timers and background work. The platform
 * calls back into run_pending and next_deadline, and each turn runs posted tasks before due
 * timers. Work from other threads, prompts and closing windows goes through the shared foreground
 * queue, so it runs on the UI thread outside the code that posted it. Entity changes become redraw
 * requests. Quitting only releases the native windows, and the Window objects stay until their
 * posted erase or the destructor.
 */
#include "ui/app.hpp"

namespace tesk::ui {

// Members are initialised in declaration order, so m_platform is already set when m_text asks it
// for the text system.
App::App(std::shared_ptr<Platform> platform, std::size_t background_threads)
    : m_platform(std::move(platform)),
      m_entities(std::make_shared<EntityStore>()),
      m_foreground(std::make_shared<ForegroundQueue>()),
      m_timers(std::make_shared<TimerQueue>()),
      m_background(std::make_unique<BackgroundExecutor>(background_threads)),
      m_text(std::make_unique<TextLayouter>(m_platform->text_system())) {
    m_entities->set_notify_handler([this](EntityId id) { notify(id); });
    Platform* p = m_platform.get();
    m_foreground->set_waker([p] { p->wake(); });
}

// The queue, timers and entity store are shared and may outlive the app, so callbacks that hold
// this or the raw platform pointer are removed here. The foreground queue is cleared after the
// windows, which also discards tasks posted while they were torn down.
App::~App() {
    m_background.reset();  // no job can post any more
    m_foreground->set_waker(nullptr);
    m_timers->clear();
    for (auto& [id, w] : m_windows) w->release_platform_window();
    m_windows.clear();
    m_foreground->clear();
    m_entities->set_notify_handler(nullptr);
}

void App::run(std::function<void(App&)> on_launch) {
    m_launch = std::move(on_launch);
    m_platform->run(*this);
}

void App::on_launch() {
    if (m_launch) m_launch(*this);
}

void App::run_pending() {
    // A task may post another that could run at once (the result of a job that has ended
    // already): it runs on this turn too, before the frame, within a few rounds.
    for (int round = 0; round < 4 && m_foreground->run_pending() > 0; ++round) {
        if (m_foreground->empty()) break;
    }
    // The clock is read after the tasks ran, so a timer that a task has just started with no delay
    // can fire on this same turn.
    m_timers->run_due(clock().monotonic_now());
}

std::optional<MonotonicTime> App::next_deadline() { return m_timers->next_due(); }

void App::quit() {
    if (m_quitting) return;
    // Set before the hooks run, so a hook that calls quit() returns at once and one that opens a
    // window gets an error.
    m_quitting = true;
    // Iterates over a copy because a hook may drop a subscription and erase from the map. A hook
    // removed by an earlier one therefore still runs.
    auto hooks = m_quit_hooks;
    for (auto& [id, hook] : hooks) hook(*this);
    // Closing for quit bypasses the close hooks.
    for (auto& [id, w] : m_windows) w->release_platform_window();
    m_platform->quit();
}

Subscription App::on_quit(std::function<void(App&)> hook) {
    // The counter is shared with global actions and drains. Ids start at 1 and gaps within one map
    // are normal.
    auto id = ++m_last_hook;
    m_quit_hooks.emplace(id, std::move(hook));
    return Subscription([this, id] { m_quit_hooks.erase(id); });
}

void App::activate(bool ignore_other_apps) { m_platform->activate(ignore_other_apps); }

std::expected<Window*, ErrorChain> App::open_window_impl(const WindowOptions& options) {
    if (m_quitting) return std::unexpected(ErrorChain{"Cannot open a window", {"the application is quitting"}});
    auto id = ++m_last_window;
    // The Window is created first because it is the event handler the platform needs. It enters
    // m_windows only after the native window opened, so a failure leaves nothing registered,
    // though its id is used up.
    auto window = std::make_unique<Window>(*this, id);
    auto platform_window = m_platform->open_window(options, *window);
    if (!platform_window) return std::unexpected(platform_window.error());
    // The root is empty for now: open_window builds it afterwards, since the builder needs the
    // finished window.
    window->attach(std::move(*platform_window), AnyView{});
    window->set_title(options.title);
    Window* raw = window.get();
    m_windows.emplace(id, std::move(window));
    raw->request_redraw();
    return raw;
}

Window* App::window(WindowId id) const {
    auto it = m_windows.find(id);
    return it == m_windows.end() || it->second->platform_window() == nullptr ? nullptr : it->second.get();
}

std::vector<Window*> App::windows() const {
    std::vector<Window*> out;
    for (const auto& [id, w] : m_windows)
        if (w->platform_window()) out.push_back(w.get());
    return out;
}

void App::window_closed(WindowId id) {
    auto it = m_windows.find(id);
    if (it == m_windows.end()) return;
    it->second->release_platform_window();
    // Destroyed on a later turn: the closing window may be inside one of its own listeners.
    post([id](App& app) {
        app.m_windows.erase(id);
        // Checked after the erase and on the later turn, so a window opened in the meantime keeps
        // the app running.
        if (app.m_windows.empty() && app.m_quit_on_last_window && !app.m_quitting) app.quit();
    });
}

std::vector<Display> App::displays() const { return m_platform->displays(); }

std::optional<Display> App::primary_display() const {
    for (const auto& d : m_platform->displays())
        if (d.primary) return d;
    return std::nullopt;
}

void App::notify(EntityId id) {
    bool any = false;
    for (auto& [wid, w] : m_windows) {
        if (w->shows_entity(id)) {
            w->request_redraw();
            any = true;
        }
    }
    // An entity no frame has shown yet may be about to appear anywhere.
    if (!any)
        for (auto& [wid, w] : m_windows) w->request_redraw();
}

Subscription App::add_global_action(std::string name, std::function<void(const Action&, App&)> f) {
    auto id = ++m_last_hook;
    m_global_actions.emplace(std::move(name), std::make_pair(id, std::move(f)));
    return Subscription([this, id] {
        std::erase_if(m_global_actions, [id](const auto& kv) { return kv.second.first == id; });
    });
}

bool App::dispatch_global_action(const Action& action) {
    // Handlers are copied first, since one may add or drop global actions while running. They run
    // in the order they were added.
    std::vector<std::function<void(const Action&, App&)>> handlers;
    auto [from, to] = m_global_actions.equal_range(action.name());
    for (auto it = from; it != to; ++it) handlers.push_back(it->second.second);
    for (auto& h : handlers) h(action, *this);
    return !handlers.empty();
}

void App::post(std::function<void(App&)> f) {
    m_foreground->post([this, f = std::move(f)] { f(*this); });
}

Timer App::start_timer(Duration after, std::function<void(App&)> fire) {
    auto id = m_timers->add(clock().monotonic_now() + after, std::nullopt, [this, fire = std::move(fire)] { fire(*this); });
    // Waking makes the loop ask for next_deadline again, so a wait set for a later time does not
    // overshoot the new timer.
    m_platform->wake();
    return Timer(m_timers, id);
}

Timer App::start_repeating(Duration every, std::function<void(App&)> fire) {
    auto id = m_timers->add(clock().monotonic_now() + every, every, [this, fire = std::move(fire)] { fire(*this); });
    m_platform->wake();
    return Timer(m_timers, id);
}

Clipboard& App::clipboard() { return m_platform->clipboard(); }

Result<void> App::open_url(std::string_view url) { return m_platform->url_opener().open_url(url); }

void App::prompt_for_folder(const FolderPromptOptions& options, std::function<void(PromptResult, App&)> done) {
    auto queue = m_foreground;
    m_platform->prompts().prompt_for_folder(options, [this, queue, done = std::move(done)](PromptResult r) mutable {
        // Posting keeps done from running inside the platform's call, even if the answer comes
        // immediately. Moving it out of the closure relies on the single answer per prompt.
        queue->post([this, done = std::move(done), r = std::move(r)]() mutable { done(std::move(r), *this); });
    });
}

void App::prompt_for_save(const SavePromptOptions& options, std::function<void(PromptResult, App&)> done) {
    auto queue = m_foreground;
    m_platform->prompts().prompt_for_save(options, [this, queue, done = std::move(done)](PromptResult r) mutable {
        queue->post([this, done = std::move(done), r = std::move(r)]() mutable { done(std::move(r), *this); });
    });
}

Clock& App::clock() { return m_platform->clock(); }

TextSystem& App::text_system() { return m_platform->text_system(); }

void App::run_until_parked() {
    // The limit ends the loop even if a view asks for a new frame on every draw.
    for (int round = 0; round < 10000; ++round) {
        std::size_t ran = m_foreground->run_pending();
        ran += m_timers->run_due(clock().monotonic_now());
        // Loops over a snapshot. A window closed while drawing is erased by a posted task, so the
        // pointers stay valid through this loop.
        for (Window* w : windows()) {
            if (w->needs_redraw()) {
                w->draw();
                ++ran;
            }
        }
        if (ran) continue;
        // Blocks only when a round did nothing. The finished jobs have then posted their results,
        // which the next round runs. Timers due in the future are not waited for.
        if (m_background->in_flight() > 0) {
            m_background->wait_idle();
            continue;
        }
        // A job may post its result after run_pending found nothing and finish before the
        // in_flight check, so the queue is looked at once more.
        if (m_foreground->empty()) break;
    }
}

}  // namespace tesk::ui
