/*
 * Turns an UpdateState into the two pieces of UI that report it: a compact element for the title
 * bar and a notice row with a Dismiss button. Both are built afresh from the state passed in, and
 * nothing is kept here between calls. Control flows back through click handlers, which reach the
 * Tesk view through a weak handle to restart, save or dismiss. Downloaded is the one state that
 * shows in both places, as a save button and as a notice.
 */
#include "presentation/update/update_elements.hpp"

#include <fmt/format.h>

#include "domain/build_settings.hpp"
#include "domain/text/excerpt.hpp"
#include "domain/version.hpp"
#include "presentation/app/tesk.hpp"
#include "presentation/elements/builders.hpp"
#include "presentation/update/update_texts.hpp"

namespace tesk::presentation::update {

namespace {

using domain::UpdateState;

// Scales the colour's own alpha instead of replacing it: an opaque colour tinted by 0.18 ends at
// 0.18, one at 0.5 ends at 0.09.
ui::Rgba tint(ui::Rgba color, float alpha) { return color.with_alpha(color.a * alpha); }

ui::Element progress_text(std::string text, const theme::ThemeColors& colors) {
    return ui::text(std::move(text)).text_size(ui::px(12)).text_color(colors.muted_text).whitespace_nowrap();
}

// Returns a Div rather than a finished Element so that the caller can still chain its on_click;
// the button has no action of its own.
ui::Div accent_button(std::string_view id, std::string_view label, const theme::ThemeColors& colors) {
    const ui::Rgba accent = colors.accent;
    return ui::div()
        .id(ui::ElementId(std::string(id)))
        .flex_row()
        .items_center()
        .flex_shrink_0()
        .h(ui::px(26))
        .px(ui::rems(0.5))
        .bg(tint(accent, 0.18f))
        .text_color(accent)
        .border(1)
        .border_color(tint(accent, 0.55f))
        .cursor_pointer()
        .hover(elements::hover_tint(accent))
        .child(ui::text(std::string(label)).whitespace_nowrap());
}

void open_link(ui::App& app, const std::string& url) { (void)app.open_url(url); }

}  // namespace

// Only a non-package update gets an anchor: version 1.4.0 yields the change-log address followed
// by "#v1.4.0", while a package update yields the bare address.
std::string update_notes_url(const domain::AvailableUpdate& update) {
    const std::string base(domain::build_settings::kChangeLogUrl);
    if (update.kind == domain::AvailableUpdate::Kind::Package) return base;
    return fmt::format("{}#v{}", base, update.version);
}

ui::Element update_status_bar(const UpdateState& state, const theme::ThemeColors& colors,
                              const ui::WeakEntity<app::Tesk>& view) {
    auto bar = ui::div().flex_row().h_full().flex_shrink_0().items_center().px(ui::rems(0.5));
    // Each drawing case returns at once, so `bar` is moved from only once per call.
    switch (state.kind) {
        case UpdateState::Kind::Checking:
            return std::move(bar).child(progress_text(std::string(kChecking), colors));
        case UpdateState::Kind::Downloading:
            // fmt::runtime puts off the format check until this runs, so the placeholders in
            // kDownloading must match the arguments, or fmt throws. A percent of 42 reads
            // "Downloading update… 42%".
            return std::move(bar).child(progress_text(fmt::format(fmt::runtime(kDownloading), state.percent), colors));
        case UpdateState::Kind::Verifying:
            return std::move(bar).child(progress_text(std::string(kVerifying), colors));
        case UpdateState::Kind::Saving:
            return std::move(bar).child(progress_text(std::string(kSaving), colors));
        case UpdateState::Kind::Installing:
            return std::move(bar).child(progress_text(std::string(kRestarting), colors));
        case UpdateState::Kind::ReadyToInstall: {
            // The address is worked out while drawing and copied into the click handler, which
            // therefore doesn't depend on `state` still existing when the click comes.
            const std::string url = update_notes_url(state.available.value_or(domain::AvailableUpdate::package()));
            return std::move(bar)
                .gap(ui::rems(0.5))
                .child(ui::div()
                           .id(ui::ElementId(std::string(kUpdateNotesId)))
                           .flex_shrink_0()
                           .text_color(colors.accent)
                           .cursor_pointer()
                           .hover(elements::hover_underline())
                           .on_click([url](const ui::ClickEvent&, ui::Window&, ui::App& a) { open_link(a, url); })
                           .child(ui::text(std::string(kWhatsNewLink)).whitespace_nowrap()))
                .child(accent_button(kRestartToUpdateId, kRestartToUpdate, colors)
                           .on_click([view](const ui::ClickEvent&, ui::Window&, ui::App& a) {
                               // The outer handler captured the weak handle by value, because
                               // `view` is a reference parameter that may be gone by the time of
                               // the click.
                               view.update([&](app::Tesk& v) { v.on_restart_to_update(a); });
                           }));
        }
        case UpdateState::Kind::Downloaded:
            return std::move(bar).child(accent_button(kSaveVerifiedUpdateId, kSaveUpdate, colors)
                                            .on_click([view](const ui::ClickEvent&, ui::Window&, ui::App& a) {
                                                view.update([&](app::Tesk& v) { v.on_save_update(a); });
                                            }));
        // These states leave the title bar empty; all but Idle are reported by update_notice_text
        // instead. Listing them without a default lets compilers warn when a new kind is not
        // handled here.
        case UpdateState::Kind::Idle:
        case UpdateState::Kind::UpToDate:
        case UpdateState::Kind::Saved:
        case UpdateState::Kind::Unavailable:
        case UpdateState::Kind::Failed:
            break;
    }
    return ui::empty();
}

std::optional<std::string> update_notice_text(const UpdateState& state) {
    switch (state.kind) {
        case UpdateState::Kind::UpToDate:
            return fmt::format(fmt::runtime(kUpToDate), domain::kProgramVersion);
        case UpdateState::Kind::Downloaded:
            // The role of `state.text` depends on the kind: here and for Saved it fills the slot
            // after "Tesk", for Unavailable it is the whole notice, and for Failed it is the error
            // message.
            return fmt::format(fmt::runtime(kDownloadedNotice), state.text);
        case UpdateState::Kind::Saved:
            return fmt::format(fmt::runtime(kSavedNotice), state.text);
        case UpdateState::Kind::Unavailable:
            return state.text;
        case UpdateState::Kind::Failed:
            // The excerpt is taken before formatting, so kFailedMessageLimit applies to the
            // message alone and the "Update failed: " prefix comes on top.
            return fmt::format(fmt::runtime(kFailedNotice),
                               domain::text::untrusted_excerpt(state.text, kFailedMessageLimit));
        // Covers Idle and the states of work in progress, plus ReadyToInstall. A kind added later
        // also lands here and shows no notice until it gets a case.
        default:
            return std::nullopt;
    }
}

std::optional<ui::Element> update_notice(const UpdateState& state, const theme::ThemeColors& colors,
                                         const ui::WeakEntity<app::Tesk>& view) {
    auto text = update_notice_text(state);
    if (!text) return std::nullopt;
    // The text cell may shrink to zero width while the Dismiss cell may not shrink, so a long
    // message gives way before the button does.
    return ui::div()
        .flex_row()
        .items_center()
        .gap(ui::rems(0.5))
        .px(ui::rems(0.75))
        .py(ui::rems(0.5))
        .bg(colors.panel)
        .border_b(1)
        .border_color(colors.border)
        .child(ui::div().flex_1().min_w(ui::px(0)).child(ui::text(std::move(*text))))
        .child(ui::div()
                   .id(ui::ElementId(std::string(kDismissNoticeId)))
                   .flex_shrink_0()
                   .px(ui::rems(0.5))
                   .cursor_pointer()
                   .hover(elements::hover_background(colors.hover))
                   .on_click([view](const ui::ClickEvent&, ui::Window&, ui::App&) {
                       view.update([](app::Tesk& v) { v.dismiss_update_notice(); });
                   })
                   .child(ui::text(std::string(kDismiss))));
}

}  // namespace tesk::presentation::update
