// The changed-files list and the diff pane's listeners.
#include <algorithm>

#include "presentation/app/tesk.hpp"
#include "presentation/changes/changed_files_list.hpp"

namespace tesk::presentation::app {

void Tesk::on_changed_file_click(ui::App& app, const domain::ChangedFile& file) { open_file_diff(app, file); }

void Tesk::on_open_split_click(ui::Window& window, ui::App& app) { toggle_split_diff(window, app); }

void Tesk::on_close_diff_click() {
    clear_details();
    notify();
}

// Gives the index of the longest line by byte count, not by drawn width, or nothing when no patch
// lines are held. The result is cached, so the scan over the whole patch runs again only when the
// generation, the buffer address or the size changes.
std::optional<std::size_t> Tesk::widest_diff_line() const {
    const auto* lines = std::get_if<std::vector<domain::DiffLine>>(&diff_content);
    if (!lines || lines->empty()) return std::nullopt;
    if (m_widest_line.generation != diff_generation || m_widest_line.data != lines->data() ||
        m_widest_line.size != lines->size()) {
        std::size_t widest = 0;
        for (std::size_t i = 1; i < lines->size(); ++i) {
            // Of equally long lines the last wins: sizes 3, 7, 7 give index 2.
            if ((*lines)[i].text.size() >= (*lines)[widest].text.size()) widest = i;
        }
        m_widest_line = {diff_generation, lines->data(), lines->size(), widest};
    }
    return m_widest_line.index;
}

std::shared_ptr<const changes::ChangedFileTree> Tesk::changed_file_tree() const {
    const auto* loaded = std::get_if<domain::CommitDetails>(&commit_details);
    if (!loaded) return nullptr;
    const auto& files = loaded->files;
    // The pointer test is needed besides the key, because an empty file list may have a null
    // address and size 0, just like a cache that was never filled.
    if (!m_file_tree.tree || m_file_tree.generation != details_generation || m_file_tree.data != files.data() ||
        m_file_tree.size != files.size()) {
        m_file_tree = {details_generation, files.data(), files.size(),
                       std::make_shared<const changes::ChangedFileTree>(changes::changed_file_tree(files))};
    }
    return m_file_tree.tree;
}

}  // namespace tesk::presentation::app
