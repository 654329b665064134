// The changed-files list and the diff pane's listeners.
#include <algorithm>

#include "presentation/app/tesk.hpp"

namespace tesk::presentation::app {

void Tesk::on_changed_file_click(ui::App& app, const domain::ChangedFile& file) { open_file_diff(app, file); }

void Tesk::on_open_split_click(ui::Window& window, ui::App& app) { toggle_split_diff(window, app); }

void Tesk::on_close_diff_click() {
    clear_details();
    notify();
}

std::optional<std::size_t> Tesk::widest_diff_line() const {
    const auto* lines = std::get_if<std::vector<domain::DiffLine>>(&diff_content);
    if (!lines || lines->empty()) return std::nullopt;
    if (m_widest_line.generation != diff_generation || m_widest_line.data != lines->data() ||
        m_widest_line.size != lines->size()) {
        std::size_t widest = 0;
        for (std::size_t i = 1; i < lines->size(); ++i) {
            if ((*lines)[i].text.size() >= (*lines)[widest].text.size()) widest = i;
        }
        m_widest_line = {diff_generation, lines->data(), lines->size(), widest};
    }
    return m_widest_line.index;
}

}  // namespace tesk::presentation::app
