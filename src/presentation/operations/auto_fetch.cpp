// Auto-fetch: a fetch of one remote repeated every few minutes from the repository poll, for this
// run only, until it is switched off, the remote changes or a fetch fails.

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "presentation/app/tesk.hpp"
#include "presentation/operations/operation_menu.hpp"
#include "presentation/operations/operation_texts.hpp"

namespace tesk::presentation::app {

namespace {

ui::Duration interval(std::uint64_t minutes) {
    return std::chrono::minutes(static_cast<std::chrono::minutes::rep>(minutes));
}

}  // namespace

void Tesk::on_auto_fetch_choice(ui::App& app, std::uint64_t minutes) { set_auto_fetch(app, minutes); }

void Tesk::set_auto_fetch(ui::App& app, std::uint64_t minutes) {
    if (!context_menu) return;
    const ContextMenu menu = std::move(*context_menu);
    context_menu.reset();

    const auto& remotes = menu.snapshot.remotes;
    const auto remote =
        std::ranges::find_if(remotes, [&](const domain::Remote& r) { return r.name == menu.target; });
    if (remote == remotes.end()) {
        notify();
        return;
    }
    if (minutes > 0) {
        auto_fetch = AutoFetch{remote->name, remote->fingerprint, app.clock().monotonic_now() + interval(minutes), minutes};
    } else {
        auto_fetch.reset();
    }
    set_status(operations::auto_fetch_status(remote->name, auto_fetch ? minutes : 0), false);
    notify();
}

void Tesk::check_auto_fetch(ui::App& app) {
    if (!auto_fetch || busy || context_menu || operation_running || update_state.kind == UpdateState::Kind::Installing ||
        !snapshot) {
        return;
    }
    // 1. The remote must still be the one that was chosen: same name, same destinations.
    const bool unchanged = std::ranges::any_of(snapshot->remotes, [&](const domain::Remote& r) {
        return r.name == auto_fetch->remote && r.fingerprint == auto_fetch->fingerprint;
    });
    if (!unchanged) {
        auto_fetch.reset();
        set_status(std::string(operations::kRemoteChangedStatus), true);
        notify();
        return;
    }

    // 2. Fetch when due; the next one is counted from now.
    const ui::MonotonicTime now = app.clock().monotonic_now();
    if (now < auto_fetch->due) return;
    auto_fetch->due = now + interval(auto_fetch->minutes);
    operation_running = true;
    set_status(fmt::format(operations::kAutoFetchingStatus, auto_fetch->remote), false);
    notify();

    const std::uint64_t stamp = load_generation;
    app.spawn_for(
        m_self,
        [runner = runner, snapshot = *snapshot, remote = auto_fetch->remote]() {
            return runner->run_git_operation(snapshot, domain::OperationKind::Fetch, remote, "");
        },
        [stamp](Tesk& view, Result<std::string> result, ui::App&) {
            view.apply_auto_fetch_result(std::move(result), stamp);
        });
}

void Tesk::apply_auto_fetch_result(Result<std::string> result, std::uint64_t stamp) {
    operation_running = false;
    status.text.reset();
    if (!result && load_generation == stamp) {
        auto_fetch.reset();
        set_status(fmt::format(operations::kAutoFetchStoppedStatus, result.error()), true);
    }
    notify();
}

}  // namespace tesk::presentation::app
