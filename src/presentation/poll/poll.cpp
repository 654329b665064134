#include "presentation/poll/poll.hpp"

#include <optional>
#include <utility>
#include <variant>

#include "presentation/app/tesk.hpp"

namespace tesk::presentation::poll {

namespace {

namespace history_service = infrastructure::history_service;

// One cycle: wait, tick, and when there is a request run it and apply its result; the next wait
// starts only after that, so at most one poll job is in flight.
void schedule_cycle(ui::WeakEntity<app::Tesk> view, ui::App& app, std::shared_ptr<PollLoopState> loop) {
    app.start_timer(kPollInterval, [view = std::move(view), loop = std::move(loop)](ui::App& a) mutable {
        std::optional<PollRequest> request;
        if (!view.update([&](app::Tesk& v) { request = v.poll_tick(a, *loop); })) return;
        if (!request) {
            schedule_cycle(std::move(view), a, std::move(loop));
            return;
        }
        const std::uint64_t stamp = request->load_generation;
        const std::uint64_t limit = request->history_limit;
        auto loaded = request->loaded;
        a.spawn_background([request = std::move(*request)]() { return poll_repository_job(request); },
                           [view, loop, stamp, limit, loaded](PollResult result, ui::App& done) mutable {
                               const bool alive = view.update([&](app::Tesk& v) {
                                   v.apply_poll_result(std::move(result), stamp, limit, loaded);
                               });
                               if (alive) schedule_cycle(std::move(view), done, std::move(loop));
                           });
    }).detach();
}

}  // namespace

std::int64_t minute_number(std::chrono::system_clock::time_point now) {
    return std::chrono::floor<std::chrono::seconds>(now).time_since_epoch().count() / 60;
}

PollResult poll_repository_job(const PollRequest& request) {
    return history_service::refresh_history(*request.reader, request.snapshot, request.history_limit, request.filter);
}

void poll_repository_loop(ui::WeakEntity<app::Tesk> view, ui::App& app) {
    auto loop = std::make_shared<PollLoopState>();
    loop->minute = minute_number(app.clock().system_now());
    schedule_cycle(std::move(view), app, std::move(loop));
}

}  // namespace tesk::presentation::poll

namespace tesk::presentation::app {

void Tesk::start_repository_poll(ui::App& app) { poll::poll_repository_loop(m_self, app); }

std::optional<poll::PollRequest> Tesk::poll_tick(ui::App& app, poll::PollLoopState& loop) {
    // 1. One redraw a minute moves the relative dates on.
    const std::int64_t minute = poll::minute_number(app.clock().system_now());
    if (minute != loop.minute) {
        loop.minute = minute;
        if (history_page && !split_diff) notify();
    }
    // 2. An auto-fetch that is due starts.
    check_auto_fetch(app);
    // 3. A re-read, unless a load is running or nothing is open.
    if (busy || !snapshot) return std::nullopt;
    return poll::PollRequest{*snapshot, load_generation, reader, history_limit, applied_filter,
                             history_page.value_or(nullptr)};
}

void Tesk::apply_poll_result(poll::PollResult result, std::uint64_t stamp, std::uint64_t limit,
                             const std::shared_ptr<const domain::LoadedCommits>& loaded) {
    // 1. A load or an operation started since the request, or a page replaced the list.
    if (busy || load_generation != stamp) return;
    if (history_page.value_or(nullptr) != loaded) return;
    // 2. The same failure again causes no redraw.
    if (!result) {
        if (poll_error == result.error()) return;
        poll_error = std::move(result.error());
        notify();
        return;
    }
    // 3. Nothing changed: only a shown poll error goes.
    if (std::holds_alternative<infrastructure::history_service::Unchanged>(*result)) {
        const bool had_error = poll_error.has_value();
        poll_error.reset();
        if (had_error) notify();
        return;
    }
    // 4. Same repository, same filter: the filter input and the scroll position stay.
    poll_error.reset();
    apply_repository_snapshot(std::move(std::get<infrastructure::history_service::Loaded>(*result).history), limit);
    notify();
}

}  // namespace tesk::presentation::app
