#include "presentation/content/split_frame.hpp"

#include <fmt/format.h>

#include "presentation/app/tesk.hpp"
#include "presentation/changes/changes_texts.hpp"
#include "presentation/elements/builders.hpp"
#include "presentation/split_diff/split_diff_texts.hpp"
#include "presentation/split_diff/split_view.hpp"

namespace tesk::presentation::content {

namespace {

using namespace split_diff;

// Characters kept of a commit id in the column headings; a 40-character id shows its first 12.
constexpr std::size_t kShortId = 12;

// An id shorter than the limit comes back whole: with 7 characters the length passed is min(7, 12)
// = 7.
std::string short_id(const std::string& id) { return id.substr(0, std::min(id.size(), kShortId)); }

// The header's buttons, in the shared action button look.
ui::Element frame_button(const theme::ThemeColors& colors, std::string_view id, std::string_view label,
                         std::function<void(app::Tesk&, ui::Window&, ui::App&)> act,
                         const ui::WeakEntity<app::Tesk>& handle) {
    // The button refuses to shrink, so in a narrow window the title, which may shrink to zero and
    // truncates, gives up the space first.
    return elements::action_button(ui::ElementId(std::string(id)), std::string(label), colors)
        .flex_shrink_0()
        .on_click([handle, act = std::move(act)](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
            // The inner lambda captures by reference, which holds only because the update runs it
            // before this click handler returns.
            handle.update([&](app::Tesk& v) { act(v, w, a); });
        });
}

// For short texts that must stay whole on one line, such as the counts and positions between the
// buttons.
ui::Element nowrap_text(std::string text, ui::Rgba color) {
    return ui::text(std::move(text)).flex_shrink_0().whitespace_nowrap().text_color(color);
}

}  // namespace

std::string split_title(const app::Tesk& view) {
    if (view.compare_title) return *view.compare_title;
    if (view.selected_file) return view.selected_file->path;
    return std::string(kDiff);
}

// Tries the sources from most to least specific: the two sides of a comparison title, then the
// selected commit and its first parent, then the plain column names.
std::pair<std::string, std::string> split_revisions(const std::string& title, bool file_selected,
                                                    const domain::Commit* selected_commit) {
    // With a file selected the title may be a path, and a path that happened to contain the arrow
    // text must not be cut in two.
    if (!file_selected) {
        if (const auto arrow = title.find(kCompareArrow); arrow != std::string::npos) {
            // For "v1", the arrow, then "v2", the arrow is found at 2: the left part is the first
            // 2 bytes and the right part starts at 2 plus the arrow's length in bytes. Only the
            // first arrow splits; a later one stays in the right part.
            return {title.substr(0, arrow), title.substr(arrow + kCompareArrow.size())};
        }
    }
    if (selected_commit) {
        // The emptiness test has to come before `front()`, which is undefined on an empty vector.
        // A root commit shows the empty-tree text, and a merge shows the first of its parents.
        return {selected_commit->parents.empty() ? std::string(kEmptyTree) : short_id(selected_commit->parents.front()),
                short_id(selected_commit->id)};
    }
    return {std::string(kBefore), std::string(kAfter)};
}

ui::Element split_frame(const app::Tesk& view, const theme::ThemeColors& colors,
                        const ui::WeakEntity<app::Tesk>& handle) {
    const app::SplitDiffState& state = *view.split_diff;
    const domain::SplitDiff& split = state.split;
    const std::string title = split_title(view);

    auto header = ui::div()
                      .flex_row()
                      .items_center()
                      .gap(ui::rems(0.5))
                      .px(ui::rems(0.75))
                      .h(ui::px(38))
                      .flex_shrink_0()
                      .bg(colors.panel)
                      .border_b(1)
                      .border_color(colors.border)
                      .child(ui::text(title).flex_1().min_w(ui::px(0)).truncate())
                      .child(nowrap_text(fmt::format(fmt::runtime(kAddedCount), split.added), colors.accents[3]))
                      .child(nowrap_text(fmt::format(fmt::runtime(kRemovedCount), split.removed), colors.accents[1]));
    if (const auto position = view.selected_file_position(); position && position->count >= 2) {
        std::move(header)
            .child(frame_button(colors, kPreviousFileId, kPreviousFile,
                                [](app::Tesk& v, ui::Window&, ui::App& a) { v.on_previous_file(a); }, handle))
            .child(nowrap_text(fmt::format(fmt::runtime(kFilePosition), position->index + 1, position->count),
                               colors.text))
            .child(frame_button(colors, kNextFileId, kNextFile,
                                [](app::Tesk& v, ui::Window&, ui::App& a) { v.on_next_file(a); }, handle));
    }
    if (!split.change_starts.empty()) {
        std::move(header)
            .child(frame_button(colors, kPreviousChangeId, kPreviousChange,
                                [](app::Tesk& v, ui::Window&, ui::App&) { v.on_previous_change(); }, handle))
            .child(nowrap_text(fmt::format(fmt::runtime(kChangePosition), state.current_change + 1,
                                           split.change_starts.size()),
                               colors.text))
            .child(frame_button(colors, kNextChangeId, kNextChange,
                                [](app::Tesk& v, ui::Window&, ui::App&) { v.on_next_change(); }, handle));
    }
    std::move(header).child(frame_button(colors, kExitSplitId, kCloseSplit,
                                         [](app::Tesk& v, ui::Window& w, ui::App& a) { v.on_toggle_split_diff(w, a); },
                                         handle));

    const std::optional<app::Tesk::SelectedCommit> selected = view.selected_loaded_commit();
    const auto [left, right] = split_revisions(title, view.selected_file.has_value(),
                                               selected ? selected->commit : nullptr);
    std::optional<std::string_view> before_path, after_path;
    if (view.selected_file) {
        before_path = view.selected_file->old_path ? std::string_view(*view.selected_file->old_path)
                                                   : std::string_view(view.selected_file->path);
        after_path = view.selected_file->path;
    }
    auto body = ui::div()
                    .flex_col()
                    .flex_1()
                    .min_h(ui::px(0))
                    .overflow_hidden()
                    .child(ui::div()
                               .flex_row()
                               .h(ui::px(32))
                               .flex_shrink_0()
                               .bg(colors.title_bar)
                               .child(split_column_header(colors.border, colors.muted_text, colors.accent, kBefore,
                                                          left, before_path))
                               .child(split_column_header(colors.border, colors.muted_text, colors.accent, kAfter,
                                                          right, after_path)));
    if (!split.rows.empty()) {
        const auto* lines = std::get_if<std::vector<domain::DiffLine>>(&view.diff_content);
        const std::span<const domain::DiffLine> shown =
            lines ? std::span<const domain::DiffLine>(*lines) : std::span<const domain::DiffLine>();
        const app::SplitDiffState* drawn = &state;
        std::move(body)
            .child(ui::list(ui::ElementId(std::string(kSplitListId)), split.rows.size(),
                                    [colors, drawn, shown](std::size_t start, std::size_t end, ui::Window&, ui::App&) {
                                        std::vector<ui::Element> rows;
                                        for (std::size_t i = start; i < end; ++i) {
                                            if (auto row = split_row(colors, *drawn, shown, i)) {
                                                rows.push_back(std::move(*row));
                                            }
                                        }
                                        return rows;
                                    })
                       .flex_1()
                       .w_full()
                       .min_h(ui::px(0))
                       .track_scroll(state.scroll_handle))
            .child(ui::div()
                       .flex_row()
                       .items_center()
                       .h(ui::px(26))
                       .flex_shrink_0()
                       .px(ui::rems(0.75))
                       .border_t(1)
                       .border_color(colors.border)
                       .text_size(ui::px(12))
                       .text_color(colors.muted_text)
                       .child(ui::text(std::string(kKeyHelp)).whitespace_nowrap()));
    } else {
        std::string note;
        if (std::holds_alternative<app::DiffEmpty>(view.diff_content)) {
            note = std::string(changes::kLoadingDiff);
        } else if (const auto* error = std::get_if<app::DiffError>(&view.diff_content)) {
            note = error->message;
        } else {
            note = std::string(changes::kNoTextualDifferences);
        }
        std::move(body).child(ui::text(std::move(note)).p(ui::rems(0.75)).text_color(colors.muted_text));
    }
    return ui::div().flex_col().flex_1().min_h(ui::px(0)).child(std::move(header)).child(std::move(body));
}

}  // namespace tesk::presentation::content

namespace tesk::presentation::app {

ui::Element Tesk::render_split_diff_frame(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& colors) {
    return content::split_frame(*this, colors, m_self);
}

}  // namespace tesk::presentation::app
