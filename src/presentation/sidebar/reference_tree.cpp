/*
 * Builds one sidebar section as a flat run of elements: a header, then either a lazily built list
 * of rows or a placeholder. The header is made from the snapshot passed in, but the rows are made
 * later from the view's own snapshot, reached through a weak handle. A header click only flips the
 * view's flag, and the change shows when the section is built again.
 */
#include "presentation/sidebar/reference_tree.hpp"

#include "presentation/app/tesk.hpp"
#include "presentation/elements/builders.hpp"
#include "presentation/sidebar/reference_row_state.hpp"
#include "presentation/sidebar/reference_rows.hpp"
#include "presentation/sidebar/sidebar_texts.hpp"

namespace tesk::presentation::sidebar {
namespace {

// Returns a reference into the snapshot, which has to outlive its use.
const std::vector<std::string>& section_names(std::size_t section, const domain::RepositorySnapshot& snapshot) {
    switch (section) {
        case 0: return snapshot.local_branches;
        case 1: return snapshot.remote_branches;
        default: return snapshot.tags;
    }
}

}  // namespace

// The section has to be 0 to 2, because it indexes expanded_sections unchecked.
std::vector<ui::Element> reference_tree(std::size_t section, const domain::RepositorySnapshot& snapshot,
                           const std::array<bool, 3>& expanded_sections,
                           const std::optional<std::string>& applied_reference, const theme::ThemeColors& colors,
                           const ui::WeakEntity<app::Tesk>& view) {
    const std::vector<std::string>& names = section_names(section, snapshot);
    const bool expanded = expanded_sections[section];

    // The count is that of all names, so a folded section still tells its size.
    auto header = elements::label_row(section_header_text(section, names.size(), expanded), colors)
                      .id(ui::ElementId(kSections[section].prefix))
                      .cursor_pointer()
                      .hover(elements::hover_background(colors.hover))
                      .on_click([view, section](const ui::ClickEvent&, ui::Window&, ui::App&) {
                          view.update([&](app::Tesk& v) { v.on_toggle_sidebar_section(section); });
                      });
    if (section_holds_reference(section, applied_reference)) header = std::move(header).text_color(colors.accent);

    std::vector<ui::Element> block;
    block.push_back(std::move(header));
    if (expanded && !names.empty()) {
        // A section can hold thousands of references: only the rows in the sidebar's viewport are
        // built, from the view's snapshot as it stands when the frame is laid out.
        block.push_back(ui::list_in_flow(names.size(), [view, section, colors](std::size_t start, std::size_t end,
                                                                               ui::Window&, ui::App&) {
            std::vector<ui::Element> rows;
            // The strong handle keeps the view alive while its rows are built. If the view or its
            // snapshot is gone, the list gets no rows.
            const auto strong = view.upgrade();
            if (!strong || !strong->get().snapshot) return rows;
            const app::Tesk& shown = strong->get();
            // The names are read again here because the callback runs after this function has
            // returned. The range was sized from the earlier snapshot, and sidebar_reference_rows
            // cuts it to the present list.
            return sidebar_reference_rows(section, section_names(section, *shown.snapshot), start, end,
                                          shown.applied_filter.reference, *shown.snapshot, colors, view);
        }));
        return block;
    }
    // Reached with expanded set only when the section has no names; a folded section returns its
    // header alone.
    if (expanded) {
        block.push_back(ui::div()
                            .flex_shrink_0()
                            .px(ui::rems(0.75f))
                            .py(ui::rems(0.25f))
                            .text_color(colors.muted_text)
                            .child(ui::text(std::string(kNone))));
    }
    return block;
}

}  // namespace tesk::presentation::sidebar
