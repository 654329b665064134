/*
 * Works out names and marks from plain values alone, joining the section's prefix to a short name
 * and comparing the result with the applied reference. Callers must pass a section below
 * kSections.size(), as the index is not checked.
 */
#include "presentation/sidebar/reference_row_state.hpp"

#include <fmt/format.h>

#include "presentation/sidebar/sidebar_texts.hpp"

namespace tesk::presentation::sidebar {

std::string full_reference_name(std::size_t section, std::string_view name) {
    std::string full(kSections[section].prefix);
    full.append(name);
    return full;
}

bool reference_row_selected(std::string_view full_name, const std::optional<std::string>& applied_reference) {
    return applied_reference && *applied_reference == full_name;
}

bool reference_row_current(std::size_t section, std::string_view name, const domain::RepositorySnapshot& snapshot) {
    return section == kLocalSection && snapshot.branch && *snapshot.branch == name;
}

// The prefix ends in a slash, so "refs/tags/v1" marks section 2 only, while "HEAD" marks none.
bool section_holds_reference(std::size_t section, const std::optional<std::string>& applied_reference) {
    return applied_reference && applied_reference->starts_with(kSections[section].prefix);
}

std::string section_header_text(std::size_t section, std::size_t count, bool expanded) {
    return fmt::format(fmt::runtime(kSectionHeader), expanded ? kExpanded : kCollapsed, kSections[section].title, count);
}

}  // namespace tesk::presentation::sidebar
