/*
 * Builds and opens the release-notes window. Opening is posted to the app, which then either
 * activates a window that already has this root or creates one centred on the primary display. The
 * new view keeps its own copy of the colours and draws a heading, a scrolling list of notes and a
 * footer with the change-log link and the close button.
 */
#include "presentation/whats_new/whats_new.hpp"

#include <fmt/format.h>

#include <iostream>
#include <string>

#include "domain/build_settings.hpp"
#include "domain/version.hpp"
#include "presentation/elements/builders.hpp"
#include "presentation/whats_new/release_notes.hpp"

namespace tesk::presentation::whats_new {

namespace {

constexpr ui::Size kWindowSize{540, 360};
constexpr ui::Size kMinimumSize{340, 220};

// Scales the colour's existing alpha instead of replacing it: 0.5 with a factor of 0.18 becomes
// 0.09.
ui::Rgba tint(ui::Rgba color, float alpha) { return color.with_alpha(color.a * alpha); }

// On a 1920×1080 display at origin (0, 0), a 540×360 window lands at (690, 360). Adding the origin
// keeps the result on the right display when that display does not start at zero.
ui::Bounds centred_on(const ui::Display& display, ui::Size size) {
    const ui::Bounds& area = display.bounds;
    return {{area.origin.x + (area.size.width - size.width) / 2, area.origin.y + (area.size.height - size.height) / 2},
            size};
}

}  // namespace

// Version 1.2.3 gives the change-log address followed by "#v1.2.3", so the page has to carry
// anchors of that form.
std::string changelog_url(std::string_view version) {
    return fmt::format("{}#v{}", domain::build_settings::kChangeLogUrl, version);
}

void on_changelog_link(ui::App& app) { (void)app.open_url(changelog_url(domain::kProgramVersion)); }

// Walks through the text by cutting one line at a time off the front of the view. Empty notes
// still give one empty row, and "a\n" gives two, the second of them empty.
std::vector<ui::Element> release_notes_rows(std::string_view notes, const theme::ThemeColors& colors) {
    std::vector<ui::Element> rows;
    while (true) {
        const auto end = notes.find('\n');
        // On the last line find returns npos, and substr then takes everything that remains.
        std::string_view line = notes.substr(0, end);
        // The carriage return is dropped only as part of a "\r\n" pair; one at the very end of the
        // notes, with no line break after it, is kept.
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        // The zero minimum width lets the text column shrink below its content's width, so long
        // lines can wrap beside the bullet.
        rows.push_back(ui::div()
                           .flex_row()
                           .gap(ui::rems(0.75))
                           .pb(ui::rems(0.75))
                           .child(ui::text("•").text_color(colors.accent))
                           .child(ui::div().flex_1().min_w(ui::px(0)).child(ui::text(std::string(line)))));
        if (end == std::string_view::npos) break;
        notes.remove_prefix(end + 1);
    }
    return rows;
}

// The heading and footer refuse to shrink, and the notes area takes the remaining height with a
// zero minimum, so it is the notes that scroll when the window is small.
ui::Element WhatsNew::render(ui::Window& /*window*/, ui::App& /*app*/) {
    const theme::ThemeColors& c = m_colors;
    return ui::div()
        .size_full()
        .flex_col()
        .bg(c.background)
        .text_color(c.text)
        .text_size(ui::px(15))
        .child(ui::div()
                   .flex_shrink_0()
                   .px(ui::rems(1.25))
                   .py(ui::rems(1))
                   .text_size(ui::px(21))
                   .child(ui::text(fmt::format(fmt::runtime(kHeading), domain::kProgramVersion))))
        .child(ui::div()
                   .id(ui::ElementId(std::string(kNotesId)))
                   .flex_col()
                   .flex_1()
                   .min_h(ui::px(0))
                   .overflow_y_scroll()
                   .px(ui::rems(1.25))
                   .children(release_notes_rows(kReleaseNotes, c)))
        .child(ui::div()
                   .flex_row()
                   .flex_shrink_0()
                   .items_center()
                   .justify_between()
                   .px(ui::rems(1.25))
                   .py(ui::rems(0.75))
                   .bg(c.panel)
                   .border_t(1)
                   .border_color(c.border)
                   .child(ui::div()
                              .id(ui::ElementId(std::string(kChangelogId)))
                              .text_color(c.accent)
                              .cursor_pointer()
                              .hover(elements::hover_underline())
                              .on_click([](const ui::ClickEvent&, ui::Window&, ui::App& a) { on_changelog_link(a); })
                              .child(ui::text(std::string(kChangelogLink))))
                   .child(ui::div()
                              .id(ui::ElementId(std::string(kCloseId)))
                              .cursor_pointer()
                              .rounded(ui::rems(0.25))
                              .px(ui::rems(0.75))
                              .py(ui::rems(0.25))
                              .bg(tint(c.accent, 0.18f))
                              .hover(elements::hover_tint(c.accent))
                              .on_click([](const ui::ClickEvent&, ui::Window& w, ui::App&) { w.close(); })
                              .child(ui::text(std::string(kClose)))));
}

void open_whats_new(const theme::ThemeColors& colors, ui::App& app) {
    // The colours are captured by value because the posted callback may run after the caller's
    // reference has gone.
    app.post([colors](ui::App& a) {
        // Returns in the first pass, so one existing window is enough to prevent a second from
        // opening.
        for (const auto& open : a.windows_with_root<WhatsNew>()) {
            if (ui::Window* window = a.window(open.id)) window->activate();
            return;  // a window that went away meanwhile is not reopened
        }
        ui::WindowOptions options;
        options.title = std::string(kWindowTitle);
        options.min_size = kMinimumSize;
        options.system_title_bar = true;
        options.bounds.mode = ui::WindowMode::Windowed;
        if (auto primary = a.primary_display()) {
            options.bounds.restore = centred_on(*primary, kWindowSize);
            options.display = primary->id;
        } else {
            // Without a primary display there is nothing to centre on, so the window keeps its
            // size and starts at the origin.
            options.bounds.restore = {{0, 0}, kWindowSize};
        }
        // The colours are fixed here for the life of the window; opening it again with others only
        // activates the existing one.
        auto opened = a.open_window<WhatsNew>(options, [&](ui::Window&, ui::App& inner) {
            return inner.new_entity<WhatsNew>([&](ui::WeakEntity<WhatsNew>) { return WhatsNew(colors); });
        });
        if (!opened) {
            // A failure to open is reported on standard error alone and leaves the rest of the app
            // running.
            std::cerr << fmt::format(fmt::runtime(kOpenFailed), opened.error().to_string()) << std::flush;
        }
    });
}

}  // namespace tesk::presentation::whats_new
