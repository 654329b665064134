#include "presentation/details/details_panel.hpp"

#include "presentation/changes/changed_files_list.hpp"
#include "presentation/details/details_texts.hpp"

namespace tesk::presentation::details {

namespace {

constexpr float kPanelWidth = 240;

// Puts one parent id on each line, with the break only between ids: two parents give one line
// break and none at the end. No parents gives the root text.
std::string joined_parents(const domain::Commit& commit) {
    if (commit.parents.empty()) return std::string(kRootCommit);
    std::string out;
    for (const auto& parent : commit.parents) {
        if (!out.empty()) out += '\n';
        out += parent;
    }
    return out;
}

ui::Element details_body(const DetailsPanelInput& input) {
    const theme::ThemeColors& colors = input.colors;
    if (!input.commit) {
        return ui::text(std::string(kSelectCommit)).p(ui::rems(0.75)).text_color(colors.muted_text);
    }
    const domain::Commit& commit = *input.commit;
    const auto* loaded = std::get_if<domain::CommitDetails>(&input.details);
    auto body = ui::div().flex_col().p(ui::rems(0.75)).gap(ui::rems(0.75));
    std::move(body).child(ui::text(loaded ? loaded->message : commit.subject).text_size(ui::px(15)));
    if (commit.parents.size() > 1) {
        std::move(body).child(ui::text(std::string(kFirstParentNote)).text_color(colors.muted_text));
    }
    if (input.decorations && !input.decorations->empty()) {
        auto references = ui::div().flex_col().gap(ui::rems(0.25)).child(
            ui::text(std::string(kReferences)).text_size(ui::px(11)).text_color(colors.muted_text));
        std::move(body).child(details_reference_rows(std::move(references), colors, *input.decorations));
    }
    std::move(body)
        .child(details_field(colors, kCommitLabel, commit.id))
        .child(details_field(colors, kAuthorLabel, commit.author_name))
        .child(details_field(colors, kEmailLabel, commit.author_email))
        .child(details_field(colors, kDateLabel, commit.author_date))
        .child(details_field(colors, kParentsLabel, joined_parents(commit)));
    return body;
}

}  // namespace

ui::Element section_header(const theme::ThemeColors& colors, std::string_view title) {
    return ui::div()
        .flex_row()
        .items_center()
        .h(ui::px(32))
        .flex_shrink_0()
        .px(ui::rems(0.75))
        .bg(colors.panel)
        .border_b(1)
        .border_color(colors.border)
        .child(ui::text(std::string(title)));
}

ui::Element details_field(const theme::ThemeColors& colors, std::string_view label, std::string value) {
    return ui::div()
        .flex_col()
        .gap(ui::rems(0.25))
        .child(ui::text(std::string(label)).text_size(ui::px(11)).text_color(colors.muted_text))
        .child(ui::text(std::move(value)));
}

ui::Div details_reference_rows(ui::Div container, const theme::ThemeColors& colors,
                               const domain::Decorations& decorations) {
    for (const auto& decoration : decorations) {
        std::move(container).child(ui::text(decoration.text).text_color(colors.text));
    }
    return container;
}

ui::Element commit_details_panel(const DetailsPanelInput& input, const ui::WeakEntity<app::Tesk>& view) {
    const theme::ThemeColors& colors = input.colors;
    // Neither heading shrinks and the body may shrink to zero height, so a long message scrolls
    // within its own area and does not push the file list away.
    return ui::div()
        .flex_col()
        .w(ui::px(kPanelWidth))
        .flex_shrink_0()
        .bg(colors.panel)
        .border_l(1)
        .border_color(colors.border)
        .child(section_header(colors, kCommitDetails))
        .child(ui::div()
                   .id(ui::ElementId(std::string(kDetailsScrollId)))
                   .flex_col()
                   .flex_1()
                   .min_h(ui::px(0))
                   .overflow_y_scroll()
                   .child(details_body(input)))
        .child(section_header(colors, kChangedFiles))
        .child(changes::changed_files_list(
            changes::ChangedFilesInput{colors, input.details, input.selected_file, input.file_tree}, view));
}

}  // namespace tesk::presentation::details
