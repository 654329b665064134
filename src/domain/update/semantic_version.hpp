#pragma once
// Semantic versions (major.minor.patch with optional pre-release and build parts) and their
// precedence. Numbers compare numerically, so 0.10.0 is newer than 0.2.13.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "domain/result.hpp"

namespace tesk::domain {

struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;  // without the leading '-'; empty for a stable version
    std::string build;        // without the leading '+'

    bool is_stable() const { return pre_release.empty() && build.empty(); }
    // "major.minor.patch" (the pre-release and build parts are left out).
    std::string core_text() const;

    friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

// Parses the strict form: numbers without leading zeros, identifiers of [0-9A-Za-z-].
Result<SemanticVersion> parse_semantic_version(std::string_view text);

// Precedence: major, minor, patch numerically; a pre-release is older than its stable version and
// pre-releases compare field by field; build metadata is ignored.
std::strong_ordering compare_precedence(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace tesk::domain
