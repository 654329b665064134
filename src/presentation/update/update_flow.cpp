// The update flows of the main view: the check with its progress, the schedule, saving the
// verified installer and handing over to it.

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "platform/paths/downloads_folder.hpp"
#include "presentation/app/prompt_messages.hpp"
#include "presentation/app/tesk.hpp"
#include "presentation/update/update_schedule.hpp"
#include "presentation/update/update_texts.hpp"
#include "ui/channel.hpp"

namespace tesk::presentation::app {

namespace {

using domain::UpdateCheckOutcome;
using domain::UpdateProgress;
using domain::UpdateState;

// The check's result and the end of its events can reach the UI thread in either order; the
// result is applied once both are there, so every event is applied before it.
struct PendingCheck {
    // Empty until the job's completion callback fills it, so an empty optional means the check is
    // still running, while a failed check is a present result that holds an error.
    std::optional<Result<UpdateCheckOutcome>> result;
    bool events_done = false;
};

// Runs twice per check: once when the event channel has been drained and once when the job
// returns. The first call finds one half missing and does nothing; the second applies the result,
// whichever order they came in.
void finish_check_if_complete(const std::shared_ptr<PendingCheck>& pending, const ui::WeakEntity<Tesk>& view) {
    if (!pending->events_done || !pending->result) return;
    view.update([&](Tesk& v) { v.apply_update_check_result(std::move(*pending->result)); });
    // A moved-from result still counts as present in the optional, so without the reset a further
    // call would apply it again.
    pending->result.reset();
}

// Each timer fires once and its callback arms the next, so the passes form a chain: the first
// after 2 s, then one every 1800 s. The chain goes on whether or not a pass started a check, and
// ends when the weak view no longer reaches its entity.
void schedule_update_pass(ui::App& app, ui::WeakEntity<Tesk> view, ui::Duration after) {
    app.start_timer(after, [view](ui::App& a) {
           const bool alive = view.update([&](Tesk& v) { v.run_scheduled_update_check(a); });
           if (alive) schedule_update_pass(a, view, update::kCheckInterval);
       })
        .detach();
}

}  // namespace

void Tesk::start_update_schedule(ui::App& app) { schedule_update_pass(app, m_self, update::kFirstCheckDelay); }

void Tesk::run_scheduled_update_check(ui::App& app) {
    if (update::scheduled_check_allowed(update_state.kind)) check_for_updates(app, false);
}

// Moves the state to Checking on the UI thread and runs the backend check in the background.
// Progress comes back through a channel and the outcome through the job's completion; both
// callbacks share one PendingCheck, which joins them.
void Tesk::check_for_updates(ui::App& app, bool manual) {
    if (!update::check_allowed(update_state.kind)) return;
    // A scheduled check turns the flag off, so its routine results do not raise it; a
    // DownloadedOnly outcome turns it on again by itself.
    update_notice_visible = manual;
    // Set before the job starts: a second call made meanwhile is turned away by check_allowed, so
    // two checks cannot overlap.
    update_state = UpdateState::checking();
    notify();

    auto [sender, receiver] = ui::bounded_channel<UpdateProgress>(update::kProgressCapacity);
    // The job owns the only sender and drops it as soon as the check returns: that closes the
    // channel, and the view then knows no event is left.
    auto job_sender = std::make_shared<std::optional<ui::Sender<UpdateProgress>>>(std::move(sender));
    auto pending = std::make_shared<PendingCheck>();
    const ui::WeakEntity<Tesk> view = m_self;

    app.drain(
        std::move(receiver),
        [view](UpdateProgress event, ui::App&) { view.update([&](Tesk& v) { v.apply_update_progress(event); }); },
        [pending, view](ui::App&) {
            pending->events_done = true;
            finish_check_if_complete(pending, view);
        });
    app.spawn_background(
        [backend = updater, job_sender]() mutable -> Result<UpdateCheckOutcome> {
            // The callback borrows this plain pointer. It stays valid during the call because the
            // job's own capture of job_sender keeps the optional alive.
            auto* sink_target = job_sender.get();
            Result<UpdateCheckOutcome> result = backend->updater_check([sink_target](UpdateProgress event) {
                // The send result is ignored on purpose: progress is only for display, and an
                // event that cannot be queued must not hold up or fail the check.
                if (*sink_target) (void)(*sink_target)->try_send(event);
            });
            // Empties the optional itself, which destroys the sender at this point no matter how
            // long the job object lives. While the sender exists the drain cannot end, events_done
            // stays false and the result is never applied.
            job_sender->reset();
            // Gives up the job's reference to the updater before the result is handed over; this
            // and the reset above are why the lambda is mutable.
            backend.reset();
            return result;
        },
        [pending, view](Result<UpdateCheckOutcome> result, ui::App&) {
            pending->result = std::move(result);
            finish_check_if_complete(pending, view);
        });
}

// Redraws only for the two kinds that map to a state; another kind leaves the state as it is and
// does not notify.
void Tesk::apply_update_progress(domain::UpdateProgress event) {
    if (event.kind == UpdateProgress::kDownload) {
        // Caps the value for display, so 130 is shown as 100 while 40 stays 40.
        update_state = UpdateState::downloading(std::min<std::uint8_t>(event.percent, 100));
    } else if (event.kind == UpdateProgress::kVerifying) {
        update_state = UpdateState::verifying();
    } else {
        return;
    }
    notify();
}

// Turns the finished check into the state that follows it. Except for DownloadedOnly, the notice
// flag stays as check_for_updates set it, so a failure is announced after a manual check but not
// after a scheduled one.
void Tesk::apply_update_check_result(Result<domain::UpdateCheckOutcome> result) {
    if (!result) {
        update_state = UpdateState::failed(std::move(result.error()));
        notify();
        return;
    }
    UpdateCheckOutcome& outcome = *result;
    switch (outcome.kind) {
        case UpdateCheckOutcome::Kind::Unavailable:
            update_state = UpdateState::unavailable(std::move(outcome.text));
            break;
        case UpdateCheckOutcome::Kind::UpToDate:
            update_state = UpdateState::up_to_date();
            break;
        case UpdateCheckOutcome::Kind::Available:
            // An Available outcome may come without details; package() then stands in, so the
            // state can still reach ReadyToInstall.
            update_state = UpdateState::ready_to_install(outcome.available.value_or(domain::AvailableUpdate::package()));
            break;
        case UpdateCheckOutcome::Kind::DownloadedOnly:
            update_state = UpdateState::downloaded(std::move(outcome.text));
            // Going further from here needs the user to save the installer, so the notice is
            // raised even after a scheduled check.
            update_notice_visible = true;
            break;
    }
    notify();
}

// Leads from Downloaded through Saving to Saved, or back to Downloaded when the user cancels or
// something fails. Each path after the prompt ends in apply_installer_save_result, which is what
// takes the state out of Saving.
void Tesk::save_installer_as(ui::App& app) {
    if (update_state.kind != UpdateState::Kind::Downloaded) return;
    // Copied before the state is replaced, then carried through both callbacks, because the
    // following states are rebuilt from it.
    std::string version = update_state.text;
    ui::SavePromptOptions options;
    options.start_folder = platform::downloads_folder().string();
    // Version 1.2.3 suggests "TeskSetup-1.2.3-x64.exe". With fmt::runtime the pattern is checked
    // only when this runs, so a placeholder that does not match the argument throws here.
    options.suggested_name = fmt::format(fmt::runtime(update::kInstallerName), version);
    options.prompt = std::string(update::kSavePrompt);

    // Set before the prompt opens, so a second click is stopped by the guard at the top and no
    // update check can start while the prompt or the copy is under way.
    update_state = UpdateState::saving(version);
    notify();

    const ui::WeakEntity<Tesk> view = m_self;
    app.prompt_for_save(options, [view, version, backend = updater](ui::PromptResult answer, ui::App& a) {
        // The default outcome is Saved, so each answer other than Chosen has to overwrite it.
        InstallerSaveResult result;
        switch (answer.outcome) {
            case ui::PromptOutcome::Chosen:
                break;
            case ui::PromptOutcome::Cancelled:
                result.outcome = InstallerSaveResult::Outcome::Cancelled;
                break;
            case ui::PromptOutcome::Failed:
                result = {InstallerSaveResult::Outcome::Failed, answer.error};
                break;
            case ui::PromptOutcome::Dropped:
                result = {InstallerSaveResult::Outcome::Failed, std::string(kPromptDropped)};
                break;
        }
        if (answer.outcome != ui::PromptOutcome::Chosen) {
            view.update([&](Tesk& v) { v.apply_installer_save_result(version, std::move(result)); });
            return;
        }
        // Writing the file runs off the UI thread; the completion receives the view and applies
        // the result there.
        a.spawn_for(
            view,
            [backend, path = std::filesystem::path(answer.path)]() {
                InstallerSaveResult saved;
                if (auto done = backend->updater_save_installer(path); !done) saved = {InstallerSaveResult::Outcome::Failed, done.error()};
                return saved;
            },
            [version](Tesk& v, InstallerSaveResult saved, ui::App&) { v.apply_installer_save_result(version, std::move(saved)); });
    });
}

void Tesk::apply_installer_save_result(const std::string& version, InstallerSaveResult result) {
    switch (result.outcome) {
        case InstallerSaveResult::Outcome::Saved:
            update_state = UpdateState::saved(version);
            break;
        case InstallerSaveResult::Outcome::Cancelled:
            update_state = UpdateState::downloaded(version);
            break;
        case InstallerSaveResult::Outcome::Failed:
            // The reason goes to the error banner, while the state returns to Downloaded so that
            // saving can be tried again.
            error_banner = fmt::format(fmt::runtime(update::kSaveFailedBanner), result.error);
            update_state = UpdateState::downloaded(version);
            break;
    }
    // Raised for all three outcomes, even if the notice was dismissed while the prompt was open.
    update_notice_visible = true;
    notify();
}

void Tesk::install_update(ui::App& app) {
    if (update_state.kind != UpdateState::Kind::ReadyToInstall) return;
    // Asked before anything changes: a refusal leaves the state at ReadyToInstall, and the user
    // can try again later.
    if (!can_leave_repository()) return;
    context_menu.reset();
    update_state = UpdateState::installing();
    notify();
    app.spawn_for(
        m_self, [backend = updater]() { return backend->updater_install(); },
        [](Tesk& v, Result<void> result, ui::App& a) { v.apply_update_install_result(a, std::move(result)); });
}

// A failed hand-over ends in Failed, a state from which both manual and scheduled checks may start
// again.
void Tesk::apply_update_install_result(ui::App& app, Result<void> result) {
    if (result) {
        // The installer takes over from here: the state stays Installing until the process ends.
        app.quit();
        return;
    }
    update_state = UpdateState::failed(std::move(result.error()));
    update_notice_visible = true;
    notify();
}

// Clears only the flag; update_state is kept, so an update that was found is not lost.
void Tesk::dismiss_update_notice() {
    update_notice_visible = false;
    notify();
}

}  // namespace tesk::presentation::app
