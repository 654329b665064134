/*
 * Collects what the status bar shows from the main view into one input value, then turns that
 * value into a row of texts. The text helpers and the row builder see only the input; the view's
 * fields are read in the render method at the end. Absent optional parts simply add no element.
 */
#include "presentation/content/status_bar.hpp"

#include <fmt/format.h>

#include "domain/version.hpp"
#include "domain/history/history_filter_validation.hpp"
#include "presentation/app/tesk.hpp"
#include "presentation/content/content_texts.hpp"
#include "presentation/operations/operation_panels.hpp"
#include "presentation/sidebar/repository_labels.hpp"

namespace tesk::presentation::content {

// `has_more` is tested before the singular, so one loaded commit with more to come reads "1+
// commits". Without more, 1 gives "1 commit" and 0 gives "0 commits".
std::string commit_count_text(std::uint64_t count, bool has_more) {
    // `fmt::runtime` moves the pattern check to run time: a pattern that does not fit its
    // arguments throws instead of failing to compile.
    if (has_more) return fmt::format(fmt::runtime(kMoreCommits), count);
    if (count == 1) return std::string(kOneCommit);
    return fmt::format(fmt::runtime(kCommits), count);
}

// Busy wins over an open repository, so its name and branch are hidden while work is running.
std::string status_left_text(const StatusBarInput& input) {
    if (input.busy) return std::string(kLoading);
    if (input.repository) {
        return fmt::format(fmt::runtime(kRepositoryAndBranch), input.repository->first, input.repository->second);
    }
    return std::string(kNoRepository);
}

ui::Element status_bar(StatusBarInput input) {
    const theme::ThemeColors& colors = input.colors;
    auto right = ui::div().flex_row().items_center().flex_shrink_0().gap(ui::rems(0.75));
    // The input was taken by value, so its element can be moved into the row; it must not be used
    // again afterwards.
    if (input.conflict_summary) std::move(right).child(std::move(*input.conflict_summary));
    if (input.filtered) {
        std::move(right).child(ui::text(std::string(kFiltered)).whitespace_nowrap().text_color(colors.accent));
    }
    if (input.commits) {
        // The loading text is added before the count and does not replace it.
        if (input.commits->older_loading) {
            std::move(right).child(
                ui::text(std::string(kLoadingOlder)).whitespace_nowrap().text_color(colors.muted_text));
        }
        std::move(right).child(ui::text(commit_count_text(input.commits->count, input.commits->has_more))
                                   .whitespace_nowrap()
                                   .text_color(colors.muted_text));
    }
    std::move(right).child(ui::text(fmt::format(fmt::runtime(kProductVersion), domain::kProgramVersion))
                               .whitespace_nowrap()
                               .text_color(colors.muted_text));
    return ui::div()
        .flex_row()
        .items_center()
        .justify_between()
        .h(ui::px(24))
        .flex_shrink_0()
        .px(ui::rems(0.75))
        .bg(colors.title_bar)
        .border_t(1)
        .border_color(colors.border)
        .text_size(ui::px(12))
        .child(ui::text(status_left_text(input)).min_w(ui::px(0)).text_color(colors.muted_text).truncate())
        .child(std::move(right));
}

}  // namespace tesk::presentation::content

namespace tesk::presentation::app {

ui::Element Tesk::render_status_bar(ui::Window& /*window*/, ui::App& /*app*/, const theme::ThemeColors& colors) {
    // The values are matched to the fields by position, so reordering or inserting fields in
    // `StatusBarInput` means changing this line too.
    content::StatusBarInput input{colors, busy, std::nullopt, std::nullopt, false, std::nullopt};

    if (snapshot) input.repository = std::pair{sidebar::repository_name(*snapshot), sidebar::branch_label(*snapshot)};
    if (snapshot && snapshot->operation) {
        input.conflict_summary =
            operations::conflict_summary(*snapshot->operation, conflict_details_expanded, colors, m_self);
    }
    // Either a reference filter or an active text filter is enough to show the mark.
    input.filtered = applied_filter.reference.has_value() || domain::filter_text_active(applied_filter);
    if (history_page) {
        // The count is the number of commits loaded so far, not the length of the whole history.
        input.commits = content::StatusBarInput::Commits{(*history_page)->commits.size(), (*history_page)->has_more,
                                                         older_page_loading};
    }
    return content::status_bar(std::move(input));
}

}  // namespace tesk::presentation::app
