#include "presentation/changes/changed_files_list.hpp"

#include "presentation/app/tesk.hpp"
#include "presentation/changes/changes_texts.hpp"
#include "presentation/changes/file_tree.hpp"

namespace tesk::presentation::changes {

namespace {

ui::Element muted_note(const theme::ThemeColors& colors, std::string text) {
    return ui::text(std::move(text)).p(ui::rems(0.75)).text_color(colors.muted_text);
}

ui::Element directory_row(const theme::ThemeColors& colors, const FileTreeRow& row) {
    return ui::text(row.text)
        .pl(ui::px(row.indent))
        .py(ui::rems(0.25))
        .text_color(colors.muted_text)
        .truncate();
}

ui::Element file_row(const theme::ThemeColors& colors, const FileTreeRow& row, const domain::ChangedFile& file,
                     bool selected, const ui::WeakEntity<app::Tesk>& view) {
    return ui::div()
        .id(ui::ElementId(file.path))
        .flex_row()
        .items_center()
        .gap(ui::rems(0.5))
        .pl(ui::px(row.indent))
        .pr(ui::rems(0.5))
        .h(ui::px(22))
        .flex_shrink_0()
        .cursor_pointer()
        .when(selected, [&](ui::Div&& d) { return std::move(d).bg(colors.title_bar); })
        .hover([&](ui::HoverStyle& s) { s.background = colors.hover; })
        .on_click([view, file](const ui::ClickEvent&, ui::Window&, ui::App& app) {
            view.update([&](app::Tesk& v) { v.on_changed_file_click(app, file); });
        })
        .child(ui::text(std::string(1, change_badge(file.kind)))
                   .flex_shrink_0()
                   .text_color(colors.accents[change_badge_accent(file.kind)]))
        .child(ui::text(row.text).min_w(ui::px(0)).truncate());
}

}  // namespace

ui::Element changed_files_list(const ChangedFilesInput& input, const ui::WeakEntity<app::Tesk>& view) {
    const theme::ThemeColors& colors = input.colors;
    auto scroll = ui::div()
                      .id(ui::ElementId(std::string(kChangedFilesId)))
                      .flex_col()
                      .flex_1()
                      .min_h(ui::px(0))
                      .overflow_y_scroll();
    if (std::holds_alternative<app::DetailsNotLoaded>(input.details)) {
        std::move(scroll).child(muted_note(colors, std::string(kSelectCommitToLoadFiles)));
    } else if (const auto* failed = std::get_if<app::DetailsFailed>(&input.details)) {
        std::move(scroll).child(muted_note(colors, failed->message));
    } else {
        const auto& files = std::get<domain::CommitDetails>(input.details).files;
        if (files.empty()) {
            std::move(scroll).child(muted_note(colors, std::string(kNoFileChanges)));
        } else {
            std::vector<ui::Element> rows;
            const std::vector<FileTreeRow> tree = file_tree_rows(files);
            rows.reserve(tree.size());
            for (const FileTreeRow& row : tree) {
                if (row.kind == FileTreeRow::Kind::Directory) {
                    rows.push_back(directory_row(colors, row));
                } else {
                    const domain::ChangedFile& file = files[row.file];
                    const bool selected = input.selected_file && same_changed_file(file, *input.selected_file);
                    rows.push_back(file_row(colors, row, file, selected, view));
                }
            }
            std::move(scroll).children(std::move(rows));
        }
    }
    return ui::div().flex_col().h(ui::percent(45)).min_h(ui::px(0)).child(std::move(scroll));
}

}  // namespace tesk::presentation::changes
