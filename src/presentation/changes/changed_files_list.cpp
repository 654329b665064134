/*
 * Builds the changed-files pane from the details of a commit. The files are first flattened into
 * tree rows and each row gets a height class, so the list knows the row kinds up front and can ask
 * for the elements of an index range later. Whether details are loaded, failed or absent decides
 * between that list and a short note. A click on a file row goes to the main view through a weak
 * handle, together with a copy of the file.
 */
#include "presentation/changes/changed_files_list.hpp"

#include <algorithm>

#include "presentation/app/tesk.hpp"
#include "presentation/changes/changes_texts.hpp"
#include "presentation/changes/file_tree.hpp"

namespace tesk::presentation::changes {

namespace {

ui::Element muted_note(const theme::ThemeColors& colors, std::string text) {
    return ui::text(std::move(text)).p(ui::rems(0.75)).text_color(colors.muted_text);
}

// Sets no height, unlike file_row, so the row grows with the line breaks in its text and
// changed_file_row_kind has to tell such rows apart.
ui::Element directory_row(const theme::ThemeColors& colors, const FileTreeRow& row) {
    return ui::text(row.text)
        .pl(ui::px(row.indent))
        .py(ui::rems(0.25))
        .text_color(colors.muted_text)
        .truncate();
}

// The fixed height of 22 pixels is what lets file rows share a single kind, whatever their names
// contain.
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
            // The file was captured by value, so the click does not depend on the details this row
            // was built from still being loaded.
            view.update([&](app::Tesk& v) { v.on_changed_file_click(app, file); });
        })
        .child(ui::text(std::string(1, change_badge(file.kind)))
                   .flex_shrink_0()
                   .text_color(colors.accents[change_badge_accent(file.kind)]))
        .child(ui::text(row.text).min_w(ui::px(0)).truncate());
}

}  // namespace

std::uint8_t changed_file_row_kind(const FileTreeRow& row) {
    if (row.kind == FileTreeRow::Kind::File) return 0;
    // A directory row is as high as its lines; a name with line breaks (Git allows them) makes a
    // taller row, a kind of its own.
    const auto breaks = static_cast<std::size_t>(std::ranges::count(row.text, '\n'));
    // No line break gives kind 1 and two give kind 3, leaving 0 to files. The cap keeps the sum
    // within 255, the largest std::uint8_t; without it 255 breaks would wrap to 0 and pass for a
    // file row.
    return static_cast<std::uint8_t>(1 + std::min<std::size_t>(breaks, 254));
}

// Entry i of the kinds describes entry i of the rows, so a change that adds, drops or reorders
// rows has to rebuild both.
ChangedFileTree changed_file_tree(std::span<const domain::ChangedFile> files) {
    ChangedFileTree tree;
    tree.rows = file_tree_rows(files);
    std::vector<std::uint8_t> kinds;
    kinds.reserve(tree.rows.size());
    for (const FileTreeRow& row : tree.rows) kinds.push_back(changed_file_row_kind(row));
    tree.kinds = ui::RowKinds(std::move(kinds));
    return tree;
}

ui::Element changed_files_list(const ChangedFilesInput& input, const ui::WeakEntity<app::Tesk>& view) {
    const theme::ThemeColors& colors = input.colors;
    const auto* loaded = std::get_if<domain::CommitDetails>(&input.details);
    ui::Element body;
    if (loaded && !loaded->files.empty()) {
        const std::span<const domain::ChangedFile> files(loaded->files);
        // A tree passed in must have been built from these same files, because its rows hold
        // indexes into them. Without one, the tree is built here on each call.
        std::shared_ptr<const ChangedFileTree> tree =
            input.tree ? input.tree : std::make_shared<const ChangedFileTree>(changed_file_tree(files));
        // This pointer refers to the kinds but shares ownership of the whole tree, so nothing is
        // copied and the tree lives as long as the kinds are held.
        const std::shared_ptr<const ui::RowKinds> kinds(tree, &tree->kinds);
        // The callback owns copies of the colours and the selection and a share of the tree, but
        // files is a span: the loaded details must outlive its last call.
        body = ui::list(ui::ElementId(std::string(kChangedFilesId)), kinds,
                                 [colors, files, tree, selected = input.selected_file, view](
                                     std::size_t start, std::size_t end, ui::Window&, ui::App&) {
                                     std::vector<ui::Element> rows;
                                     rows.reserve(end - start);
                                     for (std::size_t i = start; i < end; ++i) {
                                         const FileTreeRow& row = tree->rows[i];
                                         if (row.kind == FileTreeRow::Kind::Directory) {
                                             rows.push_back(directory_row(colors, row));
                                             continue;
                                         }
                                         // Directory rows have already continued, so row.file is
                                         // usable here. It can differ from i: under one leading
                                         // directory, row 1 may be file 0.
                                         const domain::ChangedFile& file = files[row.file];
                                         const bool is_selected = selected && same_changed_file(file, *selected);
                                         rows.push_back(file_row(colors, row, file, is_selected, view));
                                     }
                                     return rows;
                                 })
                   .flex_1()
                   .min_h(ui::px(0));
    } else {
        // This default stays for details that are not loaded, including while a selected commit is
        // still loading. Loaded details get here when they list no files.
        std::string note(kSelectCommitToLoadFiles);
        if (loaded) {
            note = kNoFileChanges;
        } else if (const auto* failed = std::get_if<app::DetailsFailed>(&input.details)) {
            note = failed->message;
        }
        body = ui::div()
                   .id(ui::ElementId(std::string(kChangedFilesId)))
                   .flex_col()
                   .flex_1()
                   .min_h(ui::px(0))
                   .overflow_y_scroll()
                   .child(muted_note(colors, std::move(note)));
    }
    return ui::div().flex_col().h(ui::percent(45)).min_h(ui::px(0)).child(std::move(body));
}

}  // namespace tesk::presentation::changes
