// The usage statistics of the main view: the stored consent read after the first frame, the
// report tick with its rate limit and daily rule, the report job, and the consent answer.

#include <chrono>

#include "domain/version.hpp"
#include "presentation/app/tesk.hpp"

namespace tesk::presentation::app {

namespace {

using domain::Preference;
using infrastructure::usage_store::UsageReport;

constexpr std::chrono::seconds kReportInterval{300};
// Divides Unix seconds into day numbers, so a day changes at midnight UTC, not local time.
constexpr std::int64_t kDaySeconds = 86'400;

}  // namespace

// Loads the stored choice into the view's usage state and makes the first report attempt. An
// undecided user gets the prompt; if the store cannot be read, no prompt appears and nothing is
// sent.
void Tesk::load_usage_preference(ui::App& app, bool started_after_update) {
    if (!session || !usage_service) return;
    usage.started = true;
    auto stored = usage_service->store.read_usage_preference();
    if (!stored) return;
    usage.enabled = stored->is_enabled();
    usage.prompt_visible = stored->kind == Preference::Kind::Undecided;
    // Done before the tick, which reads the store afresh and can then see the pending update.
    if (usage.enabled && started_after_update) (void)usage_service->store.mark_usage_updated(*stored);
    usage_report_tick(app);
    notify();
}

// Called on user activity, so the cheap in-memory checks come first and the store is read at most
// once per interval.
void Tesk::usage_report_tick(ui::App& app) {
    if (!usage.enabled || usage.in_flight || !usage_service) return;
    const ui::MonotonicTime now = app.clock().monotonic_now();
    if (usage.last_attempt &&
        std::chrono::duration_cast<std::chrono::seconds>(now - *usage.last_attempt) < kReportInterval)
        return;
    // Recorded before the remaining checks, so an attempt that sends nothing also uses up the
    // interval: after one at 0 s, activity at 299 s is ignored and at 300 s goes on.
    usage.last_attempt = now;
    const auto since_epoch =
        std::chrono::duration_cast<std::chrono::seconds>(app.clock().system_now().time_since_epoch()).count();
    // A clock set before 1970 would otherwise turn into a huge unsigned day number.
    if (since_epoch < 0) return;
    const auto today = static_cast<std::uint64_t>(since_epoch / kDaySeconds);
    auto stored = usage_service->store.read_usage_preference();
    if (!stored || !stored->is_enabled()) return;
    // A pending update to the running version permits a report even if one was already sent today.
    const bool updated = stored->pending_update && *stored->pending_update == domain::kProgramVersion;
    if (!updated && stored->last_day == today) return;
    if (!infrastructure::usage_store::is_reportable_id(stored->id)) return;

    // Blocks further ticks until the completion clears it, whether or not the report was sent.
    usage.in_flight = true;
    UsageReport report{stored->id, std::string(domain::kProgramVersion), updated};
    app.spawn_for(
        m_self,
        [service = usage_service, report = std::move(report), snapshot = *stored, today]() {
            auto current = service->store.read_usage_preference();
            // The stored record may have changed since the tick, for example because consent was
            // withdrawn; any difference cancels the report.
            if (!current || *current != snapshot) return false;
            // The day is marked only after a successful send, so a failed one can be retried after
            // the interval.
            if (!infrastructure::usage_store::send_usage_report(report, service->report)) return false;
            (void)service->store.mark_usage_sent(snapshot, today);
            return true;
        },
        [](Tesk& v, bool, ui::App&) { v.usage.in_flight = false; });
}

void Tesk::set_usage_preference(ui::App& app, bool allow) {
    if (!usage_service) return;
    const auto stored = usage_service->store.set_usage_consent(allow);
    usage.save_failed = !stored.has_value();
    // If the answer could not be stored, the prompt stays up and usage.enabled keeps its old
    // value.
    usage.prompt_visible = !stored.has_value();
    if (stored) {
        usage.enabled = allow;
        // Lifts the rate limit, so switching statistics on can report at once.
        usage.last_attempt.reset();
        if (allow) usage_report_tick(app);
    }
    notify();
}

void Tesk::on_usage_off(ui::App& app) { set_usage_preference(app, false); }

void Tesk::on_usage_on(ui::App& app) {
    if (usage.enabled) {
        usage.prompt_visible = false;
        notify();
        return;
    }
    set_usage_preference(app, true);
}

// A key or left press in the window while usage statistics are on.
void Tesk::on_usage_activity(ui::Window& /*window*/, ui::App& app) { usage_report_tick(app); }

// Reads the stored usage preference again; true when statistics are enabled.
bool Tesk::read_usage_enabled() {
    if (!usage_service) return false;
    auto stored = usage_service->store.read_usage_preference();
    return stored && stored->is_enabled();
}

}  // namespace tesk::presentation::app
