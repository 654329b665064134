/*
 * Parses a version text into its numbers, pre-release and build parts, and orders two parsed
 * versions. Parsing peels the text from the right, build first, then pre-release, and what remains
 * must be exactly three numbers. Comparison splits the stored pre-release text again with the same
 * helpers and never looks at the build part, so versions that differ only there compare equal.
 */
#include "domain/update/semantic_version.hpp"

#include <optional>
#include <vector>

#include "domain/text/excerpt.hpp"

namespace tesk::domain {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// A version text comes from the release service: only a short single-line excerpt is shown.
std::string quoted(std::string_view text) { return "\"" + text::untrusted_excerpt(text) + "\""; }

std::optional<std::uint64_t> parse_number(std::string_view digits) {
    // Accepts "0" but neither "" nor "01".
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (!is_digit(c)) return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, since unsigned arithmetic would wrap silently: with
        // 1844674407370955161 read so far, a next digit 5 gives exactly the 64-bit maximum and
        // passes, while 6 is refused.
        if (value > (~0ull - d) / 10) return std::nullopt;
        value = value * 10 + d;
    }
    return value;
}

// Keeps empty pieces, so "1..2" gives three parts and "" gives one empty part; the callers rely on
// this to reject stray dots. The views point into text, which must outlive them.
std::vector<std::string_view> split_dots(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

// Dot-separated identifiers; pre-release numbers may not have leading zeros.
bool valid_identifiers(std::string_view text, bool pre_release) {
    for (const std::string_view part : split_dots(text)) {
        if (part.empty()) return false;
        bool numeric = true;
        for (const char c : part) {
            if (!is_identifier_char(c)) return false;
            numeric = numeric && is_digit(c);
        }
        // Only all-digit identifiers are held to this: "01" fails, "0" and "01a" pass.
        if (pre_release && numeric && part.size() > 1 && part[0] == '0') return false;
    }
    return true;
}

}  // namespace

std::string SemanticVersion::core_text() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
    const auto invalid = [&](std::string_view why) {
        return fail("Invalid semantic version " + quoted(text) + ": " + std::string(why));
    };
    std::string_view rest = text;
    SemanticVersion version;
    // The build part must come off before the dash is searched for, because it may hold dashes
    // itself: in "1.2.3+a-b" there is no pre-release.
    const std::size_t plus = rest.find('+');
    if (plus != std::string_view::npos) {
        version.build = std::string(rest.substr(plus + 1));
        rest = rest.substr(0, plus);
        if (!valid_identifiers(version.build, false)) return invalid("bad build metadata");
    }
    // The first dash splits, so "1.0.0-rc-1" has the pre-release "rc-1". A bare "1.0.0-" is
    // rejected as an empty identifier, which lets an empty pre_release field mean that there is
    // none.
    const std::size_t dash = rest.find('-');
    if (dash != std::string_view::npos) {
        version.pre_release = std::string(rest.substr(dash + 1));
        rest = rest.substr(0, dash);
        if (!valid_identifiers(version.pre_release, true)) return invalid("bad pre-release part");
    }
    const auto numbers = split_dots(rest);
    if (numbers.size() != 3) return invalid("expected major.minor.patch");
    std::uint64_t* targets[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto value = parse_number(numbers[i]);
        if (!value) return invalid("each of major, minor and patch must be a number without leading zeros");
        *targets[i] = *value;
    }
    return version;
}

std::strong_ordering compare_precedence(const SemanticVersion& a, const SemanticVersion& b) {
    if (const auto c = a.major <=> b.major; c != 0) return c;
    if (const auto c = a.minor <=> b.minor; c != 0) return c;
    if (const auto c = a.patch <=> b.patch; c != 0) return c;
    if (a.pre_release.empty() || b.pre_release.empty()) {
        // A stable version is newer than any of its pre-releases.
        return a.pre_release.empty() <=> b.pre_release.empty();
    }
    const auto left = split_dots(a.pre_release);
    const auto right = split_dots(b.pre_release);
    for (std::size_t i = 0; i < left.size() && i < right.size(); ++i) {
        // An identifier that does not parse as a number is compared as text, so "9" sorts before
        // "10", but "rc9" after "rc10".
        const auto ln = parse_number(left[i]);
        const auto rn = parse_number(right[i]);
        if (ln && rn) {
            if (const auto c = *ln <=> *rn; c != 0) return c;
        } else if (ln || rn) {
            return ln ? std::strong_ordering::less : std::strong_ordering::greater;  // numbers sort first
        } else if (const auto c = left[i].compare(right[i]) <=> 0; c != 0) {
            return c;
        }
    }
    // All shared identifiers were equal, so the longer list is the newer one: "alpha" sorts before
    // "alpha.1".
    return left.size() <=> right.size();
}

}  // namespace tesk::domain
