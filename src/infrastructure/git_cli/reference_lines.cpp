/*
 * Turns tab-separated reference listings into six-field records and answers questions about them:
 * where the commit id of a reference is found, which group its name belongs to and what its short
 * name is. It works on text alone and runs no git command.
 */
#include "infrastructure/git_cli/reference_lines.hpp"

#include <array>

#include "domain/text/lines.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

constexpr std::string_view kHeads = "refs/heads/";
constexpr std::string_view kRemotes = "refs/remotes/";
constexpr std::string_view kTags = "refs/tags/";

// Indexed by the position of the missing field (the name always exists).
constexpr std::array<std::string_view, 6> kMissingField = {
    "",
    "Missing Git reference object",
    "Missing Git symbolic reference field",
    "Missing Git reference object type",
    "Missing Git peeled object name",
    "Missing Git peeled object type",
};

}  // namespace

Result<ReferenceLine> parse_reference_line(std::string_view line) {
    std::array<std::string_view, 6> fields;
    std::size_t count = 0;
    std::string_view rest = line;
    // Splits at no more than five tabs, so the sixth field keeps whatever follows, further tabs
    // included.
    while (count < fields.size() - 1) {
        const std::size_t tab = rest.find('\t');
        if (tab == std::string_view::npos) break;
        fields[count++] = rest.substr(0, tab);
        rest.remove_prefix(tab + 1);
    }
    fields[count++] = rest;
    // The count is also the index of the first missing field. "refs/heads/a", a tab and an id give
    // a count of 2, hence the message about the symbolic reference field. Fields that are present
    // but empty pass.
    if (count < fields.size()) return fail(std::string(kMissingField[count]));
    return ReferenceLine{std::string(fields[0]), std::string(fields[1]), std::string(fields[2]),
                         std::string(fields[3]), std::string(fields[4]), std::string(fields[5])};
}

Result<std::vector<ReferenceLine>> parse_reference_lines(std::string_view text) {
    std::vector<ReferenceLine> lines;
    for (const std::string_view line : domain::text::split_lines(text)) {
        auto parsed = parse_reference_line(line);
        // One malformed line fails the whole listing; no partial result is returned.
        if (!parsed) return fail(std::move(parsed.error()));
        lines.push_back(std::move(*parsed));
    }
    return lines;
}

PeelRule peel_rule(const ReferenceLine& line) {
    if (line.object_type == "commit") return PeelRule::Object;
    if (line.object_type == "tag") {
        if (line.peeled_type == "commit") return PeelRule::PeeledObject;
        // A tag that points at another tag: the line holds no commit id, so it has to be resolved
        // by git.
        if (line.peeled_type == "tag") return PeelRule::AskGit;
    }
    return PeelRule::None;
}

ReferenceClass classify_reference(std::string_view full_name, bool symbolic) {
    if (full_name.size() > 10 && full_name.starts_with(kHeads)) {
        return {ReferenceGroup::LocalBranch, full_name.substr(kHeads.size())};
    }
    if (full_name.size() > 12 && full_name.starts_with(kRemotes)) {
        // A symbolic remote reference such as refs/remotes/origin/HEAD is an alias, so it is kept
        // out of the remote branches and retains its full name.
        if (symbolic) return {ReferenceGroup::Other, full_name};
        return {ReferenceGroup::RemoteBranch, full_name.substr(kRemotes.size())};
    }
    if (full_name.starts_with(kTags)) return {ReferenceGroup::Tag, full_name.substr(kTags.size())};
    return {ReferenceGroup::Other, full_name};
}

// Only the prefix is removed, so "refs/heads/fix/a" gives "fix/a"; a reference outside refs/heads/
// comes back unchanged.
std::string branch_short_name(std::string_view symbolic_ref) {
    if (symbolic_ref.size() > 10 && symbolic_ref.starts_with(kHeads)) {
        return std::string(symbolic_ref.substr(kHeads.size()));
    }
    return std::string(symbolic_ref);
}

}  // namespace tesk::infrastructure::git_cli
