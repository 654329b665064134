#pragma once
// The What's New window: the release notes of the running version in a small window of its own,
// drawn in the colours of the theme that was current when it opened.

#include <string_view>
#include <vector>

#include "presentation/theme/theme.hpp"
#include "ui/app.hpp"
#include "ui/element.hpp"

namespace tesk::presentation::whats_new {

class WhatsNew {
public:
    explicit WhatsNew(theme::ThemeColors colors) : m_colors(colors) {}
    ui::Element render(ui::Window& window, ui::App& app);
    const theme::ThemeColors& colors() const { return m_colors; }

private:
    theme::ThemeColors m_colors;
};

// Brings an open What's New window to the front, or opens one with these colours.
void open_whats_new(const theme::ThemeColors& colors, ui::App& app);

// One row per line of the notes (a line ends at "\n"; a "\r" before it is dropped).
std::vector<ui::Element> release_notes_rows(std::string_view notes, const theme::ThemeColors& colors);

// Opens the change-log page at the running version.
void on_changelog_link(ui::App& app);

// "{change log}#v{version}"
std::string changelog_url(std::string_view version);

}  // namespace tesk::presentation::whats_new
