/*
 * Parses both version texts and orders them, leaving the answer to the caller's fallback when
 * there is no usable saved version.
 */
#include "presentation/whats_new/version_check.hpp"

#include "domain/update/semantic_version.hpp"

namespace tesk::presentation::whats_new {

bool is_newer_version(std::optional<std::string_view> saved, std::string_view current, bool fallback) {
    if (!saved) return fallback;
    const auto old_version = domain::parse_semantic_version(*saved);
    if (!old_version) return fallback;
    const auto new_version = domain::parse_semantic_version(current);
    if (!new_version) return false;
    const auto order = domain::compare_precedence(*new_version, *old_version);
    if (order != 0) return order > 0;
    // Equal builds give false, so restarting the same version does not count as newer.
    return new_version->build > old_version->build;
}

}  // namespace tesk::presentation::whats_new
